#include <QGuiApplication>

#include <gtest/gtest.h>

// The UI tests need one application object for the whole run (event loop, windows, fonts).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
