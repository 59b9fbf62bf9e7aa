#include "pages/usart/BaudRateAdviceBox.h"

#include "clock/ClockFields.h"
#include "project/BaudRateAdvice.h"
#include "widgets/DiagramCanvas.h"
#include "widgets/Widgets.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {

using vornesk::project::BusClockChoice;
using vornesk::project::ExactRates;

// The list under the exact rates has room for this many clocks; the tooltip
// holds them all.
constexpr int kClocksShown = 2;

QString NoBetterClockText(const QString& bus) {
    return QStringLiteral("Делители AHB и %1 не дают меньшей ошибки без превышения допустимых частот")
        .arg(bus);
}

QString MoreInTooltipText(int hidden) {
    return QStringLiteral("и ещё %1 — в подсказке").arg(hidden);
}

// The exact rates beside the asked one; an asked rate that is exact itself
// is named first, so that the others are not read as a correction.
QString ExactRatesText(const ExactRates& rates, bool askedIsExact = false) {
    QStringList found;
    for (const auto& rate : {rates.below, rates.above})
        if (rate)
            found << QString::number(*rate);
    if (askedIsExact)
        return found.isEmpty()
                   ? QStringLiteral("Выбранная скорость — без ошибки")
                   : QStringLiteral("Выбранная без ошибки; ещё %1").arg(found.join(QStringLiteral(", ")));
    if (found.isEmpty())
        return QStringLiteral("Без ошибки: ни одной скорости на этой частоте");
    return QStringLiteral("Без ошибки: %1 бод").arg(found.join(QStringLiteral(" и ")));
}

// "36MHz (AHB ÷2, APB2 ÷1): -0.0533 %": the AHB divider only where it changes.
QString ChoiceText(const BusClockChoice& choice, int ahbNow, const QString& bus, bool fullError) {
    QString setting = QStringLiteral("%1 ÷%2").arg(bus).arg(choice.apbDivider);
    if (choice.ahbDivider != ahbNow)
        setting = QStringLiteral("AHB ÷%1, ").arg(choice.ahbDivider) + setting;
    const QString error = fullError ? toQString(choice.rate.errorText)
                                    : QString::number(static_cast<double>(choice.rate.error), 'g', 3);
    return QStringLiteral("%1 (%2): %3 %").arg(toQString(choice.clockText), setting, error);
}

QLabel* MakeAdviceLabel(QWidget* parent, const char* name) {
    auto* label = named(new QLabel(parent), name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

BaudRateAdviceBox::BaudRateAdviceBox(QWidget* parent) : QGroupBox(QStringLiteral("Подбор скорости"), parent) {
    setObjectName(QStringLiteral("grpBaudAdvice"));
    m_exactRates = MakeAdviceLabel(this, "lblExactRates");
    m_exactRates->setToolTip(QStringLiteral(
        "Ближайшие скорости, для которых частота делится на USART_BRR нацело: ошибка равна 0"));
    m_betterClocks = MakeAdviceLabel(this, "lblBetterClocks");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(m_exactRates);
    layout->addWidget(m_betterClocks, 1);
}

void BaudRateAdviceBox::showAdvice(const vornesk::clock::ClockTreeSettings& clock,
                                   const vornesk::usart::UsartSettings& usart,
                                   const vornesk::usart::BaudRate& rate) {
    m_exactRates->setText(
        ExactRatesText(vornesk::project::NearestExactRates(usart.clockText, rate.baud), rate.error == 0));

    const QString bus =
        vornesk::usart::OnApb2(usart.usartNumber) ? QStringLiteral("APB2") : QStringLiteral("APB1");
    if (m_optionsUsart != usart.usartNumber || !(m_optionsTree == clock)) {
        m_options = vornesk::project::BusClockOptions(clock, usart.usartNumber);
        m_optionsTree = clock;
        m_optionsUsart = usart.usartNumber;
    }
    const auto choices =
        vornesk::project::BetterBusClocks(m_options, usart.usartNumber, usart.clockText, usart.baudText);
    if (!choices || choices->empty()) {
        m_betterClocks->setText(NoBetterClockText(bus));
        m_betterClocks->setToolTip(QString());
        return;
    }
    const int ahbNow = vornesk::clock::AhbDivider(clock.ahbIndex);
    QStringList shown{QStringLiteral("Меньше ошибка при %1:").arg(toQString(usart.clockName))};
    QStringList all = shown;
    for (const BusClockChoice& choice : *choices) {
        if (shown.size() <= kClocksShown)
            shown << ChoiceText(choice, ahbNow, bus, false);
        all << ChoiceText(choice, ahbNow, bus, true);
    }
    const auto hidden = static_cast<int>(choices->size()) - kClocksShown;
    if (hidden > 0)
        shown << MoreInTooltipText(hidden);
    m_betterClocks->setText(shown.join(QLatin1Char('\n')));
    m_betterClocks->setToolTip(all.join(QLatin1Char('\n')));
}

void BaudRateAdviceBox::reserveRoomOn(DiagramCanvas* canvas) {
    // The longest of each: no exact rate, and the list with the AHB divider
    // named on every line. An exact rate's line is shorter than the first.
    m_exactRates->setText(ExactRatesText({}));
    const QString longestChoice = QStringLiteral("72MHz (AHB ÷1, APB2 ÷1): -0.0533 %");
    QStringList longestList{QStringLiteral("Меньше ошибка при PCLK2:")};
    for (int shown = 0; shown < kClocksShown; ++shown)
        longestList << longestChoice;
    longestList << MoreInTooltipText(99);
    for (const QString& text :
         {NoBetterClockText(QStringLiteral("APB2")), longestList.join(QLatin1Char('\n'))}) {
        m_betterClocks->setText(text);
        canvas->fitToText();
    }
    m_exactRates->clear();
    m_betterClocks->clear();
}
