// The test programs' entry point.
#include "pod/tests/pod_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// The login library's objects are not torn down at exit: a manager kept by the process-wide login
// state does not survive static destruction (reported to the auth library's owner), so the test
// programs leave without running static destructors once every result is out.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    tessary::pod::testing::ensureApp();
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    std::quick_exit(result);
}
