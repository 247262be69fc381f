#pragma once

// Every text helper of the parsers and reports, for the many files that use several.
// All text is UTF-8. A file that needs one piece may include that piece alone.
#include "base/LetterCase.h"   // lower-casing, the localized case-insensitive order
#include "base/Sentence.h"     // sentences with named places, filled in one pass
#include "base/ShownText.h"    // outside text made safe to show, and capped
#include "base/Strings.h"      // split, parseInt64, affixes, baseName, join
#include "base/SystemError.h"  // the C library's message for an errno value
#include "base/Utf8.h"         // strict decoding, checking, lossy repair
#include "base/WhiteSpace.h"   // the white-space sets, trimming, splitOnSpaces
