#include "pod/session/login_pod_session.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// The UI tests need one application object for the whole run (event loop, windows, fonts), and
// the pod session the program makes at its start.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    tessary::pod::PodSession session(tessary::pod::loginSessionSetup());
    return RUN_ALL_TESTS();
}
