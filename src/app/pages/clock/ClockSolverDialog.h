#pragma once

#include "clock/ClockLimits.h"
#include "clock/ClockSolver.h"

#include <QDialog>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "Подобрать тактирование": the wanted clocks in, the best settings of the
// clock tree out, searched anew at every change of the goal. Applying one
// hands it to the clock page, which sets its diagram as the user would.
class ClockSolverDialog : public QDialog {
    Q_OBJECT

public:
    explicit ClockSolverDialog(QWidget* parent = nullptr);

    // Starts from the page's device line and HSE crystal; the wanted clocks
    // stay as the user left them.
    void startFrom(bool deviceIsF103, int hseMHz);

    vornesk::clock::ClockGoal goal() const;
    const std::vector<vornesk::clock::ClockSolution>& solutions() const { return m_solutions; }

signals:
    // The user applies this solution (the dialog closes).
    void applyRequested(const vornesk::clock::ClockSolution& solution);

private:
    QWidget* buildGoal();
    // The frequency boxes of the goal, each with its clock.
    std::vector<std::pair<QDoubleSpinBox*, vornesk::clock::ClockSignal>> wantedClocks() const;
    void buildTable();
    void deviceChanged();
    void solve();
    void showSolutions();
    void apply();

    QComboBox* m_device = nullptr;
    QRadioButton* m_fromHse = nullptr;
    QComboBox* m_hse = nullptr;
    QRadioButton* m_fromHsi = nullptr;
    QDoubleSpinBox* m_sysclk = nullptr;
    QCheckBox* m_usb = nullptr;
    QCheckBox* m_pclk1On = nullptr;
    QDoubleSpinBox* m_pclk1 = nullptr;
    QCheckBox* m_pclk2On = nullptr;
    QDoubleSpinBox* m_pclk2 = nullptr;
    QCheckBox* m_adcOn = nullptr;
    QDoubleSpinBox* m_adcMax = nullptr;
    QLabel* m_why = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_apply = nullptr;
    std::vector<vornesk::clock::ClockSolution> m_solutions;
    bool m_started = false;
};
