#include "ui/HistoryModel.h"

#include <QFuture>

#include <utility>

#include "base/ShownText.h"
#include "reports/HistoryReport.h"
#include "ui/HistoryTexts.h"
#include "ui/ScreenValues.h"

namespace lullwick::ui {

HistoryModel::HistoryModel(std::shared_ptr<HistorySource> source, HistoryQuery query, Clock clock, LocaleSettings locale,
                           QObject* parent)
    : QObject(parent),
      m_source(std::move(source)),
      m_query(std::move(query)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      m_locale(std::move(locale)) {}

QString HistoryModel::title() const { return m_story ? toQString(m_story->words->title) : QString(); }

QString HistoryModel::spanLine() const {
    return m_story ? QString::fromStdString(historyreport::spanLine(*m_story, m_locale)) : QString();
}

QList<QString> HistoryModel::notes() const {
    QStringList out;
    if (!m_story) return out;
    for (const std::string& note : historyreport::notes(*m_story)) out.append(QString::fromStdString(note));
    return out;
}

QString HistoryModel::readingText() const { return toQString(historytexts::kReading); }
QString HistoryModel::readAgainLabel() const { return toQString(historytexts::kReadAgain); }
QString HistoryModel::readAgainHelp() const { return toQString(historytexts::kReadAgainHelp); }

QString HistoryModel::text() const {
    if (!m_story) return m_error;
    return QString::fromStdString(historyreport::text(*m_story, m_locale));
}

void HistoryModel::load() {
    if (m_started) return;
    readAgain();
}

void HistoryModel::readAgain() {
    if (m_reading) return;
    m_started = true;
    m_reading = true;
    emit changed();
    HistoryQuery query = m_query;
    query.now = m_clock();
    std::shared_ptr<HistorySource> source = m_source;
    // The record is read and the story told away from the window; only the values for
    // the screen are made here, on its thread.
    m_executor
        .run([source, query]() -> std::variant<HistoryStory, std::string> {
            auto read = source->read(query);
            if (!read) return read.error().message;
            return tellHistory(read.value());
        })
        .then(this, [this](std::variant<HistoryStory, std::string> outcome) {
            m_reading = false;
            if (auto* message = std::get_if<std::string>(&outcome)) {
                m_error = QString::fromStdString(text::shownLines(*message, text::kShownLineBytes));
                m_story.reset();
                m_hosts.clear();
            } else {
                m_error.clear();
                m_story = std::move(std::get<HistoryStory>(outcome));
                m_hosts.clear();
                for (std::size_t i = 0; i < m_story->hosts.size(); ++i) m_hosts.append(historyHostValue(*m_story, i, m_locale));
            }
            emit changed();
        });
}

}  // namespace lullwick::ui
