#include <QCoreApplication>

#include <gtest/gtest.h>

// The models resume their coroutines from the event loop, so every test runs with an
// application object on this, the interface, thread.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
