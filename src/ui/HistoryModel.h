#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "base/DateFormat.h"
#include "model/HistoryStory.h"
#include "state/SerialExecutor.h"
#include "ui/HistoryValues.h"

namespace lullwick::ui {

// The History tab's state: reads the history on a thread of its own when the tab is
// first shown or read again, so the window never waits for the record, and hands the
// tab the story's values and Copy its text.
class HistoryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's controller makes the history.")

    Q_PROPERTY(bool reading READ reading NOTIFY changed)
    Q_PROPERTY(bool hasStory READ hasStory NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString spanLine READ spanLine NOTIFY changed)
    Q_PROPERTY(QList<lullwick::ui::HistoryHostValue> hosts READ hosts NOTIFY changed)
    Q_PROPERTY(QList<QString> notes READ notes NOTIFY changed)
    Q_PROPERTY(QList<lullwick::ui::HistoryLegendValue> legend READ legend CONSTANT)
    Q_PROPERTY(QString readingText READ readingText CONSTANT)
    Q_PROPERTY(QString readAgainLabel READ readAgainLabel CONSTANT)
    Q_PROPERTY(QString readAgainHelp READ readAgainHelp CONSTANT)

public:
    using Clock = std::function<Timestamp()>;
    // `query` says where to read (a file, a folder, or the system's record); its span is
    // always the default, up to the clock's now.
    HistoryModel(std::shared_ptr<HistorySource> source, HistoryQuery query = {}, Clock clock = {},
                 LocaleSettings locale = {}, QObject* parent = nullptr);

    bool reading() const { return m_reading; }
    bool hasStory() const { return m_story.has_value(); }
    QString error() const { return m_error; }
    QString title() const;
    QString spanLine() const;
    QList<HistoryHostValue> hosts() const { return m_hosts; }
    QList<QString> notes() const;
    QList<HistoryLegendValue> legend() const { return historyLegend(); }
    QString readingText() const;
    QString readAgainLabel() const;
    QString readAgainHelp() const;

    // What Copy puts on the pasteboard: the story as `lullwick-report history` prints it.
    QString text() const;

    // The first reading, when the tab is first shown; later calls do nothing.
    Q_INVOKABLE void load();
    Q_INVOKABLE void readAgain();

signals:
    void changed();

private:
    std::shared_ptr<HistorySource> m_source;
    HistoryQuery m_query;
    Clock m_clock;
    LocaleSettings m_locale;
    bool m_reading = false;
    bool m_started = false;
    QString m_error;
    std::optional<HistoryStory> m_story;
    QList<HistoryHostValue> m_hosts;
    SerialExecutor m_executor;
};

}  // namespace lullwick::ui
