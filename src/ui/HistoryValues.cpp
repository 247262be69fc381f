#include "ui/HistoryValues.h"

#include <algorithm>
#include <array>

#include "reports/HistoryReport.h"
#include "ui/HistoryTexts.h"
#include "ui/ScreenValues.h"

namespace lullwick::ui {

namespace {

namespace t = historytexts;

struct StateLook {
    std::string_view key;
    std::string_view label;
    std::string_view color;
    double strength;
};

// Asleep is the strong colour a reader looks for; awake stays pale; held awake stands out.
StateLook lookOf(HistoryState state) {
    switch (state) {
        case HistoryState::awake: return {"awake", t::kAwake, "green", 0.35};
        case HistoryState::asleep: return {"asleep", t::kAsleep, "blue", 0.85};
        case HistoryState::heldAwake: return {"heldAwake", t::kHeldAwake, "orange", 0.9};
        case HistoryState::off: return {"off", t::kOff, "secondary", 0.2};
    }
    return {"awake", t::kAwake, "green", 0.35};
}

struct MarkLook {
    std::string_view key;
    std::string_view label;
    std::string_view color;
    bool above;
};

MarkLook lookOf(HistoryMarkKind kind) {
    switch (kind) {
        case HistoryMarkKind::lidClosed: return {"lidClosed", t::kLidClosed, "primary", true};
        case HistoryMarkKind::lidOpened: return {"lidOpened", t::kLidOpened, "primary", true};
        case HistoryMarkKind::wake: return {"wake", t::kWoke, "blue", false};
        case HistoryMarkKind::briefWake: return {"briefWake", t::kWokeBriefly, "blue", false};
        case HistoryMarkKind::refused: return {"refused", t::kRefused, "orange", false};
        case HistoryMarkKind::failed: return {"failed", t::kFailed, "red", false};
        case HistoryMarkKind::shutdown: return {"shutdown", t::kShutdown, "secondary", false};
        case HistoryMarkKind::boot: return {"boot", t::kStarted, "secondary", false};
    }
    return {"wake", t::kWoke, "blue", false};
}

std::string_view rowColor(HistoryFindingKind kind) {
    switch (kind) {
        case HistoryFindingKind::slept:
        case HistoryFindingKind::briefWake: return "blue";
        case HistoryFindingKind::didNotSleep:
        case HistoryFindingKind::heldLong:
        case HistoryFindingKind::delayLock: return "orange";
        case HistoryFindingKind::sleepFailed: return "red";
        case HistoryFindingKind::shutdown:
        case HistoryFindingKind::booted: return "secondary";
    }
    return "secondary";
}

std::string_view headlineColor(HistoryHeadline headline) {
    switch (headline) {
        case HistoryHeadline::didNotSleep:
        case HistoryHeadline::slowShutdown: return "orange";
        case HistoryHeadline::sleepFailed: return "red";
        case HistoryHeadline::slept:
        case HistoryHeadline::awake:
        case HistoryHeadline::nothing: return "primary";
    }
    return "primary";
}

QString q(std::string_view text) { return toQString(text); }
QString q(const std::string& text) { return QString::fromStdString(text); }

// Hour marks: whole hours of the clock, every 1, 2, 3, 6 or 12 hours, at most seven.
std::vector<Timestamp> tickTimes(Timestamp from, Timestamp to) {
    using std::chrono::hours;
    const auto span = to - from;
    hours step{1};
    for (int candidate : {1, 2, 3, 6, 12, 24}) {
        step = hours(candidate);
        if (span / step <= 6) break;
    }
    std::vector<Timestamp> ticks;
    Timestamp at = std::chrono::ceil<hours>(from);
    const auto sinceMidnight = std::chrono::duration_cast<hours>(at.time_since_epoch()) % hours(24);
    at += (step - sinceMidnight % step) % step;
    for (; at < to; at += step) ticks.push_back(at);
    return ticks;
}

}  // namespace

HistoryHostValue historyHostValue(const HistoryStory& story, std::size_t index, const LocaleSettings& zone) {
    const HostStory& host = story.hosts.at(index);
    const std::vector<historyreport::HostLines> lines = historyreport::lines(story, zone);
    const historyreport::HostLines& told = lines.at(index);
    const double span = std::max(1.0, std::chrono::duration<double>(story.to - story.from).count());
    const auto fraction = [&](Timestamp at) {
        return std::clamp(std::chrono::duration<double>(at - story.from).count() / span, 0.0, 1.0);
    };

    HistoryHostValue value;
    value.heading = q(told.heading);
    value.headline = q(told.headline);
    value.headlineColor = q(headlineColor(host.headline));
    value.timelineName = q(told.heading.empty() ? std::string(t::kTimeline) : std::string(t::kTimelineOf) + told.heading);
    QStringList said;
    for (const HistoryStretch& s : host.stretches) {
        const StateLook look = lookOf(s.state);
        HistoryBarValue bar;
        bar.start = fraction(s.from);
        bar.width = fraction(s.to) - bar.start;
        bar.state = q(look.key);
        bar.color = q(look.color);
        bar.strength = look.strength;
        bar.label = q(std::string(look.label) + ", " + formatWeekdayTime(s.from, zone) + " – " + formatWeekdayTime(s.to, zone));
        said.append(bar.label);
        value.bars.append(bar);
    }
    value.timelineDescription = said.join(QStringLiteral("; ")) + QStringLiteral(".");
    for (const HistoryMark& m : host.marks) {
        const MarkLook look = lookOf(m.kind);
        value.marks.append({fraction(m.at), q(look.key), q(look.color), look.above,
                            q(std::string(look.label) + std::string(t::kAt) + formatWeekdayTime(m.at, zone))});
    }
    for (Timestamp at : tickTimes(story.from, story.to)) value.ticks.append({fraction(at), q(formatWeekdayTime(at, zone))});
    for (std::size_t i = 0; i < told.lines.size(); ++i) {
        const historyreport::StoryLine& line = told.lines[i];
        HistoryRowValue row;
        row.when = q(line.when);
        row.sentence = q(line.sentence);
        QStringList evidence;
        for (const std::string& e : line.evidence) evidence.append(q(e));
        row.evidence = evidence.join(QLatin1Char('\n'));
        row.color = q(rowColor(line.kind));
        row.accessibleName = row.when + QStringLiteral(": ") + row.sentence;
        if (!evidence.isEmpty()) row.accessibleDescription = q(std::string(t::kEvidence) + ": ") + row.evidence;
        value.rows.append(row);
    }
    value.rowsName = q(told.heading.empty() ? std::string(t::kStory) : std::string(t::kStoryOf) + told.heading);
    for (const std::string& unknown : told.unknowns) value.unknowns.append(q(unknown));
    return value;
}

QList<HistoryLegendValue> historyLegend() {
    QList<HistoryLegendValue> legend;
    for (HistoryState state : {HistoryState::awake, HistoryState::asleep, HistoryState::heldAwake, HistoryState::off}) {
        const StateLook look = lookOf(state);
        legend.append({q(look.label), q(look.color), look.strength});
    }
    return legend;
}

}  // namespace lullwick::ui
