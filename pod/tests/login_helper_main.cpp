// Signs one seeded account in and leaves the login in the keyring session it runs in.
#include "pod/tests/pod_test_support.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const int result = tessary::pod::testing::loginInHelper(QString::fromLocal8Bit(argv[1]));
    std::fflush(stdout);
    std::fflush(stderr);
    std::quick_exit(result); // see pod_test_support.cpp: no static destruction of the login state
}
