#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Presentation.h"

namespace lullwick::ui {

// The Details screen as one list: each section's heading, then its lines, its table's
// rows or the "(no output)" placeholder. The screen reads it entry by entry; the
// controller's detailsChanged tells of a change.
class DetailsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller makes the Details list.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // `cells`: a table row, laid out by column; its text and runs are still the line's.
    enum class Kind { heading, noOutput, line, cells };

    using QObject::QObject;

    int count() const { return static_cast<int>(m_entries.size()); }
    // One entry: kind ("heading", "noOutput", "line", "cells"), section, text and, for a
    // line, its coloured runs; for a table row, its cells and the widest cell of each
    // column in characters; an empty map outside the list.
    Q_INVOKABLE QVariantMap get(int index) const;

    // The reading's listing and the settings text; false when the sections are what is
    // shown already. Lines are coloured when read.
    // `words` name the blocks of a reading that brings none of its own, and of a missing one.
    bool setSources(std::shared_ptr<const AssertionsSnapshot> reading, std::string settings, const Words& words);

signals:
    void countChanged();

private:
    struct Entry {
        Kind kind;
        int section;
        std::string_view line;  // a line: a view into its section's text
        int tableRow = -1;      // cells: the row of its section's table
    };

    // What the sources' texts are views into.
    std::shared_ptr<const AssertionsSnapshot> m_reading;
    std::shared_ptr<const std::string> m_settings;
    std::vector<DetailsSource> m_sources;
    // Each section's column widths in characters (empty without a table).
    std::vector<QVariantList> m_columns;
    std::vector<Entry> m_entries;
};

}  // namespace lullwick::ui
