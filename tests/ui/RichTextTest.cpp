#include <gtest/gtest.h>

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <string>
#include <vector>

#include "TestApp.h"
#include "ui/ScreenValues.h"

namespace lullwick::ui {
namespace {

struct Fragment {
    QString text;
    int weight;
};

// The runs a rich-text label would draw, as the text engine reads the markup.
std::vector<Fragment> fragments(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    std::vector<Fragment> result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            result.push_back({fragment.text(), fragment.charFormat().fontWeight()});
        }
    }
    return result;
}

TEST(ProcessLineRichText, NameInMediumWeightAndTheWholeLineVerbatim) {
    uitest::ensureApplication();
    struct Case {
        std::string name;
        std::string rest;
    };
    const std::vector<Case> cases{
        {"coreaudiod", " (pid 364)—Keeping the Mac awake while otherwise idle."},
        // Tool output may hold markup characters and runs of spaces; both stay as listed.
        {"<b>Helper</b> & co", " (pid 7)—Preventing sleep."},
        {"Media  Helper ", " (pid 8)—a  b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockerRow row;
        row.processName = c.name;
        row.processLineRest = c.rest;
        const std::vector<Fragment> runs = fragments(processLineRichText(row));
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].text.toStdString(), c.name);
        EXPECT_EQ(runs[0].weight, QFont::Medium);
        EXPECT_EQ(runs[1].text.toStdString(), c.rest);
        EXPECT_EQ(runs[1].weight, QFont::Normal);
    }
}

}  // namespace
}  // namespace lullwick::ui
