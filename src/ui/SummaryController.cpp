#include "ui/SummaryController.h"

#include <set>
#include <utility>

namespace lullwick::ui {

SummaryController::SummaryController(const AssertionsModel* model, QObject* parent)
    : QObject(parent), m_model(model), m_list(new SummaryListModel(this)) {
    for (const char* key : {"idleSystem", "system", "display", "others"}) rows(key);
}

BlockerRowsModel* SummaryController::rows(const std::string& key) {
    BlockerRowsModel*& rows = m_rows[key];
    if (!rows) {
        rows = new BlockerRowsModel(this);
        rows->setObjectName(QString::fromStdString(key));
    }
    return rows;
}

ResolvedNames SummaryController::namesToShow() const {
    ResolvedNames names = m_model->resolvedNames();
    if (m_model->isFetching()) names.merge(ResolvedNames(*m_shownNames));
    return names;
}

void SummaryController::updateNames() {
    auto names = std::make_shared<const ResolvedNames>(namesToShow());
    std::set<Pid> changed;
    for (const auto& [pid, name] : *names) {
        const auto it = m_shownNames->find(pid);
        if (it == m_shownNames->end() || it->second != name) changed.insert(pid);
    }
    for (const auto& entry : *m_shownNames) {
        if (!names->count(entry.first)) changed.insert(entry.first);
    }
    if (changed.empty()) return;
    m_shownNames = names;
    for (const auto& entry : m_rows) entry.second->setNames(names, changed);
}

bool SummaryController::show(const Reading& reading, bool markNew) {
    ResolvedNames names = namesToShow();
    if (names != *m_shownNames) m_shownNames = std::make_shared<const ResolvedNames>(std::move(names));
    SummaryScreen screen = summaryLayout(reading.get(), m_model->lastError(), m_model->showNonBlockedFirst());
    for (SleepSection& section : screen.sections) {
        rows(section.key)->setRows(reading, std::move(section.entries), m_shownNames, markNew);
    }
    if (screen.others) {
        rows("others")->setRows(reading, std::move(screen.others->entries), m_shownNames, markNew);
    } else {
        rows("others")->setRows(reading, {}, m_shownNames);
    }
    SummaryValue value = toValue(screen, m_rows);
    if (value == m_value) return false;
    m_value = std::move(value);
    m_list->setScreen(m_value);
    return true;
}

}  // namespace lullwick::ui
