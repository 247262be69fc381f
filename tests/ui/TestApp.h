#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

#include "ui/preview/Scripted.h"

namespace lullwick::uitest {

// One application object for the whole test binary; the models need its event loop.
inline void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

using preview::waitUntil;

}  // namespace lullwick::uitest
