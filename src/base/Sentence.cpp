#include "base/Sentence.h"

namespace lullwick::text {

namespace {

// A place's name: letters only, so that other text in braces is never taken for one.
bool isPlaceName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

// The next place at or after `from`: where its "{" is and its name; npos when none.
std::size_t nextPlace(std::string_view sentence, std::size_t from, std::string_view& name) {
    for (std::size_t open = sentence.find('{', from); open != std::string_view::npos;
         open = sentence.find('{', open + 1)) {
        const std::size_t close = sentence.find('}', open + 1);
        if (close == std::string_view::npos) return std::string_view::npos;
        const std::string_view candidate = sentence.substr(open + 1, close - open - 1);
        if (isPlaceName(candidate)) {
            name = candidate;
            return open;
        }
    }
    return std::string_view::npos;
}

}  // namespace

void appendFilled(std::string& out, std::string_view sentence, std::initializer_list<Fill> fills) {
    std::size_t start = 0;
    std::string_view name;
    for (std::size_t open = nextPlace(sentence, 0, name); open != std::string_view::npos;
         open = nextPlace(sentence, start, name)) {
        const std::size_t end = open + name.size() + 2;
        const Fill* fill = nullptr;
        for (const Fill& candidate : fills) {
            if (candidate.name == name) {
                fill = &candidate;
                break;
            }
        }
        out.append(sentence.substr(start, open - start));
        if (fill) {
            out.append(fill->value);
        } else {
            out.append(sentence.substr(open, end - open));
        }
        start = end;
    }
    out.append(sentence.substr(start));
}

std::string filled(std::string_view sentence, std::initializer_list<Fill> fills) {
    std::string out;
    out.reserve(sentence.size() + 32);
    appendFilled(out, sentence, fills);
    return out;
}

std::vector<std::string_view> placeNames(std::string_view sentence) {
    std::vector<std::string_view> names;
    std::string_view name;
    for (std::size_t open = nextPlace(sentence, 0, name); open != std::string_view::npos;
         open = nextPlace(sentence, open + name.size() + 2, name)) {
        names.push_back(name);
    }
    return names;
}

}  // namespace lullwick::text
