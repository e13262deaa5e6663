#include <gtest/gtest.h>
TEST(Json, Placeholder) {}
