#include "state/LiveWatch.h"

#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <utility>

#include "reports/WatchChanges.h"
#include "state/AssertionsModel.h"

namespace lullwick {

LiveWatch::LiveWatch(AssertionsModel* model, Factory makeWatch, QObject* parent)
    : QObject(parent), m_model(model), m_makeWatch(std::move(makeWatch)) {
    connect(m_model, &AssertionsModel::snapshotChanged, this, &LiveWatch::update);
    // A sign that came during a reading is read once that reading is over.
    connect(m_model, &AssertionsModel::isFetchingChanged, this, [this] {
        if (m_model->isFetching()) return;
        if (std::exchange(m_pending, false)) return onSign();
        readAgainIfMissed();
    });
    m_reread.setSingleShot(true);
    connect(&m_reread, &QTimer::timeout, this, &LiveWatch::onSign);
}

LiveWatch::~LiveWatch() { stop(); }

void LiveWatch::setWindowShown(bool shown) {
    if (shown == m_windowShown) return;
    m_windowShown = shown;
    update();
}

void LiveWatch::update() {
    // A saved reading stays until Refresh; the first live reading starts the watch.
    const bool wanted = m_windowShown && m_model->hasSnapshot() && !m_model->savedListingName();
    if (wanted && !watching()) {
        start();
    } else if (!wanted && watching()) {
        stop();
    }
}

void LiveWatch::start() {
    m_watch = m_makeWatch();
    if (!m_watch) return;
    ChangeWatch* watch = m_watch.get();
    QPointer<LiveWatch> self(this);
    m_thread = std::thread([watch, self] {
        // What changed while nobody watched is read at once, after the watch follows the
        // sources: a change made while it is read is then signed too.
        watch->subscribe();
        QMetaObject::invokeMethod(self.data(), [self] {
            if (self) self->onSign();
        }, Qt::QueuedConnection);
        std::vector<std::string> unwatched;
        for (;;) {
            const ChangeWatch::Outcome outcome = watch->waitForChange(std::chrono::minutes(10));
            if (outcome == ChangeWatch::Outcome::interrupted) return;
            if (std::vector<std::string> now = watch->unwatched(); now != unwatched) {
                unwatched = std::move(now);
                QStringList names;
                for (const std::string& name : unwatched) names << QString::fromStdString(name);
                QMetaObject::invokeMethod(self.data(), [self, names] {
                    if (self) self->setUnwatched(names);
                }, Qt::QueuedConnection);
            }
            if (outcome == ChangeWatch::Outcome::changed) {
                QMetaObject::invokeMethod(self.data(), [self] {
                    if (self) self->onSign();
                }, Qt::QueuedConnection);
            }
        }
    });
    emit watchingChanged();
}

void LiveWatch::stop() {
    if (!m_watch) return;
    m_watch->interrupt();
    if (m_thread.joinable()) m_thread.join();
    m_watch.reset();
    m_pending = false;
    m_reread.stop();
    m_missed = 0;
    setUnwatched({});
    emit watchingChanged();
}

void LiveWatch::onSign() {
    if (!watching()) return;
    if (m_model->isFetching()) {
        m_pending = true;
        return;
    }
    ++m_refreshesAsked;
    m_model->startRefresh();
}

void LiveWatch::readAgainIfMissed() {
    if (!watching()) return;
    // A reading that missed a source is read again unasked, on a back-off, so that the
    // source is shown again soon after it answers.
    if (!m_model->snapshot() || m_model->snapshot()->unseen.empty()) {
        m_missed = 0;
        m_reread.stop();
        return;
    }
    m_reread.start(watchchanges::rereadDelay(++m_missed));
}

void LiveWatch::setUnwatched(QStringList unwatched) {
    if (unwatched == m_unwatched) return;
    m_unwatched = std::move(unwatched);
    emit unwatchedChanged();
}

}  // namespace lullwick
