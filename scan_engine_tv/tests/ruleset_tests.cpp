#include <gtest/gtest.h>
TEST(Ruleset, Placeholder) {}
