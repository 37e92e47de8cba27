// The result codes named in the public header are the ones the library
// returns, checked from C (results_c.c).
#include <gtest/gtest.h>

extern "C" int zelNamedResultsHold(char* why, int size);

namespace {

TEST(Results, NamedCodesAreTheOnesReturned) {
    char why[256];
    EXPECT_EQ(zelNamedResultsHold(why, sizeof why), 0) << why;
}

}  // namespace
