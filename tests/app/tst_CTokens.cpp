// The rule that colours C in the memos, line by line, without a window.

#include "widgets/CHighlighter.h"

#include <QTest>

namespace {

// The tables hold Cyrillic and the ‹ › marks as UTF-8 bytes, so a Latin-1 conversion would break
// both the input and the expected text.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The line with each coloured stretch marked as ‹kind:text›: / comment,
// k keyword or type, n number, c CMSIS name.
QString marked(const QString& line, const CLineTokens& tokens) {
    // Indexed by the number of span.kind, so the letters must stand in the order of that enum; a
    // new kind needs a letter here, or the index runs past the array.
    static const char kinds[] = {'/', 'k', 'n', 'c'};
    QString out;
    qsizetype at = 0;
    for (const CTokenSpan& span : tokens.spans) {
        // Copies the plain text before the span. This relies on spans that are sorted and do not
        // overlap, since at only moves forward.
        out += line.mid(at, span.start - at);
        // The two-argument arg() fills both places in one pass, so a "%1" inside the coloured text
        // is not replaced. In "b = RCC;" a span at 4 of length 3 gives "‹c:RCC›".
        out += QStringLiteral("‹%1:%2›").arg(QString(QLatin1Char(kinds[static_cast<int>(span.kind)])),
                                             line.mid(span.start, span.length));
        at = span.start + span.length;
    }
    // Adds what follows the last span; a line without spans comes back unchanged, and an empty one
    // stays empty.
    return out + line.mid(at);
}

} // namespace

class CTokensTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot first and then runs the test of the same name once per row. Several
    // rows pin context: USART2_Init stays plain after void, but RTC is marked after return.
    void marksCommentsKeywordsNumbersAndCmsisNames_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("inComment");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("endsInComment");
        const struct {
            const char* name;
            const char* line;
            // State at the start of the line: true when an earlier line left a block comment open,
            // so "RCC void 1" is then all comment.
            bool inComment;
            const char* expected;
            bool endsInComment;
        } rows[] = {
            {"register write with a Russian comment",
             "GPIOA->CRL &= ~GPIO_CRL_MODE0;        //Очистить биты MODE", false,
             "‹c:GPIOA›->‹c:CRL› &= ~‹c:GPIO_CRL_MODE0›;        ‹/://Очистить биты MODE›", false},
            {"mixed-case CMSIS names", "  NVIC_EnableIRQ (DMA1_Channel6_IRQn);   //разрешить", false,
             "  ‹c:NVIC_EnableIRQ› (‹c:DMA1_Channel6_IRQn›);   ‹/://разрешить›", false},
            {"cast and address", "  DMA1_Channel6->CPAR  =  (uint32_t) &USART2->DR;", false,
             "  ‹c:DMA1_Channel6›->‹c:CPAR›  =  (‹k:uint32_t›) &‹c:USART2›->‹c:DR›;", false},
            {"the program's own function", "void USART2_Init(void)", false, "‹k:void› USART2_Init(‹k:void›)",
             false},
            {"own handler after static void", "static void DMA1_Channel6_IRQHandler (void) ", false,
             "‹k:static› ‹k:void› DMA1_Channel6_IRQHandler (‹k:void›) ", false},
            {"own pointer after a type", "volatile uint32_t* REG_COPY = &RCC->CR;", false,
             "‹k:volatile› ‹k:uint32_t›* REG_COPY = &‹c:RCC›->‹c:CR›;", false},
            {"return is no type", "  return (RTC->CNTH << 16);", false,
             "  ‹k:return› (‹c:RTC›->‹c:CNTH› << ‹n:16›);", false},
            {"numbers with suffixes", "x = 1U + 0xFFUL + 128 + 1.5 + 0x0139;", false,
             "x = ‹n:1U› + ‹n:0xFFUL› + ‹n:128› + ‹n:1.5› + ‹n:0x0139›;", false},
            {"digits inside names are no numbers", "tmp2 = GPIOB->IDR & GPIO_IDR_IDR5;", false,
             "tmp2 = ‹c:GPIOB›->‹c:IDR› & ‹c:GPIO_IDR_IDR5›;", false},
            {"buffer declaration", "unsigned char BuffRxd[128];      //буфер приемника", false,
             "‹k:unsigned› ‹k:char› BuffRxd[‹n:128›];      ‹/://буфер приемника›", false},
            {"no capitals before the underscore", "StartDMAChannel6(LengthBufer); _Reserved = A;", false,
             "StartDMAChannel6(LengthBufer); _Reserved = A;", false},
            {"keywords and NULL", "if(!(x)) { while (1) {} return NULL; };", false,
             "‹k:if›(!(x)) { ‹k:while› (‹n:1›) {} ‹k:return› ‹k:NULL›; };", false},
            {"banner", "//********************", false, "‹/://********************›", false},
            {"a block comment in the line", "a = 1 /* RCC 2 */ + RCC;", false,
             "a = ‹n:1› ‹/:/* RCC 2 */› + ‹c:RCC›;", false},
            {"a block comment opens", "a = 1; /* RCC", false, "a = ‹n:1›; ‹/:/* RCC›", true},
            {"inside a block comment", "RCC void 1", true, "‹/:RCC void 1›", true},
            {"a block comment closes", "still */ b = RCC;", true, "‹/:still */› b = ‹c:RCC›;", false},
            {"a string hides //", "s = \"// x\\\" RCC\"; // yes", false, "s = \"// x\\\" RCC\"; ‹/:// yes›",
             false},
            {"an unclosed character literal", "c = 'x", false, "c = 'x", false},
            {"empty line", "", false, "", false},
        };
        // The values are streamed in the order of the addColumn calls above; a column added there
        // needs its value at the same place here.
        for (const auto& row : rows)
            QTest::newRow(row.name) << u(row.line) << row.inComment << u(row.expected) << row.endsInComment;
    }

    void marksCommentsKeywordsNumbersAndCmsisNames() {
        QFETCH(QString, line);
        QFETCH(bool, inComment);
        QFETCH(QString, expected);
        QFETCH(bool, endsInComment);
        const CLineTokens tokens = tokenizeC(line, inComment);
        QCOMPARE(marked(line, tokens), expected);
        // Checked apart from the marks, because they look alike for a comment that is closed at
        // the end of the line and for one left open. The next line depends on this flag.
        QCOMPARE(tokens.endsInComment, endsInComment);
    }
};

// No application object is made, as the tokenizer works on strings alone and shows no widget.
QTEST_APPLESS_MAIN(CTokensTest)
#include "tst_CTokens.moc"
