#pragma once

#include <vector>

#include "model/SavedReading.h"

// The saved readings a macOS reading leaves: a `pmset -g assertions` listing, and
// Lullwick's Details JSON of one (which holds that listing and its settings whole).
// Read the same on any system.
namespace lullwick::maclisting {

// The listing's text as pmset's output, captured when the file was last written. Every
// valid entry is kept.
AssertionsSnapshot snapshotOf(SavedFile file);

std::vector<savedreading::SavedReader> savedReaders();

}  // namespace lullwick::maclisting
