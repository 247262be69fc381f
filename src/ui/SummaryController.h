#pragma once

#include <QObject>

#include <map>
#include <memory>
#include <string>

#include "state/AssertionsModel.h"
#include "ui/ScreenModels.h"
#include "ui/ScreenValues.h"

namespace lullwick::ui {

// The Summary's part of the window: the value the screen reads, the one list it lays out
// and a row list per section, all kept for the run so a view keeps its rows across
// readings. It reads the error, the order and the names from the model.
class SummaryController : public QObject {
    Q_OBJECT

public:
    using Reading = std::shared_ptr<const AssertionsSnapshot>;

    explicit SummaryController(const AssertionsModel* model, QObject* parent = nullptr);

    // Kept between readings and changed only where a reading differs; a section's rows
    // are its row list, which changes row by row.
    const SummaryValue& value() const { return m_value; }
    SummaryListModel* list() const { return m_list; }

    // Lays the Summary out for `reading` (null: none); true when its value changed. With
    // `markNew` (a change the live watch brought), rows that came are marked new a moment.
    bool show(const Reading& reading, bool markNew);
    // Names arrived or went: the rows created for those pids take them, nothing else.
    void updateNames();

private:
    // During a reading the last names stand in until the new answers arrive, so an
    // unchanged reading changes no row.
    ResolvedNames namesToShow() const;
    BlockerRowsModel* rows(const std::string& key);

    const AssertionsModel* m_model;
    SummaryValue m_value;
    SummaryListModel* m_list;
    // Row lists by section key ("others" for the other assertions).
    std::map<std::string, BlockerRowsModel*> m_rows;
    // The names the rows show.
    std::shared_ptr<const ResolvedNames> m_shownNames = std::make_shared<const ResolvedNames>();
};

}  // namespace lullwick::ui
