#include "profile/VectorEnt.h"

#include <gtest/gtest.h>

TEST(VectorEnt, DefaultIsOrigin) {
    const VectorEnt v;
    EXPECT_EQ(v.x, 0.0);
}
