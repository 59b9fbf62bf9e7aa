// A typed number has one set of limits: the page shows code for it exactly
// when the project file takes it and `vornesk generate` writes code for it.

#include "app/WindowTest.h"
#include "project/ProjectFile.h"
#include "project/ProjectSamples.h"
#include "project/ProjectTexts.h"
#include "widgets/CodeView.h"

using vornesk::project::Project;

namespace {

// Whether the file takes the project and the command line writes the page's code.
bool FileAccepts(const Project& project, bool usart) {
    // Writing can already refuse the project, so the text is tested before it is dereferenced.
    // Reading it back is tested for success only; the project it yields is not compared.
    const auto text = vornesk::project::ProjectToJson(project);
    if (!text || !vornesk::project::ProjectFromJson(*text))
        return false;
    const vornesk::project::ProjectTexts texts = vornesk::project::GenerateProject(project);
    // Only the first entry of the chosen list is judged, and front() needs that list to be
    // non-empty.
    return usart ? texts.usarts.front().ok() : texts.dmaChannels.front().ok();
}

} // namespace

class TypedLimitsTest : public QObject {
    Q_OBJECT

private slots:
    // The rows carry no expected verdict: the test asks only that page and file agree, so a limit
    // moved in both alike still passes.
    void windowShowsCodeExactlyWhenTheFileAccepts_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("typed");
        // PCLK2 72 MHz: the fastest rate is 72 MHz / 16, the slowest BRR 0xFFFF.
        const struct {
            // At 72 MHz, 1099 baud divides to about 65514 and fits 16 bits, while 1098 gives about
            // 65574 and does not. 4600000 gives 15.65, which rounds to 16 although the rate is
            // above PCLK/16.
            const char* name;
            const char* typed;
        } rates[] = {{"zero", "0"},
                     {"one", "1"},
                     {"slowest at BRR 0xFFFF", "1099"},
                     {"below BRR 0xFFFF", "1098"},
                     {"PCLK/16", "4500000"},
                     {"above PCLK/16", "4500001"},
                     {"rounds to BRR 0x0010", "4600000"},
                     {"leading zero", "0115200"},
                     {"not a number", "9600x"},
                     {"empty", ""}};
        // The joined name is a temporary that lives to the end of the statement; newRow copies it.
        for (const auto& rate : rates)
            QTest::newRow((std::string("baud ") + rate.name).c_str())
                << QStringLiteral("ts6") << QStringLiteral("cbb34") << QStringLiteral("mmo7")
                << QString::fromLatin1(rate.typed);
        const struct {
            const char* name;
            const char* typed;
        } sizes[] = {{"zero", "0"},
                     {"one", "1"},
                     {"CNDTR's largest", "65535"},
                     {"beyond CNDTR", "65536"},
                     {"octal in C", "032"},
                     {"not a number", "3 2"}};
        for (const auto& size : sizes)
            QTest::newRow((std::string("buffer ") + size.name).c_str())
                << QStringLiteral("ts8") << QStringLiteral("cbb39") << QStringLiteral("mmo5")
                << QString::fromLatin1(size.typed);
    }

    void windowShowsCodeExactlyWhenTheFileAccepts() {
        QFETCH(QString, page);
        QFETCH(QString, box);
        QFETCH(QString, memo);
        QFETCH(QString, typed);
        ui::OpenWindow open;
        // The sample must be loaded before the typing, since the rate limits in the rows hold for
        // its clocks.
        open.window.setProject(vornesk::testing::F103At72MHz());
        ui::showPage(open.window, page);
        // No Enter follows, so the page is judged on the text as typed.
        ui::typeInto(ui::find<QComboBox>(&open.window, box), typed);
        const bool shown = ui::find<CodeView>(&open.window, memo)->holdsCode();
        QCOMPARE(shown, FileAccepts(open.window.project(), page == QStringLiteral("ts6")));
    }
};

VORNESK_WINDOW_TEST_MAIN(TypedLimitsTest)
#include "tst_TypedLimits.moc"
