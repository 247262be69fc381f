#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "ui/DetailsModel.h"

class QAccessibleInterface;
class QTextDocument;

namespace lullwick::ui {

// Where each line of a Details document starts, as the text engine holds it: a table's
// row is one line, a paragraph's lines are its line breaks apart, and a block without
// text (the one the engine keeps after a table) is none. Line for line the document's
// spoken lines (detailsDocument).
std::vector<int> documentLineStarts(QTextDocument* document);

// The Details text as a screen reader reads it, attached to the view's read-only text:
// `DetailsText.model: controller.details`. Qt Quick 6.4 hands a reader the text's runs as
// empty, and Orca then speaks nothing on Down; its tables come as cells with frame marks.
// A reader gets the model's spoken lines instead, one a line, each with its meaning, and
// the caret and selection are carried between the two texts line for line.
class DetailsText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to the Details text.")
    QML_ATTACHED(lullwick::ui::DetailsText)
    Q_PROPERTY(lullwick::ui::DetailsModel* model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit DetailsText(QQuickItem* text);
    ~DetailsText() override;
    static DetailsText* qmlAttachedProperties(QObject* object);
    // The one attached to `object`, if any.
    static DetailsText* of(QObject* object);
    // The accessible interface of a text with one attached, or null.
    static QAccessibleInterface* accessibleFor(QObject* object);

    DetailsModel* model() const { return m_model; }
    void setModel(DetailsModel* model);
    QQuickItem* text() const { return m_text; }

    // The reader's text: the spoken lines, each ended by a line feed but the last.
    const QString& spoken();
    // The spoken line at a reader's offset, and where each starts and ends (without its
    // line feed).
    int lineAt(int offset);
    int lineStart(int line);
    int lineEnd(int line);
    // A position in the shown text as the reader's offset and back: the same column of
    // the same line, where the line's words are.
    int toSpoken(int position);
    int toShown(int offset);

signals:
    void modelChanged();

private slots:
    void forget();

private:
    // The spoken text and where each line starts in it and in the shown document, made
    // when first asked after the text changed.
    void update();

    QPointer<QQuickItem> m_text;
    QPointer<DetailsModel> m_model;
    bool m_current = false;
    QString m_spoken;
    std::vector<int> m_spokenStarts;
    std::vector<int> m_shownStarts;
};

}  // namespace lullwick::ui
