#pragma once

#include <QDateTime>

#include <chrono>

#include "base/Types.h"

namespace lullwick {

// A model timestamp as QML sees it, to the millisecond.
inline QDateTime toQDateTime(Timestamp t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count());
}

}  // namespace lullwick
