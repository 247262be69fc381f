// The window as assistive technology sees it: the QAccessible tree of the real window,
// offscreen, over scripted readings. Each control is found by its role and name, its
// description and state are read, and its actions are done through the interface, as a
// screen reader would, not through the QML items.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../AccessibleWalk.h"
#include "../TestApp.h"
#include "ui/ContentController.h"
#include "ui/Window.h"
#include "ui/preview/Render.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace {

using lullwick::uitest::waitUntil;
using lullwick::uitest::walk;


QAccessibleInterface* find(QAccessibleInterface* root, QAccessible::Role role,
                           const std::function<bool(const QString&)>& name) {
    for (QAccessibleInterface* node : walk(root)) {
        if (node->role() == role && !node->state().invisible && name(node->text(QAccessible::Name))) return node;
    }
    return nullptr;
}

bool press(QAccessibleInterface* node) {
    QAccessibleActionInterface* actions = node ? node->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

class AccessibleTree : public ::testing::Test {
protected:
    void SetUp() override {
        window = lullwick::ui::loadMainWindow(engine, scenario.controller(), nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] {
            return scenario.controller()->model()->hasSnapshot() && !scenario.controller()->model()->isFetching();
        }));
        lullwick::preview::settle(200);
        root = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(root, nullptr);
    }

    lullwick::preview::Scenario scenario{lullwick::preview::Scenario::Options{}};
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    QAccessibleInterface* root = nullptr;
};

// A header's name is its title and count; whether it is open is its state, not words.
TEST_F(AccessibleTree, SectionHeadersAreButtonsThatSayTheirStateAndToggle) {
    QAccessibleInterface* idle =
        find(root, QAccessible::Button, [](const QString& name) { return name == u"Idle system sleep, 4 blockers"; });
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->state().focusable);
    EXPECT_TRUE(idle->state().expandable);
    EXPECT_TRUE(idle->state().expanded);
    EXPECT_FALSE(idle->state().collapsed);
    ASSERT_TRUE(press(idle));
    lullwick::preview::settle(100);
    EXPECT_FALSE(idle->state().expanded);
    EXPECT_TRUE(idle->state().collapsed);
    EXPECT_EQ(idle->text(QAccessible::Name), u"Idle system sleep, 4 blockers");
    // A kind nothing blocks says so, as its symbol shows.
    EXPECT_NE(find(root, QAccessible::Button, [](const QString& name) { return name == u"All system sleep, not blocked"; }),
              nullptr);
}

TEST_F(AccessibleTree, ButtonsSayWhatTheyDoForWhomAndPress) {
    const QString monitor = scenario.controller()->texts().openSystemMonitor;
    QAccessibleInterface* row = find(root, QAccessible::Button, [&](const QString& name) {
        return name == monitor + QStringLiteral(" for caffeinate");
    });
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Description),
              scenario.controller()->texts().openSystemMonitorRowHelp);

    // Refresh pressed through the interface reads again.
    const int readings = scenario.assertionReadings();
    ASSERT_TRUE(press(find(root, QAccessible::Button, [](const QString& name) { return name == u"Refresh"; })));
    EXPECT_TRUE(waitUntil([&] { return scenario.assertionReadings() == readings + 1; }));

    // The Details tab, pressed, is the selected one.
    QAccessibleInterface* details = find(root, QAccessible::PageTab, [](const QString& name) { return name == u"Details"; });
    ASSERT_TRUE(press(details));
    EXPECT_TRUE(waitUntil([&] { return scenario.controller()->selectedTab() == 2; }));
}

// Each row and each section header of the Summary, as the reader walks the tree.
std::vector<QAccessibleInterface*> summaryRows(QAccessibleInterface* root) {
    std::vector<QAccessibleInterface*> rows;
    for (QAccessibleInterface* node : walk(root)) {
        const QString name = node->text(QAccessible::Name);
        if (node->role() == QAccessible::Button && !node->state().invisible &&
            (name.contains(u" for ") || node->state().expandable)) {
            rows.push_back(node);
        }
    }
    return rows;
}

void expectScreenOrder(const std::vector<QAccessibleInterface*>& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i]->rect().top(), rows[i - 1]->rect().top())
            << rows[i]->text(QAccessible::Name).toStdString() << " is read after "
            << rows[i - 1]->text(QAccessible::Name).toStdString();
    }
}

// While a screen reader reads, it gets every row of the Summary, those out of view too,
// in the order shown, also once a section has been closed and opened again.
TEST_F(AccessibleTree, TheReaderGetsEveryRowInScreenOrder) {
    window->resize(760, 320);
    lullwick::preview::settle(200);
    // The reader starts once the window is up, as Orca does when it is turned on.
    QAccessible::setActive(true);
    lullwick::preview::settle(300);
    std::vector<QAccessibleInterface*> rows = summaryRows(root);
    ASSERT_GE(rows.size(), 6u);
    const std::size_t all = rows.size();
    int outOfView = 0;
    for (QAccessibleInterface* row : rows) {
        if (row->rect().top() > window->geometry().bottom()) ++outOfView;
    }
    EXPECT_GT(outOfView, 0) << "every row fits the window; the test shows nothing";
    expectScreenOrder(rows);

    ASSERT_TRUE(press(rows.front()));
    lullwick::preview::settle(200);
    ASSERT_TRUE(press(summaryRows(root).front()));
    lullwick::preview::settle(300);
    rows = summaryRows(root);
    EXPECT_EQ(rows.size(), all);
    expectScreenOrder(rows);
    QAccessible::setActive(false);
}

// The Details tab is one read-only text a reader can read through and select in: both
// listings under their headings, in order, a line at a time, each line with its meaning.
TEST_F(AccessibleTree, TheDetailsAreOneSelectableReadOnlyText) {
    ASSERT_TRUE(press(find(root, QAccessible::PageTab, [](const QString& name) { return name == u"Details"; })));
    QAccessibleInterface* details = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        details = find(root, QAccessible::EditableText, [](const QString& name) { return name == u"Details"; });
        return details != nullptr;
    }));
    EXPECT_TRUE(details->state().readOnly);
    EXPECT_TRUE(details->state().focusable);
    EXPECT_TRUE(details->state().multiLine);
    QAccessibleTextInterface* text = details->textInterface();
    ASSERT_NE(text, nullptr);
    const QString all = text->text(0, text->characterCount());
    const qsizetype assertions = all.indexOf(u"pmset -g assertions, heading\n");
    const qsizetype owners = all.indexOf(u"Listed by owning process:, heading\n");
    const qsizetype settings = all.indexOf(u"pmset -g, heading\n", owners);
    EXPECT_EQ(assertions, 0) << all.left(80).toStdString();
    EXPECT_GT(owners, assertions);
    EXPECT_GT(settings, owners);
    // Line by line, as Down reads it: a line names what its colour shows.
    const qsizetype caffeinate = all.indexOf(u"pid 98217(caffeinate)");
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(static_cast<int>(caffeinate), QAccessible::LineBoundary, &start, &end),
              u"   pid 98217(caffeinate): [0x00045477000194b3] 00:04:03 PreventUserIdleSystemSleep named: "
              u"\"caffeinate command-line tool\", names a type that can keep the Mac awake\n");
    // A run a line: Orca reads no line whose runs are empty.
    int runStart = -1;
    int runEnd = -1;
    text->attributes(static_cast<int>(caffeinate), &runStart, &runEnd);
    EXPECT_EQ(runStart, start);
    EXPECT_EQ(runEnd, end);

    // The caret and the selection are the shown text's, line for line.
    QObject* item = details->object();
    ASSERT_NE(item, nullptr);
    text->setCursorPosition(static_cast<int>(caffeinate));
    EXPECT_EQ(text->cursorPosition(), caffeinate);
    text->setSelection(0, 0, static_cast<int>(owners));
    EXPECT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, owners);
    const QString selected = item->property("selectedText").toString();
    EXPECT_TRUE(selected.startsWith(u"pmset -g assertions")) << selected.left(40).toStdString();
    EXPECT_TRUE(selected.contains(u"NetworkClientActive"));
    EXPECT_FALSE(selected.contains(u"Listed by owning process:"));
}

// The Summary's rows are a list per section, named by it, in the order shown; a row's
// controls are its own. Every node of the tree is its parent's child, as a reader that
// goes up and down the tree finds it, the app's own interfaces among them.
TEST_F(AccessibleTree, RowsAreListsOfTheirSectionAndTheTreeHoldsTogether) {
    QAccessible::setActive(true);
    lullwick::preview::settle(300);
    QAccessibleInterface* idle = find(root, QAccessible::List, [](const QString& name) { return name == u"Idle system sleep"; });
    ASSERT_NE(idle, nullptr);
    ASSERT_EQ(idle->childCount(), 4);
    int lastTop = -1;
    for (int i = 0; i < idle->childCount(); ++i) {
        QAccessibleInterface* row = idle->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(idle->indexOfChild(row), i);
        EXPECT_GT(row->rect().top(), lastTop);
        lastTop = row->rect().top();
        EXPECT_EQ(QAccessible::uniqueId(row->parent()), QAccessible::uniqueId(idle));
        ASSERT_GE(row->childCount(), 1);
        EXPECT_TRUE(row->child(row->childCount() - 1)->text(QAccessible::Name).contains(u" for "));
    }
    EXPECT_TRUE(idle->child(0)->text(QAccessible::Name).startsWith(u"Spotify is playing or holding a session. Held 1h 12m."));

    int nodes = 0;
    std::function<void(QAccessibleInterface*)> check = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child) continue;
            ++nodes;
            EXPECT_EQ(node->indexOfChild(child), i) << child->text(QAccessible::Name).toStdString();
            ASSERT_NE(child->parent(), nullptr) << child->text(QAccessible::Name).toStdString();
            EXPECT_EQ(QAccessible::uniqueId(child->parent()), QAccessible::uniqueId(node))
                << child->text(QAccessible::Name).toStdString() << " is the child of "
                << node->text(QAccessible::Name).toStdString() << " but names "
                << child->parent()->text(QAccessible::Name).toStdString() << " as its parent";
            check(child);
        }
    };
    check(root);
    EXPECT_GT(nodes, 50);
    QAccessible::setActive(false);
}

// A control a reader can land on always says what it is; no name is markup.
TEST_F(AccessibleTree, EveryControlHasANameAndNoneIsMarkup) {
    int controls = 0;
    for (QAccessibleInterface* node : walk(root)) {
        const QString name = node->text(QAccessible::Name);
        EXPECT_FALSE(name.contains(u"<span")) << name.toStdString();
        const QAccessible::Role role = node->role();
        if (node->state().invisible ||
            (role != QAccessible::Button && role != QAccessible::PageTab && role != QAccessible::Link &&
             role != QAccessible::CheckBox)) {
            continue;
        }
        ++controls;
        EXPECT_FALSE(name.trimmed().isEmpty()) << "a control of role " << int(role) << " has no name";
    }
    EXPECT_GT(controls, 10);
}

}  // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);
    QGuiApplication::setPalette(lullwick::preview::lightPalette());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
