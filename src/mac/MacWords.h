#pragma once

#include "model/Words.h"

namespace lullwick {

// The words of a macOS reading: a live one on a Mac, or a saved listing on any system.
const Words& macWords();

}  // namespace lullwick
