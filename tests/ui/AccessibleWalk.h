#pragma once

// The window as assistive technology walks it: every QAccessible interface under a root,
// depth first, in the order the tree gives them.

#include <QAccessible>

#include <functional>
#include <vector>

namespace lullwick::uitest {

inline std::vector<QAccessibleInterface*> walk(QAccessibleInterface* root) {
    std::vector<QAccessibleInterface*> all;
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
        if (!node || !node->isValid()) return;
        all.push_back(node);
        for (int i = 0; i < node->childCount(); ++i) visit(node->child(i));
    };
    visit(root);
    return all;
}

}  // namespace lullwick::uitest
