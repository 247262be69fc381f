#include "ui/DetailsText.h"

#include <QAccessible>
#include <QHash>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

#include "ui/Accessibility.h"

namespace lullwick::ui {

namespace {

QHash<QObject*, DetailsText*>& attachedTexts() {
    static QHash<QObject*, DetailsText*> texts;
    return texts;
}

}  // namespace

std::vector<int> documentLineStarts(QTextDocument* document) {
    std::vector<int> starts;
    const QTextTable* table = nullptr;
    int row = -1;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (QTextTable* inTable = QTextCursor(block).currentTable()) {
            const int cellRow = inTable->cellAt(block.position()).row();
            if (inTable != table || cellRow != row) starts.push_back(block.position());
            table = inTable;
            row = cellRow;
            continue;
        }
        table = nullptr;
        const QString text = block.text();
        if (text.isEmpty()) continue;
        starts.push_back(block.position());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QChar::LineSeparator) starts.push_back(block.position() + static_cast<int>(i) + 1);
        }
    }
    return starts;
}

namespace {

class DetailsTextAccessible final : public ItemTextAccessible {
public:
    explicit DetailsTextAccessible(DetailsText* details) : ItemTextAccessible(details->text()), m_details(details) {}

    QAccessible::State state() const override {
        QAccessible::State state = ItemAccessible::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // ---- The text, as spoken lines
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (type != QAccessible::LineBoundary || !m_details) {
            return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
        }
        return line(m_details->lineAt(offset), start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (type != QAccessible::LineBoundary || !m_details) {
            return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
        }
        return line(m_details->lineAt(offset) - 1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (type != QAccessible::LineBoundary || !m_details) {
            return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
        }
        return line(m_details->lineAt(offset) + 1, start, end);
    }
    // One run a line, without attributes of its own: Orca reads a line run by run.
    QString attributes(int offset, int* start, int* end) const override {
        const int line = m_details ? m_details->lineAt(offset) : 0;
        *start = m_details ? m_details->lineStart(line) : 0;
        *end = m_details ? m_details->lineEnd(line) + 1 : 0;
        *end = std::min(*end, characterCount());
        return {};
    }

private:
    QString whole() const override { return m_details ? m_details->spoken() : QString(); }
    // The caret and the selection, carried over from the shown text line for line.
    int toReader(int position) const override { return m_details ? m_details->toSpoken(position) : 0; }
    int toShown(int offset) const override { return m_details ? m_details->toShown(offset) : 0; }
    // A line with its line feed, as a reader takes a line; empty past either end.
    QString line(int index, int* start, int* end) const {
        const int count = characterCount();
        if (index < 0 || m_details->lineStart(index) > count || (index > 0 && m_details->lineStart(index) == count)) {
            *start = *end = index < 0 ? 0 : count;
            return {};
        }
        *start = m_details->lineStart(index);
        *end = std::min(m_details->lineEnd(index) + 1, count);
        return text(*start, *end);
    }

    QPointer<DetailsText> m_details;
};

}  // namespace

DetailsText::DetailsText(QQuickItem* text) : QObject(text), m_text(text) {
    attachedTexts().insert(text, this);
    dropQtInterface(text);
    // The shown text is set from the model's document, after it: either change makes
    // the reader's text again.
    connect(text, SIGNAL(textChanged()), this, SLOT(forget()));
}

DetailsText::~DetailsText() { attachedTexts().remove(parent()); }

DetailsText* DetailsText::qmlAttachedProperties(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    return item ? new DetailsText(item) : nullptr;
}

DetailsText* DetailsText::of(QObject* object) { return attachedTexts().value(object, nullptr); }

QAccessibleInterface* DetailsText::accessibleFor(QObject* object) {
    DetailsText* details = of(object);
    return details && details->text() ? new DetailsTextAccessible(details) : nullptr;
}

void DetailsText::setModel(DetailsModel* model) {
    if (model == m_model) return;
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) connect(m_model, &DetailsModel::documentChanged, this, &DetailsText::forget);
    forget();
    emit modelChanged();
}

void DetailsText::forget() { m_current = false; }

void DetailsText::update() {
    if (m_current) return;
    m_current = true;
    m_spoken.clear();
    m_spokenStarts.clear();
    m_shownStarts.clear();
    if (m_model) {
        const QStringList& lines = m_model->spokenLines();
        for (const QString& line : lines) {
            if (!m_spokenStarts.empty()) m_spoken += QLatin1Char('\n');
            m_spokenStarts.push_back(static_cast<int>(m_spoken.size()));
            m_spoken += line;
        }
    }
    const auto* document = m_text ? m_text->property("textDocument").value<QQuickTextDocument*>() : nullptr;
    if (document && document->textDocument()) m_shownStarts = documentLineStarts(document->textDocument());
}

const QString& DetailsText::spoken() {
    update();
    return m_spoken;
}

int DetailsText::lineAt(int offset) {
    update();
    if (m_spokenStarts.empty()) return 0;
    const auto after = std::upper_bound(m_spokenStarts.begin(), m_spokenStarts.end(), offset);
    return static_cast<int>(std::max<std::ptrdiff_t>(after - m_spokenStarts.begin() - 1, 0));
}

int DetailsText::lineStart(int line) {
    update();
    if (line < 0) return 0;
    if (static_cast<std::size_t>(line) >= m_spokenStarts.size()) return static_cast<int>(m_spoken.size());
    return m_spokenStarts[static_cast<std::size_t>(line)];
}

int DetailsText::lineEnd(int line) {
    update();
    if (line < 0) return 0;
    const auto next = static_cast<std::size_t>(line) + 1;
    return next < m_spokenStarts.size() ? m_spokenStarts[next] - 1 : static_cast<int>(m_spoken.size());
}

int DetailsText::toSpoken(int position) {
    update();
    if (m_shownStarts.empty() || m_spokenStarts.empty()) return 0;
    const auto after = std::upper_bound(m_shownStarts.begin(), m_shownStarts.end(), position);
    const std::size_t line = static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - m_shownStarts.begin() - 1, 0));
    if (line >= m_spokenStarts.size()) return static_cast<int>(m_spoken.size());
    const int column = std::max(position - m_shownStarts[line], 0);
    return std::min(m_spokenStarts[line] + column, lineEnd(static_cast<int>(line)));
}

int DetailsText::toShown(int offset) {
    update();
    if (m_shownStarts.empty()) return 0;
    const auto line = static_cast<std::size_t>(lineAt(offset));
    if (line >= m_shownStarts.size()) return m_shownStarts.back();
    const int column = std::max(offset - lineStart(static_cast<int>(line)), 0);
    // Within the shown line: short of where the next one starts.
    const int next = line + 1 < m_shownStarts.size() ? m_shownStarts[line + 1] - 1 : m_shownStarts[line] + column;
    return std::min(m_shownStarts[line] + column, std::max(next, m_shownStarts[line]));
}

}  // namespace lullwick::ui
