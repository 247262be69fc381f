#include "ui/HistoryController.h"

#include <QFuture>

namespace lullwick::ui {

namespace {

struct Outcome {
    HistorySwitchState state;
    QString problem;
};

}  // namespace

HistoryController::HistoryController(std::unique_ptr<HistorySwitch> history, QObject* parent)
    : QObject(parent), m_switch(std::move(history)) {}

void HistoryController::check() {
    if (!m_switch || m_value.busy) return;
    setBusy(true);
    m_executor.run([history = m_switch] { return Outcome{history->state(), {}}; })
        .then(this, [this](const Outcome& outcome) { show(outcome.state, outcome.problem); });
}

void HistoryController::toggle() {
    if (!m_switch || m_value.busy || !m_value.shown) return;
    const bool on = !m_value.on;
    setBusy(true);
    m_executor
        .run([history = m_switch, on] {
            const std::optional<std::string> problem = history->turn(on);
            return Outcome{history->state(), problem ? QString::fromStdString(*problem) : QString()};
        })
        .then(this, [this](const Outcome& outcome) { show(outcome.state, outcome.problem); });
}

void HistoryController::show(const HistorySwitchState& state, QString problem) {
    HistoryValue value;
    value.shown = state.available;
    value.on = state.on;
    value.title = QString::fromStdString(state.title);
    value.text = QString::fromStdString(state.text);
    value.action = QString::fromStdString(state.action);
    value.problem = std::move(problem);
    if (value == m_value) return;
    m_value = value;
    emit valueChanged();
}

void HistoryController::setBusy(bool busy) {
    if (m_value.busy == busy) return;
    m_value.busy = busy;
    emit valueChanged();
}

}  // namespace lullwick::ui
