#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "base/DateFormat.h"
#include "model/HistoryStory.h"

// What the History tab shows, decided here from the story: the timeline's stretches,
// moments and hour marks as fractions of its width, their colours by theme name and
// what a screen reader says of them, and the story's lines. The tab only lays them out.
namespace lullwick::ui {

// One stretch of the timeline: from `start` to `start + width`, fractions of the span.
struct HistoryBarValue {
    Q_GADGET
    QML_VALUE_TYPE(historyBarValue)
    Q_PROPERTY(double start MEMBER start)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(QString state MEMBER state)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(double strength MEMBER strength)
    Q_PROPERTY(QString label MEMBER label)
public:
    double start = 0;
    double width = 0;
    QString state;     // "awake", "asleep", "heldAwake", "off"
    QString color;     // the theme's name
    double strength = 1;  // how much of the colour fills the bar
    QString label;     // "Asleep, Wed 11:05 PM – Thu 7:02 AM"
    bool operator==(const HistoryBarValue&) const = default;
};

// A moment on the timeline: the lid, a wake, a refusal, a failure, a shutdown, a start.
struct HistoryMarkValue {
    Q_GADGET
    QML_VALUE_TYPE(historyMarkValue)
    Q_PROPERTY(double at MEMBER at)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(bool above MEMBER above)
    Q_PROPERTY(QString label MEMBER label)
public:
    double at = 0;
    QString kind;
    QString color;
    bool above = false;  // drawn above the bar (the lid) or below it (the rest)
    QString label;
    bool operator==(const HistoryMarkValue&) const = default;
};

struct HistoryTickValue {
    Q_GADGET
    QML_VALUE_TYPE(historyTickValue)
    Q_PROPERTY(double at MEMBER at)
    Q_PROPERTY(QString label MEMBER label)
public:
    double at = 0;
    QString label;
    bool operator==(const HistoryTickValue&) const = default;
};

struct HistoryLegendValue {
    Q_GADGET
    QML_VALUE_TYPE(historyLegendValue)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(double strength MEMBER strength)
public:
    QString label;
    QString color;
    double strength = 1;
    bool operator==(const HistoryLegendValue&) const = default;
};

// One line of the story, with its evidence.
struct HistoryRowValue {
    Q_GADGET
    QML_VALUE_TYPE(historyRowValue)
    Q_PROPERTY(QString when MEMBER when)
    Q_PROPERTY(QString sentence MEMBER sentence)
    Q_PROPERTY(QString evidence MEMBER evidence)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)
    Q_PROPERTY(QString accessibleDescription MEMBER accessibleDescription)
public:
    QString when;
    QString sentence;
    QString evidence;  // the record's lines, one a line
    QString color;     // of the dot before the line
    QString accessibleName;         // "when: sentence"
    QString accessibleDescription;  // the record's lines after their label, if any
    bool operator==(const HistoryRowValue&) const = default;
};

struct HistoryHostValue {
    Q_GADGET
    QML_VALUE_TYPE(historyHostValue)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(QString headlineColor MEMBER headlineColor)
    Q_PROPERTY(QList<lullwick::ui::HistoryBarValue> bars MEMBER bars)
    Q_PROPERTY(QList<lullwick::ui::HistoryMarkValue> marks MEMBER marks)
    Q_PROPERTY(QList<lullwick::ui::HistoryTickValue> ticks MEMBER ticks)
    Q_PROPERTY(QString timelineName MEMBER timelineName)
    Q_PROPERTY(QString timelineDescription MEMBER timelineDescription)
    Q_PROPERTY(QList<lullwick::ui::HistoryRowValue> rows MEMBER rows)
    Q_PROPERTY(QString rowsName MEMBER rowsName)
    Q_PROPERTY(QStringList unknowns MEMBER unknowns)
public:
    QString heading;
    QString headline;
    QString headlineColor;
    QList<HistoryBarValue> bars;
    QList<HistoryMarkValue> marks;
    QList<HistoryTickValue> ticks;
    QString timelineName;
    QString timelineDescription;  // the timeline in words, stretch by stretch
    QList<HistoryRowValue> rows;
    QString rowsName;  // what a reader calls the list of the lines
    QStringList unknowns;
    bool operator==(const HistoryHostValue&) const = default;
};

// The timeline and lines of one machine's story over the story's span.
HistoryHostValue historyHostValue(const HistoryStory& story, std::size_t host, const LocaleSettings& zone = {});
// The states the timeline draws, in words and colours, for its legend.
QList<HistoryLegendValue> historyLegend();

}  // namespace lullwick::ui
