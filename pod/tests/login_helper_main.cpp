// Signs one seeded account in and leaves the login in the keyring session it runs in.
#include "pod/session/login_pod_session.h"
#include "pod/tests/pod_test_support.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    tessary::pod::PodSession session(tessary::pod::loginSessionSetup());
    return tessary::pod::testing::loginInHelper(QString::fromLocal8Bit(argv[1]));
}
