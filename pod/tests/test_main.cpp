// The test programs' entry point: the event loop's application first, then every test.
#include "pod/tests/pod_test_support.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    tessary::pod::testing::ensureApp();
    return RUN_ALL_TESTS();
}
