#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs this binary outside CTest's environment too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No session bus: asking the file manager must fail here, and never reach a real one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lullwick-test-bus");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
