#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "model/HistorySwitch.h"
#include "state/SerialExecutor.h"

namespace lullwick::ui {

// The offer to keep a history as the screen shows it.
struct HistoryValue {
    Q_GADGET
    QML_VALUE_TYPE(historyValue)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(bool on MEMBER on)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QString problem MEMBER problem)
public:
    bool shown = false;  // the platform has a history to turn on, and it is installed
    bool on = false;
    bool busy = false;  // turning it on or off, or reading whether it is on
    QString title;
    QString text;
    QString action;
    QString problem;  // why the last turn failed; empty after one that did not
    bool operator==(const HistoryValue&) const = default;
};

// Reads whether the history is kept and turns it on or off, each away from the interface
// thread; with no switch (a platform that keeps its history itself) nothing is shown.
class HistoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's controller makes the history's.")
    Q_PROPERTY(lullwick::ui::HistoryValue value READ value NOTIFY valueChanged)
public:
    explicit HistoryController(std::unique_ptr<HistorySwitch> history, QObject* parent = nullptr);

    HistoryValue value() const { return m_value; }
    // Reads the state again.
    void check();
    // Turns it off when it is on, on when it is off.
    Q_INVOKABLE void toggle();

signals:
    void valueChanged();

private:
    void show(const HistorySwitchState& state, QString problem);
    void setBusy(bool busy);

    std::shared_ptr<HistorySwitch> m_switch;
    HistoryValue m_value;
    SerialExecutor m_executor;  // last: waits for its work before the rest goes
};

}  // namespace lullwick::ui
