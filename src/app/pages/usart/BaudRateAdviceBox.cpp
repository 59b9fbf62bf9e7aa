/*
 * Fills a group box with two kinds of advice on a USART baud rate: nearby rates that the current
 * clock gives without error, and bus divider settings that lower the error of the asked rate.
 * showAdvice refreshes both columns from the settings passed in; the value behind each visible row
 * is kept in m_rates or m_choices at the row's index, and a click emits it as a signal, so the box
 * changes no setting itself. reserveRoomOn puts sample texts into the same rows to size the canvas
 * and leaves them blank, so showAdvice has to come after it.
 */
#include "pages/usart/BaudRateAdviceBox.h"

#include "clock/ClockFields.h"
#include "clock/ClockLimits.h"
#include "project/BaudRateAdvice.h"
#include "widgets/DiagramCanvas.h"
#include "widgets/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace {

using vornesk::project::BusClockChoice;
using vornesk::project::ExactRates;

QString NoBetterClockText(const QString& bus) {
    return QStringLiteral("Делители AHB и %1 не дают меньшей ошибки\nбез превышения допустимых частот")
        .arg(bus);
}

QString BetterClocksText(const QString& clockName, int hidden) {
    // The caller passes the count minus kRows, which is negative when some rows stay empty; that
    // and zero both mean nothing is left over for the tool tip.
    if (hidden <= 0)
        return QStringLiteral("Меньше ошибка при %1:").arg(clockName);
    return QStringLiteral("Меньше ошибка при %1 (ещё %2 — в подсказке):").arg(clockName).arg(hidden);
}

QString ExactRatesText(bool askedIsExact, bool othersFound) {
    if (askedIsExact)
        return othersFound ? QStringLiteral("Выбранная скорость — без ошибки; ещё:")
                           : QStringLiteral("Выбранная скорость — без ошибки");
    return othersFound ? QStringLiteral("Без ошибки:")
                       : QStringLiteral("Без ошибки: ни одной скорости\nна этой частоте");
}

QString RateText(unsigned long baud) {
    return QStringLiteral("%1 бод").arg(baud);
}

// A decimal read-out of the core ("-0.0533") as the window's own texts
// write numbers: with a decimal comma.
QString WithDecimalComma(QString number) {
    // The parameter is taken by value, so the replacement works on a copy and the caller's string
    // keeps its point.
    return number.replace(QLatin1Char('.'), QLatin1Char(','));
}

// "36MHz" as "36 МГц", "4.5MHz" as "4,5 МГц".
QString MHzText(const std::string& clockText) {
    return toQString(vornesk::clock::ReadoutMHzText(clockText));
}

// "36 МГц (AHB ÷2, APB2 ÷1): -0,0533 %": the AHB divider only where it changes.
QString ChoiceText(const BusClockChoice& choice, int ahbNow, const QString& bus, bool fullError) {
    QString setting = QStringLiteral("%1 ÷%2").arg(bus).arg(choice.apbDivider);
    // With AHB now at 1, a choice of AHB 2 and APB 1 on APB2 reads "AHB ÷2, APB2 ÷1"; with AHB
    // already at 2 it is just "APB2 ÷1".
    if (choice.ahbDivider != ahbNow)
        setting = QStringLiteral("AHB ÷%1, ").arg(choice.ahbDivider) + setting;
    // The short form keeps three significant digits so that a row stays narrow; the full text goes
    // to the heading's tool tip.
    const QString error = fullError ? toQString(choice.rate.errorText)
                                    : QString::number(static_cast<double>(choice.rate.error), 'g', 3);
    return QStringLiteral("%1 (%2): %3 %").arg(MHzText(choice.clockText), setting, WithDecimalComma(error));
}

// What the button beside a bus clock does, for its tool tip.
QString ChoiceAppliesText(const BusClockChoice& choice, int ahbNow, const QString& bus,
                          const QString& clockName) {
    const QString result = QStringLiteral("%1 станет %2").arg(clockName, MHzText(choice.clockText));
    if (choice.ahbDivider == ahbNow)
        return QStringLiteral("Делитель %1 станет ÷%2: %3").arg(bus).arg(choice.apbDivider).arg(result);
    return QStringLiteral("Делитель AHB станет ÷%1 (это меняет HCLK и обе шины APB), делитель %2 — ÷%3: %4")
        .arg(choice.ahbDivider)
        .arg(bus)
        .arg(choice.apbDivider)
        .arg(result);
}

QLabel* MakeHeading(QWidget* parent, const char* name) {
    auto* label = named(new QLabel(parent), name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// The tool tip is set on every show, since hide() leaves the old one on the button.
void BaudRateAdviceBox::Row::show(const QString& shown, const QString& applies) {
    text->setText(shown);
    apply->setToolTip(applies);
    text->setVisible(true);
    apply->setVisible(true);
}

void BaudRateAdviceBox::Row::hide() {
    text->clear();
    text->setVisible(false);
    apply->setVisible(false);
}

BaudRateAdviceBox::BaudRateAdviceBox(QWidget* parent) : QGroupBox(QStringLiteral("Подбор скорости"), parent) {
    setObjectName(QStringLiteral("grpBaudAdvice"));
    m_exactRates = MakeHeading(this, "lblExactRates");
    m_exactRates->setToolTip(QStringLiteral(
        "Ближайшие скорости, для которых частота делится на USART_BRR нацело: ошибка равна 0"));
    m_betterClocks = MakeHeading(this, "lblBetterClocks");

    // Two columns: the exact rates, and the bus clocks, each a heading over
    // rows with a button at the end; the room left stays on the right.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(24);
    // The heading takes grid row 0 across both columns, so the row at index i sits in grid row i +
    // 1.
    const auto addColumn = [this, layout](QLabel* heading, std::array<Row, kRows>& rows, const char* kind) {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(2);
        grid->addWidget(heading, 0, 0, 1, 2);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Object names count from one: index 0 of the "Rate" column gives lblRate1 and
            // btnApplyRate1.
            const QByteArray number = QByteArray::number(static_cast<int>(i) + 1);
            // The joined name is a temporary that lives until the end of the statement, so its
            // pointer is valid only during the call to named.
            rows[i].text = named(new QLabel(this), ("lbl" + QByteArray(kind) + number).constData());
            rows[i].apply = named(new QPushButton(QStringLiteral("Применить"), this),
                                  ("btnApply" + QByteArray(kind) + number).constData());
            grid->addWidget(rows[i].text, static_cast<int>(i) + 1, 0);
            grid->addWidget(rows[i].apply, static_cast<int>(i) + 1, 1, Qt::AlignLeft);
            rows[i].hide();
        }
        // The rows end at kRows, so this empty one below them takes the spare height and keeps the
        // rows together at the top.
        grid->setRowStretch(kRows + 1, 1);
        layout->addLayout(grid);
    };
    addColumn(m_exactRates, m_rateRows, "Rate");
    addColumn(m_betterClocks, m_clockRows, "Clock");
    layout->addStretch(1);

    // Connected once, after addColumn has created the buttons. The index is captured by value and
    // the arrays are read at the click, so a button sends what its row was last given.
    for (std::size_t i = 0; i < kRows; ++i) {
        connect(m_rateRows[i].apply, &QPushButton::clicked, this,
                [this, i] { emit rateApplied(m_rates[i]); });
        connect(m_clockRows[i].apply, &QPushButton::clicked, this,
                [this, i] { emit busDividersApplied(m_choices[i].ahbDivider, m_choices[i].apbDivider); });
    }
}

void BaudRateAdviceBox::showAdvice(const vornesk::clock::ClockTreeSettings& clock,
                                   const vornesk::usart::UsartSettings& usart,
                                   const vornesk::usart::BaudRate& rate) {
    showExactRates(vornesk::project::NearestExactRates(usart.clock, rate.baud), rate.error == 0);
    showBetterClocks(clock, usart);
}

// An asked rate that is exact itself is named first, so that the others are
// not read as a correction.
void BaudRateAdviceBox::showExactRates(const ExactRates& rates, bool askedIsExact) {
    std::size_t shown = 0;
    // Found rates fill the rows from the top without a gap: if only the one above exists, it takes
    // row 0. At most two rows are used, so kRows must not be less than 2.
    for (const auto& rate : {rates.below, rates.above}) {
        if (!rate)
            continue;
        m_rates[shown] = *rate;
        m_rateRows[shown].show(RateText(*rate),
                               QStringLiteral("Скорость обмена станет %1").arg(RateText(*rate)));
        ++shown;
    }
    for (std::size_t i = shown; i < kRows; ++i)
        m_rateRows[i].hide();
    m_exactRates->setText(ExactRatesText(askedIsExact, shown > 0));
}

void BaudRateAdviceBox::showBetterClocks(const vornesk::clock::ClockTreeSettings& clock,
                                         const vornesk::usart::UsartSettings& usart) {
    const QString bus =
        vornesk::usart::OnApb2(usart.usartNumber) ? QStringLiteral("APB2") : QStringLiteral("APB1");
    // The options depend only on the clock tree and the USART number, so they are kept until one
    // of these changes; typing another baud rate reuses them. Both keys must be updated together
    // with the list.
    if (m_optionsUsart != usart.usartNumber || !(m_optionsTree == clock)) {
        m_options = vornesk::project::BusClockOptions(clock, usart.usartNumber);
        m_optionsTree = clock;
        m_optionsUsart = usart.usartNumber;
    }
    const auto choices =
        vornesk::project::BetterBusClocks(m_options, usart.usartNumber, usart.clock, usart.baudText);
    // No result and an empty list are treated alike, and the return below keeps a missing result
    // from being dereferenced.
    const std::size_t count = choices ? choices->size() : 0;
    for (std::size_t i = count; i < kRows; ++i)
        m_clockRows[i].hide();
    if (count == 0) {
        m_betterClocks->setText(NoBetterClockText(bus));
        m_betterClocks->setToolTip(QString());
        return;
    }
    const int ahbNow = clock.ahbDivider;
    const QString clockName = toQString(usart.clockName);
    QStringList all{BetterClocksText(clockName, 0)};
    for (std::size_t i = 0; i < count; ++i) {
        const BusClockChoice& choice = (*choices)[i];
        all << ChoiceText(choice, ahbNow, bus, true);
        // Goes on rather than stops, because choices beyond the last row still have to reach the
        // tool tip.
        if (i >= kRows)
            continue;
        m_choices[i] = choice;
        m_clockRows[i].show(ChoiceText(choice, ahbNow, bus, false),
                            ChoiceAppliesText(choice, ahbNow, bus, clockName));
    }
    // With kRows + 2 choices the heading says that 2 more are in the tool tip; the tool tip itself
    // opens with the plain heading, as it lists them all.
    m_betterClocks->setText(BetterClocksText(clockName, static_cast<int>(count) - kRows));
    m_betterClocks->setToolTip(all.join(QLatin1Char('\n')));
}

// Overwrites whatever the box shows and ends with blank headings and hidden rows, as after
// construction. The stored rates and choices are not touched.
void BaudRateAdviceBox::reserveRoomOn(DiagramCanvas* canvas) {
    // The longest of each: every row shown, the AHB divider named on every
    // bus clock, the slowest clock the dividers give.
    for (Row& row : m_rateRows)
        row.show(RateText(4'500'000), QString());
    // This sample is written out by hand in the layout of ChoiceText, so a change to that format
    // has to be repeated here.
    for (Row& row : m_clockRows)
        row.show(QStringLiteral("0,0088 МГц (AHB ÷512, APB2 ÷16): -0,0533 %"), QString());
    const QStringList exactTexts{ExactRatesText(false, false), ExactRatesText(true, true)};
    const QStringList clockTexts{NoBetterClockText(QStringLiteral("APB2")),
                                 BetterClocksText(QStringLiteral("PCLK2"), 99)};
    // Both columns share one box, so all four pairs of headings are fitted while every row is
    // visible: some texts take two lines, others are one long line.
    for (const QString& exact : exactTexts)
        for (const QString& clocks : clockTexts) {
            m_exactRates->setText(exact);
            m_betterClocks->setText(clocks);
            canvas->fitToText();
        }
    m_exactRates->clear();
    m_betterClocks->clear();
    for (Row& row : m_rateRows)
        row.hide();
    for (Row& row : m_clockRows)
        row.hide();
}
