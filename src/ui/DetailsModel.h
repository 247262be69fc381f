#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/DetailsDocument.h"
#include "ui/Presentation.h"
#include "ui/ScreenValues.h"

namespace lullwick::ui {

// What the view knows of the Details' look and hands the model: the theme's named colours
// for the current appearance, the window's font and text sizes, the width of a character
// of the listings' font and the room a table has across.
class DetailsLook {
    Q_GADGET
    QML_VALUE_TYPE(detailsLook)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor red MEMBER red)
    Q_PROPERTY(QColor orange MEMBER orange)
    Q_PROPERTY(QColor green MEMBER green)
    Q_PROPERTY(QColor blue MEMBER blue)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    Q_PROPERTY(int headlinePixels MEMBER headlinePixels)
    Q_PROPERTY(int bodyPixels MEMBER bodyPixels)
    Q_PROPERTY(qreal characterWidth MEMBER characterWidth)
    Q_PROPERTY(qreal tableWidth MEMBER tableWidth)

public:
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor accent;
    QColor red;
    QColor orange;
    QColor green;
    QColor blue;
    QString fontFamily;
    int headlinePixels = 0;
    int bodyPixels = 0;
    qreal characterWidth = 0;
    qreal tableWidth = 0;

    bool operator==(const DetailsLook&) const = default;
};

// One entry of the Details list: its kind ("heading", "noOutput", "line", "cells"), its
// section, its text and, for a line, its coloured runs; for a table row, also its cells.
struct DetailsEntryValue {
    Q_GADGET
    QML_VALUE_TYPE(detailsEntryValue)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(int section MEMBER section)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QList<lullwick::ui::TextRunValue> runs MEMBER runs)
    Q_PROPERTY(QStringList cells MEMBER cells)
public:
    QString kind;
    int section = -1;
    QString text;
    QList<TextRunValue> runs;
    QStringList cells;
    bool operator==(const DetailsEntryValue&) const = default;
};

// The Details screen: each section's heading, then its lines, its table's rows or the
// "(no output)" placeholder, as entries and as the one rich text the screen shows, made
// in the look the screen hands over. The controller's detailsChanged tells of new entries.
class DetailsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller makes the Details list.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The whole tab as rich text; empty until a look is given.
    Q_PROPERTY(QString document READ document NOTIFY documentChanged)
    Q_PROPERTY(lullwick::ui::DetailsLook look READ look WRITE setLook NOTIFY lookChanged)
    // How many lines a paragraph of the document holds (kLinesAParagraph).
    Q_PROPERTY(int linesAParagraph READ linesAParagraph WRITE setLinesAParagraph NOTIFY linesAParagraphChanged)

public:
    // `cells`: a table row, laid out by column; its text and runs are still the line's.
    enum class Kind { heading, noOutput, line, cells };

    using QObject::QObject;

    int count() const { return static_cast<int>(m_entries.size()); }
    // One entry; an empty entry (no kind, section -1) outside the list.
    Q_INVOKABLE lullwick::ui::DetailsEntryValue get(int index) const;

    // The reading's listing and the settings text; false when the sections are what is
    // shown already. Lines are coloured when read.
    // `words` name the blocks of a reading that brings none of its own, and of a missing
    // one, and give the legend.
    bool setSources(std::shared_ptr<const AssertionsSnapshot> reading, std::string settings, const Words& words);

    QString document() const { return m_document; }
    // Each line of the document as a screen reader says it, in order (detailsDocument).
    const QStringList& spokenLines() const { return m_spokenLines; }
    DetailsLook look() const { return m_look; }
    // A new look makes the text again, unless only a table's room changed and there is no table.
    void setLook(const DetailsLook& look);
    int linesAParagraph() const { return m_linesAParagraph; }
    void setLinesAParagraph(int lines);

signals:
    void countChanged();
    void documentChanged();
    void lookChanged();
    void linesAParagraphChanged();

private:
    // The text made again from the sources, the look and the words; told only when it
    // reads differently.
    void rebuild();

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
    std::vector<Entry> m_entries;
    std::string m_legend;
    DetailsLook m_look;
    bool m_hasLook = false;
    int m_linesAParagraph = kLinesAParagraph;
    QString m_document;
    QStringList m_spokenLines;
};

}  // namespace lullwick::ui
