/*
 * Works the DMA1 page through its controls and checks the captions, enabled states and generated
 * text that follow. Expected text comes from stored fixtures, from the generator called directly
 * with settings built by hand, or from generating the window's whole project, which matters once
 * several channels share it. A helper derived from the open window shows the page first and looks
 * each control up by name at every call. Tests that build up several settings compare the whole
 * memo after a step, so a setting lost on the way shows as a difference. One test builds the page
 * alone on a bare model, to see it before the window sets it up.
 */
#include "ProjectModel.h"
#include "app/ProjectRoundTrip.h"
#include "app/WindowTest.h"

#include "dma/GenDmaCode.h"
#include "pages/DmaPage.h"
#include "project/ProjectTexts.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QUndoStack>

namespace {

// The text a request button has when the chosen channel has no request for it. The button is
// hidden as well, so this is seen only by the tests.
const QString kHidden = QStringLiteral("-------------");

// Keeps the order of the list, so comparing the result also catches entries that are swapped,
// missing or doubled.
QStringList items(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// What the memo must show for these settings.
QString codeFor(const vornesk::dma::DmaSettings& settings) {
    // The result is read without asking whether it succeeded, so the settings passed in must be
    // ones the generator can write code for, with a usable buffer size above all.
    const auto code = vornesk::dma::GenDmaCode(settings);
    QStringList lines;
    for (const auto& line : code->lines)
        lines << QString::fromStdString(line);
    // Joined without a line break at the end, which is how a memo gives back its plain text.
    return lines.join(QLatin1Char('\n'));
}

// The DMA1 page of an open window, with short ways to its controls.
struct DmaWindow : ui::OpenWindow {
    // The page writes its code when it is first shown, so this has to come before any test reads
    // the memo.
    DmaWindow() { ui::showPage(window, QStringLiteral("ts8")); }

    template <class T> T* get(const char* name) { return ui::find<T>(&window, QString::fromLatin1(name)); }
    QComboBox* list(const char* name) { return get<QComboBox>(name); }
    QCheckBox* check(const char* name) { return get<QCheckBox>(name); }
    QRadioButton* radio(const char* name) { return get<QRadioButton>(name); }
    QRadioButton* request(int slot) {
        // Slots 0 to 6 are the buttons rb44 to rb50, so slot 6 gives 44 + 6 = 50. The temporary
        // string behind qPrintable() lives until the whole expression ends, which covers the
        // lookup.
        return get<QRadioButton>(qPrintable(QStringLiteral("rb%1").arg(44 + slot)));
    }
    QString label(const char* name) { return get<QLabel>(name)->text(); }
    QString memo() { return ui::memoText(&window, QStringLiteral("mmo5")); }
    QLabel* sizeError() { return get<QLabel>("lblDmaBufferSizeError"); }

    // Channels count from 1 and rows from 0, so channel 5 is row 4.
    void chooseChannel(int channel) { ui::pick(list("cbb35"), channel - 1); }

    QListWidget* channels() { return get<QListWidget>("lstDmaChannels"); }
    void add() { ui::click(get<QAbstractButton>("lstDmaChannelsAdd")); }
    void remove() { ui::click(get<QAbstractButton>("lstDmaChannelsRemove")); }
    // The titles in list order, each made of the channel and its request, as in "Канал 4:
    // USART1_TX".
    QStringList titles() {
        QStringList texts;
        for (int i = 0; i < channels()->count(); ++i)
            texts << channels()->item(i)->text();
        return texts;
    }
    // What the memo must show for the channel at `index` of the project.
    QString codeOf(std::size_t index) {
        // Generates the whole project, since a buffer's name can depend on the other channels,
        // which codeFor() knows nothing of. The channel is copied out on purpose: at() returns a
        // reference into a temporary that is gone after this line. An index past the end throws.
        const auto code = vornesk::project::GenerateProject(window.project()).dmaChannels.at(index);
        QStringList lines;
        for (const auto& line : code->lines)
            lines << QString::fromStdString(line);
        return lines.join(QLatin1Char('\n'));
    }
    // Whether the channel list lets channel n be picked, and why not.
    std::pair<bool, QString> offered(int channel) {
        // Single entries are barred on the items of the model, not on the list itself. The cast
        // holds because QComboBox uses a QStandardItemModel unless given another.
        const QStandardItem* item =
            qobject_cast<QStandardItemModel*>(list("cbb35")->model())->item(channel - 1);
        // The tooltip carries the reason when the channel is taken.
        return {item->isEnabled(), item->toolTip()};
    }
    QString undoText() { return window.model().history()->undoText(); }
};

} // namespace

// A slot whose name ends in _data fills the table for the test of the same name. QtTest runs that
// test once for each row, each time with a new window.
class DmaPageTest : public QObject {
    Q_OBJECT

private slots:
    void showsChannel4TransmitAtStart() {
        DmaWindow w;
        QCOMPARE(w.list("cbb35")->currentText(), QStringLiteral("Канал 4"));
        QCOMPARE(items(w.list("cbb35")),
                 (QStringList{QStringLiteral("Канал 1"), QStringLiteral("Канал 2"), QStringLiteral("Канал 3"),
                              QStringLiteral("Канал 4"), QStringLiteral("Канал 5"), QStringLiteral("Канал 6"),
                              QStringLiteral("Канал 7")}));
        QCOMPARE(w.request(0)->text(), QStringLiteral("USART1_TX"));
        QVERIFY(w.request(0)->isChecked());
        QVERIFY(w.request(0)->isEnabled());
        // The other requests are listed but cannot be chosen.
        for (int slot = 1; slot < 7; ++slot)
            QVERIFY(!w.request(slot)->isEnabled());
        auto* page = ui::find<DmaPage>(&w.window, QStringLiteral("ts8"));
        QCOMPARE(page->dmaChannel(), QStringLiteral("4"));
        QCOMPARE(page->dmaRequest(), QStringLiteral("USART1_TX"));

        QCOMPARE(w.label("lbl116"), QStringLiteral("Контроллер DMA"));
        QCOMPARE(w.label("lbl123"), QStringLiteral("Приемник"));
        QCOMPARE(w.label("lbl124"), QStringLiteral("Источник"));
        QCOMPARE(w.label("lbl121"), QStringLiteral("Память"));
        QCOMPARE(w.label("lbl122"), QStringLiteral("Размерность данных"));
        QCOMPARE(w.label("lbl120"), QStringLiteral("Размерность данных"));
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffTxd[32]"));

        QCOMPARE(w.radio("rb51")->text(), QStringLiteral("Чтение из перефирии"));
        QCOMPARE(w.radio("rb52")->text(), QStringLiteral("Чтение из памяти"));
        // A USART transmit request fixes the direction: reading from memory is ticked, and the
        // opposite button is disabled, not just unticked.
        QVERIFY(w.radio("rb52")->isChecked() && w.radio("rb52")->isEnabled());
        QVERIFY(!w.radio("rb51")->isChecked() && !w.radio("rb51")->isEnabled());

        QVERIFY(w.check("chk31")->isChecked() && w.check("chk31")->isEnabled());
        QVERIFY(!w.check("chk33")->isChecked() && !w.check("chk33")->isEnabled());
        for (const char* name : {"chk31", "chk33"}) {
            QCOMPARE(w.check(name)->text(), QStringLiteral("Инкремент указателя"));
            // Right to left places the box to the right of its caption.
            QCOMPARE(w.check(name)->layoutDirection(), Qt::RightToLeft);
        }
        const QStringList sizes{QStringLiteral("8 бит"), QStringLiteral("16 бит"), QStringLiteral("32 бита")};
        for (const char* name : {"cbb37", "cbb38"}) {
            QCOMPARE(items(w.list(name)), sizes);
            QCOMPARE(w.list(name)->currentIndex(), 0);
        }
        QCOMPARE(items(w.list("cbb40")),
                 (QStringList{QStringLiteral("Low (низкий)"), QStringLiteral("Medium (средний)"),
                              QStringLiteral("High (высокий)"), QStringLiteral("Very high(очень высокий)")}));
        QCOMPARE(w.list("cbb40")->currentText(), QStringLiteral("Low (низкий)"));
        // No interrupt is ticked at the start, and the priority can be chosen only with one.
        QVERIFY(!w.list("cbb40")->isEnabled());

        QCOMPARE(w.check("chk32")->text(), QStringLiteral("    Режим цикличности"));
        QCOMPARE(w.check("chk34")->text(), QStringLiteral("Завершение половины обмена"));
        QCOMPARE(w.check("chk35")->text(), QStringLiteral("Завершение обмена"));
        QCOMPARE(w.check("chk36")->text(), QStringLiteral("Ошибка обмена"));
        for (const char* name : {"chk32", "chk34", "chk35", "chk36"})
            QVERIFY2(!w.check(name)->isChecked(), name);

        const struct {
            const char* name;
            QString title;
        } boxes[] = {{"grp13", QStringLiteral("Перефирийное устройство")},
                     {"grp14", QStringLiteral("Память")},
                     {"grp16", QStringLiteral("Направление обмена")},
                     {"grp17", QStringLiteral("Уровень приоритета канала")},
                     {"grp18", QString()},
                     {"grp19", QStringLiteral("Прерывания")}};
        for (const auto& box : boxes)
            QCOMPARE(w.get<QGroupBox>(box.name)->title(), box.title);

        QComboBox* size = w.list("cbb39");
        QVERIFY(size->isEditable());
        QCOMPARE(size->maxVisibleItems(), 12);
        QCOMPARE(items(size),
                 (QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                              QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64"),
                              QStringLiteral("128"), QStringLiteral("256"), QStringLiteral("512"),
                              QStringLiteral("1024"), QStringLiteral("2048")}));
        QCOMPARE(size->currentText(), QStringLiteral("32"));
        QVERIFY(w.sizeError()->isHidden());

        QCOMPARE(w.memo(), ui::fixtureAsMemo(QStringLiteral("dma/usart1_tx_channel4_start.txt")));

        // At the window's opening size the drawing and the settings fit whole.
        auto* scroll = page->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // The scroll bars may show for a moment until the layout settles, so this keeps running
        // the event loop until both are gone or the time is up.
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible() && !scroll->verticalScrollBar()->isVisible());
        // Equal sizes mean that nothing is cut off and that no empty strip is left beside the
        // drawing.
        QCOMPARE(scroll->viewport()->size(), scroll->widget()->size());
    }

    // The page as designed, before the start-up set-up fills it.
    void designStateBeforeTheFirstSetUp() {
        // Declared before the page so that it outlives it, as the page is given the model by the
        // caller.
        ProjectModel model;
        DmaPage page(model);
        auto* priority = ui::find<QComboBox>(&page, QStringLiteral("cbb40"));
        // Nothing is selected yet; the text seen in the list is its placeholder. Code that reads
        // the index in this state gets -1, not 0.
        QCOMPARE(priority->currentIndex(), -1);
        QCOMPARE(priority->placeholderText(), QStringLiteral("Low (низкий)"));
        // The two trailing spaces belong to the design caption. They are gone once the set-up
        // writes the real one.
        QCOMPARE(ui::find<QLabel>(&page, QStringLiteral("pnl67"))->text(), QStringLiteral("BuffTxd[32]  "));
        // These two captions stand the other way round after start-up, when the transmit request
        // of channel 4 makes the memory the source.
        QCOMPARE(ui::find<QLabel>(&page, QStringLiteral("lbl123"))->text(), QStringLiteral("Источник"));
        QCOMPARE(ui::find<QLabel>(&page, QStringLiteral("lbl124"))->text(), QStringLiteral("Приемник"));
        QCOMPARE(ui::find<QRadioButton>(&page, QStringLiteral("rb44"))->text(), QStringLiteral("USART1_RX"));
        // The design caption of this button is literally "rb44". It stays until the page is set
        // up.
        QCOMPARE(ui::find<QRadioButton>(&page, QStringLiteral("rb50"))->text(), QStringLiteral("rb44"));
        QVERIFY(ui::memoText(&page, QStringLiteral("mmo5")).isEmpty());
    }

    void eachChannelShowsItsRequests_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("requests");
        // Requests stand in slot order, and the first is the one the channel uses. Here that is
        // ADC1; in all the other rows it is a USART request.
        QTest::newRow("1") << 1
                           << QStringList{QStringLiteral("ADC1"), QStringLiteral("TIM2_CH3"),
                                          QStringLiteral("TIM4_CH1")};
        QTest::newRow("2") << 2
                           << QStringList{QStringLiteral("USART3_TX"), QStringLiteral("TIM1_CH1"),
                                          QStringLiteral("TIM2_UP"), QStringLiteral("TIM3_CH3"),
                                          QStringLiteral("SPI1_RX")};
        QTest::newRow("3") << 3
                           << QStringList{QStringLiteral("USART3_RX"), QStringLiteral("TIM1_CH2"),
                                          QStringLiteral("TIM3_CH4"), QStringLiteral("TIM3_UP"),
                                          QStringLiteral("SPI1_TX")};
        // The only channel that fills all seven slots, so no button is hidden here.
        QTest::newRow("4") << 4 << QStringList{QStringLiteral("USART1_TX"), QStringLiteral("TIM1_CH4"),
                                               QStringLiteral("TIM1_TRIG"), QStringLiteral("TIM1_COM"),
                                               QStringLiteral("TIM4_CH2"),  QStringLiteral("SPI/I2SR_RX"),
                                               QStringLiteral("I2C2_TX")};
        QTest::newRow("5") << 5 << QStringList{QStringLiteral("USART1_RX"),   QStringLiteral("TIM1_UP"),
                                               QStringLiteral("SPI/I2SR_TX"), QStringLiteral("TIM2_CH1"),
                                               QStringLiteral("TIM4_CH3"),    QStringLiteral("I2C2_RX")};
        QTest::newRow("6") << 6
                           << QStringList{QStringLiteral("USART2_RX"), QStringLiteral("TIM1_CH3"),
                                          QStringLiteral("TIM3_CH1"), QStringLiteral("TIM3_TRIG"),
                                          QStringLiteral("I2C1_TX")};
        QTest::newRow("7") << 7
                           << QStringList{QStringLiteral("USART2_TX"), QStringLiteral("TIM2_CH2"),
                                          QStringLiteral("TIM2_CH4"), QStringLiteral("TIM4_UP"),
                                          QStringLiteral("I2C1_RX")};
    }

    void eachChannelShowsItsRequests() {
        QFETCH(int, channel);
        QFETCH(QStringList, requests);
        DmaWindow w;
        // Come from a channel with all seven requests, so every button had a caption.
        w.chooseChannel(channel == 4 ? 5 : 4);
        // Channel 4 is reached by way of 5, because the window opens on 4 and picking the entry
        // already shown would be no change.
        w.chooseChannel(channel);
        for (int slot = 0; slot < 7; ++slot) {
            QRadioButton* button = w.request(slot);
            // Channel 1 has three requests, so slots 0 to 2 carry one and slots 3 to 6 must be
            // hidden. The index into `requests` is used only where this holds.
            const bool carries = slot < requests.size();
            QCOMPARE(button->text(), carries ? requests[slot] : kHidden);
            QCOMPARE(button->isVisible(), carries);
        }
        QVERIFY(w.request(0)->isChecked());
        // ADC1 on channel 1 is ticked but disabled, while a USART request in the first slot stays
        // enabled.
        QCOMPARE(w.request(0)->isEnabled(), channel != 1);
        for (int slot = 1; slot < 7; ++slot)
            QVERIFY(!w.request(slot)->isEnabled());
        QCOMPARE(ui::find<DmaPage>(&w.window, QStringLiteral("ts8"))->dmaRequest(), requests[0]);
    }

    void receiveRequestTurnsTheDirectionRound() {
        DmaWindow w;
        // USART1_RX moves data from the peripheral to memory, so source and destination change
        // places against the start-up state.
        w.chooseChannel(5);
        QCOMPARE(w.label("lbl123"), QStringLiteral("Источник"));
        QCOMPARE(w.label("lbl124"), QStringLiteral("Приемник"));
        QVERIFY(w.radio("rb51")->isChecked() && w.radio("rb51")->isEnabled());
        QVERIFY(!w.radio("rb52")->isChecked() && !w.radio("rb52")->isEnabled());
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffRxd[32]"));

        // Only what differs from the default settings is filled in. The rest, such as the buffer
        // size of 32, must match the page untouched.
        vornesk::dma::DmaSettings expected;
        expected.channel = 5;
        expected.request = "USART1_RX";
        expected.readFromMemory = false;
        QCOMPARE(w.memo(), codeFor(expected));

        // Back to a transmit request, which shows that the turn works both ways and does not stick
        // after a receive channel.
        w.chooseChannel(2);
        QCOMPARE(w.label("lbl123"), QStringLiteral("Приемник"));
        QCOMPARE(w.label("lbl124"), QStringLiteral("Источник"));
        QVERIFY(w.radio("rb52")->isChecked() && w.radio("rb52")->isEnabled());
        QVERIFY(!w.radio("rb51")->isChecked() && !w.radio("rb51")->isEnabled());
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffTxd[32]"));
        QVERIFY(w.memo().startsWith(QStringLiteral("unsigned char BuffTxd[32];")));
        QVERIFY(w.memo().contains(QStringLiteral("void USART3_TX_DMA_Init(void)")));
    }

    // Channel 1 has no USART request: it keeps what the user set and shows
    // its own start and state functions at once, never the previous code.
    void channel1KeepsTheSettingsAndWritesItsOwnCode() {
        DmaWindow w;
        w.chooseChannel(5);
        // Sizes, circular mode and increment all leave their defaults here, so that what channel 1
        // keeps can be told from what it sets afresh.
        ui::pick(w.list("cbb37"), 1);
        ui::pick(w.list("cbb38"), 2);
        ui::click(w.check("chk32"));
        ui::click(w.check("chk31"));
        QVERIFY(w.check("chk32")->isChecked());
        QVERIFY(!w.check("chk31")->isChecked());

        w.chooseChannel(1);
        // The same fixture is expected further on with default sizes and no circular mode, so the
        // text of this channel does not depend on those settings.
        QCOMPARE(w.memo(), ui::fixtureAsMemo(QStringLiteral("dma/adc1_channel1.txt")));
        QCOMPARE(w.list("cbb37")->currentIndex(), 1);
        QCOMPARE(w.list("cbb38")->currentIndex(), 2);
        QVERIFY(w.check("chk32")->isChecked());
        // The one exception to keeping the settings: the increment was unticked on channel 5 and
        // comes back ticked on channel 1.
        QVERIFY(w.check("chk31")->isChecked());
        // The direction is the project's; a request that is no USART's
        // leaves both buttons to the user.
        QVERIFY(w.radio("rb51")->isChecked() && w.radio("rb52")->isEnabled());
        QCOMPARE(w.label("lbl123"), QStringLiteral("Источник"));
        QCOMPARE(w.label("lbl124"), QStringLiteral("Приемник"));
        // No buffer of its own: the last USART buffer's caption stays, greyed.
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffRxd[32]"));
        QVERIFY(!w.get<QLabel>("pnl67")->isEnabled());

        // With the memory increment already ticked the code is rewritten all the same.
        w.chooseChannel(4);
        // An interrupt is ticked on channel 4 so that it can be followed to channel 1, where it
        // selects the longer fixture.
        ui::click(w.check("chk35"));
        QVERIFY(w.list("cbb40")->isEnabled());
        w.chooseChannel(1);
        QVERIFY(w.check("chk35")->isChecked());
        QCOMPARE(w.memo(), ui::fixtureAsMemo(QStringLiteral("dma/adc1_channel1_interrupts.txt")));
        QVERIFY(w.list("cbb40")->isEnabled());
        // The caption follows the last USART channel shown. That is now channel 4, which
        // transmits, where it was channel 5 before.
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffTxd[32]"));

        // A setting changed on channel 1 rewrites its code without a reset.
        ui::click(w.check("chk35"));
        QCOMPARE(w.memo(), ui::fixtureAsMemo(QStringLiteral("dma/adc1_channel1.txt")));
        // On this channel the priority list stays enabled after the last interrupt is unticked. On
        // channel 4 it is disabled at once.
        QVERIFY(w.list("cbb40")->isEnabled());
    }

    // A request that is no USART's takes its direction from the buttons, and
    // a click turns source and destination round at once, as does its undo.
    void directionClickTurnsSourceAndDestinationRound() {
        DmaWindow w;
        // Passing through channel 5 leaves the project reading from the peripheral, and channel 1
        // takes that direction over. Going straight from channel 4 would start the test the other
        // way round.
        w.chooseChannel(5);
        w.chooseChannel(1);
        QCOMPARE(w.label("lbl123"), QStringLiteral("Источник"));
        QCOMPARE(w.label("lbl124"), QStringLiteral("Приемник"));

        ui::click(w.radio("rb52"));
        QVERIFY(w.radio("rb52")->isChecked());
        QCOMPARE(w.label("lbl123"), QStringLiteral("Приемник"));
        QCOMPARE(w.label("lbl124"), QStringLiteral("Источник"));
        // Both buttons stay open here, so the click can be taken back by another one.
        QVERIFY(w.radio("rb51")->isEnabled());

        ui::click(w.radio("rb51"));
        QCOMPARE(w.label("lbl123"), QStringLiteral("Источник"));
        QCOMPARE(w.label("lbl124"), QStringLiteral("Приемник"));

        // Undoes only the last click, the one on rb51, so the state set by rb52 returns.
        ui::find<QAction>(&w.window, QStringLiteral("actUndo"))->trigger();
        QVERIFY(w.radio("rb52")->isChecked());
        QCOMPARE(w.label("lbl123"), QStringLiteral("Приемник"));
        QCOMPARE(w.label("lbl124"), QStringLiteral("Источник"));
        // The text matches the fixture that was expected for the opposite direction too: on
        // channel 1 the direction turns the captions, not the code.
        QCOMPARE(w.memo(), ui::fixtureAsMemo(QStringLiteral("dma/adc1_channel1.txt")));
    }

    void settingChangesRewriteTheCodeWithoutReset() {
        DmaWindow w;
        // Default settings describe the channel the window opens with. Each step below changes one
        // or two fields and keeps the earlier ones, so a control that reset another would break
        // the next comparison.
        vornesk::dma::DmaSettings expected;
        ui::pick(w.list("cbb37"), 2);
        expected.peripheralSize = 2;
        QCOMPARE(w.memo(), codeFor(expected));
        ui::pick(w.list("cbb38"), 1);
        expected.memorySize = 1;
        QCOMPARE(w.memo(), codeFor(expected));
        ui::click(w.check("chk31"));
        expected.memoryIncrement = false;
        QCOMPARE(w.memo(), codeFor(expected));
        ui::click(w.check("chk32"));
        expected.circular = true;
        QCOMPARE(w.memo(), codeFor(expected));
        ui::click(w.check("chk34"));
        ui::click(w.check("chk36"));
        // Two interrupts are ticked before one comparison, which shows that they add up and do not
        // replace each other.
        expected.halfTransferInterrupt = expected.transferErrorInterrupt = true;
        QCOMPARE(w.memo(), codeFor(expected));
        ui::pick(w.list("cbb40"), 3);
        expected.priority = 3;
        QCOMPARE(w.memo(), codeFor(expected));

        // The selected request clicked again changes nothing.
        ui::click(w.request(0));
        QCOMPARE(w.memo(), codeFor(expected));
        QVERIFY(w.check("chk32")->isChecked());
        // The priority still stands at 3, so a click on the chosen request does not run the reset
        // that a new buffer size does.
        QCOMPARE(w.list("cbb40")->currentIndex(), 3);
        // The buttons of the other requests are for reference only.
        ui::click(w.request(1));
        QVERIFY(w.request(0)->isChecked());
        QCOMPARE(w.memo(), codeFor(expected));
    }

    void priorityIsOfferedOnlyWhileAnInterruptIsTicked() {
        DmaWindow w;
        QComboBox* priority = w.list("cbb40");
        QVERIFY(!priority->isEnabled());
        // Each box is unticked again before the next one is tried, so each is shown to open the
        // list on its own.
        for (const char* name : {"chk34", "chk35", "chk36"}) {
            ui::click(w.check(name));
            QVERIFY2(priority->isEnabled(), name);
            QVERIFY(w.memo().contains(QStringLiteral("void DMA1_Channel4_IRQHandler (void) ")));
            QVERIFY(w.memo().contains(QStringLiteral("//Уровень приоритета канала")));
            ui::click(w.check(name));
            QVERIFY2(!priority->isEnabled(), name);
            // Unticking must take out the handler and the priority lines together and give back
            // the start-up text to the letter.
            QCOMPARE(w.memo(), ui::fixtureAsMemo(QStringLiteral("dma/usart1_tx_channel4_start.txt")));
        }
        ui::click(w.check("chk35"));
        ui::pick(priority, QStringLiteral("High (высокий)"));
        // "High" is row 2 of the list, binary 10 in the two-bit priority field, so only the upper
        // bit, PL_1, is set.
        QVERIFY(w.memo().contains(
            QStringLiteral("  DMA1_Channel4->CCR  |=  DMA_CCR4_PL_1;               //высокий приоритет")));
    }

    void bufferSizeChangeResetsTheSettings() {
        DmaWindow w;
        w.chooseChannel(6);
        // Every control that the size resets is first moved off its default; otherwise the checks
        // below would pass with no reset at all.
        ui::pick(w.list("cbb37"), 1);
        ui::pick(w.list("cbb38"), 2);
        ui::click(w.check("chk31"));
        ui::click(w.check("chk32"));
        // The interrupt has to be ticked before the priority is picked, because the list is
        // disabled until then.
        ui::click(w.check("chk35"));
        ui::pick(w.list("cbb40"), 2);

        ui::pick(w.list("cbb39"), QStringLiteral("64"));
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffRxd[64]"));
        QCOMPARE(w.list("cbb37")->currentIndex(), 0);
        QCOMPARE(w.list("cbb38")->currentIndex(), 0);
        QVERIFY(w.check("chk31")->isChecked());
        QVERIFY(!w.check("chk32")->isChecked());
        QCOMPARE(w.list("cbb40")->currentIndex(), 0);
        // Interrupts are not part of the reset. That is why the priority list stays enabled
        // although its value went back to the first row.
        QVERIFY(w.check("chk35")->isChecked());
        QVERIFY(w.list("cbb40")->isEnabled());

        vornesk::dma::DmaSettings expected;
        expected.channel = 6;
        expected.request = "USART2_RX";
        expected.bufferSize = "64";
        expected.readFromMemory = false;
        expected.transferCompleteInterrupt = true;
        QCOMPARE(w.memo(), codeFor(expected));

        // A typed size is taken as typed, and resets as well.
        ui::click(w.check("chk32"));
        // The size was picked from the list before and is now typed; 100 is not among the entries
        // offered.
        ui::typeInto(w.list("cbb39"), QStringLiteral("100"));
        QVERIFY(!w.check("chk32")->isChecked());
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffRxd[100]"));
        expected.bufferSize = "100";
        QCOMPARE(w.memo(), codeFor(expected));
        QVERIFY(w.memo().contains(QStringLiteral(
            "  DMA1_Channel6->CNDTR =  100;                          //количество данных для обмена")));
    }

    void unusableBufferSizeIsExplainedWithoutCode_data() {
        QTest::addColumn<QString>("typed");
        // Compares equal to the empty text of the list, since Qt treats a null string and an empty
        // one as equal.
        QTest::newRow("empty") << QString();
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("zero") << QStringLiteral("0");
        // One more than 65535, the largest number 16 bits can hold. Without its last digit it is
        // 6553, which is still usable.
        QTest::newRow("above 16 bits") << QStringLiteral("65536");
        QTest::newRow("negative") << QStringLiteral("-1");
    }

    void unusableBufferSizeIsExplainedWithoutCode() {
        QFETCH(QString, typed);
        DmaWindow w;
        // A size other than the default of 32, so a caption that was kept can be told from one
        // that was reset.
        ui::typeInto(w.list("cbb39"), QStringLiteral("100"));
        ui::click(w.check("chk36"));
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffTxd[100]"));

        // Typing goes key by key: the panel keeps the caption of the last size
        // that could be used before the final key.
        QString caption = w.label("pnl67");
        // For "65536" the caption is read after "6553" and must stay there when the last 6 makes
        // the size unusable. An empty text has no last key to hold back, so the caption from
        // before the change is used.
        if (typed.isEmpty()) {
            ui::typeInto(w.list("cbb39"), typed);
        } else {
            ui::typeInto(w.list("cbb39"), typed.chopped(1));
            caption = w.label("pnl67");
            QTest::keyClicks(w.list("cbb39")->lineEdit(), typed.right(1));
        }
        QCOMPARE(w.list("cbb39")->currentText(), typed);
        // The error is told on the page itself. A message box would interrupt the typing at every
        // key.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QLabel* error = w.sizeError();
        QVERIFY(error->isVisible());
        QVERIFY(error->text().startsWith(QStringLiteral("Размер буфера")));
        QCOMPARE(error->palette().color(QPalette::WindowText), QColor(Qt::red));
        // The memo repeats the message, so no code made for the former size is left there to be
        // copied.
        QCOMPARE(w.memo(), error->text());
        QCOMPARE(w.label("pnl67"), caption);
        // The list still follows the interrupt ticked above; an unusable size does not disable it.
        QVERIFY(w.list("cbb40")->isEnabled());

        // A channel setting cannot write code from that size either.
        ui::click(w.check("chk36"));
        QCOMPARE(w.memo(), error->text());

        ui::typeInto(w.list("cbb39"), QStringLiteral("48"));
        QVERIFY(error->isHidden());
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffTxd[48]"));
        // The interrupt was unticked while the size was unusable. The setting was taken all the
        // same, and shows as soon as code can be written again.
        QVERIFY(!w.list("cbb40")->isEnabled());
        vornesk::dma::DmaSettings expected;
        expected.bufferSize = "48";
        QCOMPARE(w.memo(), codeFor(expected));
    }

    // Two channels built by clicking: the one added serves the project's
    // USART, each shows its own text (the second transmit buffer named after
    // its channel, as the file has it), a channel in the list cannot be
    // picked twice, and the file holds both.
    void twoChannelsBuiltByClicking() {
        DmaWindow w;
        QCOMPARE(w.titles(), QStringList{QStringLiteral("Канал 4: USART1_TX")});
        w.add();
        QCOMPARE(w.undoText(), QStringLiteral("добавить канал DMA"));
        QCOMPARE(w.titles(),
                 (QStringList{QStringLiteral("Канал 4: USART1_TX"), QStringLiteral("Канал 5: USART1_RX")}));
        // The new channel is selected at once, so the controls and the memo now belong to it.
        QCOMPARE(w.channels()->currentRow(), 1);
        QCOMPARE(w.memo(), w.codeOf(1));
        QCOMPARE(w.offered(4), std::make_pair(false, QStringLiteral("Канал 4 уже в списке (USART1_TX)")));

        // Picking a channel changes the selected entry in place: the list still has two rows, and
        // channel 5 has given way to 7.
        w.chooseChannel(7);
        QCOMPARE(w.titles(),
                 (QStringList{QStringLiteral("Канал 4: USART1_TX"), QStringLiteral("Канал 7: USART2_TX")}));
        QCOMPARE(w.memo(), w.codeOf(1));
        QVERIFY2(w.memo().contains(QStringLiteral("BuffTxd7[32]")), qPrintable(w.memo()));
        // Two transmit channels would both have a BuffTxd, so the second gets its channel number.
        // The drawing must show the name that the code uses.
        QCOMPARE(w.label("pnl67"), QStringLiteral("BuffTxd7[32]"));
        ui::click(w.check("chk34"));

        // Looking at another channel is not an edit, so selecting a row must leave the number of
        // undo steps as it was.
        const int steps = w.window.model().history()->count();
        ui::pickRow(w.channels(), 0);
        QCOMPARE(w.window.model().history()->count(), steps);
        QCOMPARE(w.memo(), w.codeOf(0));
        QCOMPARE(w.list("cbb35")->currentText(), QStringLiteral("Канал 4"));
        // The box was ticked for channel 7 only. Finding it clear here shows that the settings
        // belong to each channel and are loaded on selection.
        QVERIFY(!w.check("chk34")->isChecked());
        // Channel 5 is free again since its entry was changed to 7, which is now the one taken.
        QVERIFY(w.offered(5).first);
        QCOMPARE(w.offered(7).first, false);

        // An empty string means that the round trip found no difference; otherwise it holds the
        // text to report.
        const QString trip = ui::checkRoundTrip(w.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));
    }

    // Removing a channel, undoing it (the channel comes back and is shown),
    // the page with none, and a full list.
    void removeUndoEmptyAndFull() {
        DmaWindow w;
        w.add();
        ui::pickRow(w.channels(), 0);
        w.remove();
        QCOMPARE(w.undoText(), QStringLiteral("удалить канал DMA"));
        QCOMPARE(w.titles(), QStringList{QStringLiteral("Канал 5: USART1_RX")});
        // The channel that is left has moved up to index 0, and the memo must already show it.
        QCOMPARE(w.memo(), w.codeOf(0));
        w.window.model().history()->undo();
        QCOMPARE(w.titles(),
                 (QStringList{QStringLiteral("Канал 4: USART1_TX"), QStringLiteral("Канал 5: USART1_RX")}));
        // Undo puts the channel back in its old place and selects it, instead of staying on the
        // row shown before.
        QCOMPARE(w.channels()->currentRow(), 0);
        QCOMPARE(w.memo(), w.codeOf(0));

        w.remove();
        // The second click needs a selected row, so removing the first channel has to pass the
        // selection on to the other one.
        w.remove();
        QVERIFY(w.window.project().dmaChannels.empty());
        // With no channel to show, the memo explains itself; the settings and the remove button
        // are disabled, as they would have nothing to act on.
        QCOMPARE(w.memo(), QStringLiteral("DMA1 не используется: добавьте канал в список"));
        QVERIFY(!w.get<QWidget>("scrollDma")->isEnabled());
        QVERIFY(!w.get<QAbstractButton>("lstDmaChannelsRemove")->isEnabled());
        const QString trip = ui::checkRoundTrip(w.window);
        QVERIFY2(trip.isEmpty(), qPrintable(trip));

        // The USART's two channels first, then the rest in order; seven is all.
        while (w.get<QAbstractButton>("lstDmaChannelsAdd")->isEnabled())
            w.add();
        // The loop above ends because the add button is disabled once all seven channels are in
        // the list. Each click takes the next free channel, and none appears twice.
        QCOMPARE(w.titles(),
                 (QStringList{QStringLiteral("Канал 4: USART1_TX"), QStringLiteral("Канал 5: USART1_RX"),
                              QStringLiteral("Канал 1: ADC1"), QStringLiteral("Канал 2: USART3_TX"),
                              QStringLiteral("Канал 3: USART3_RX"), QStringLiteral("Канал 6: USART2_RX"),
                              QStringLiteral("Канал 7: USART2_TX")}));
        // The one shown may stay itself; every other is taken.
        for (int channel = 1; channel <= 6; ++channel)
            QVERIFY(!w.offered(channel).first);
        // Channel 7 was added last and is the one shown. If its own entry were barred, the list
        // would refuse the value it already has.
        QVERIFY(w.offered(7).first);
    }
};

VORNESK_WINDOW_TEST_MAIN(DmaPageTest)
#include "tst_DmaPage.moc"
