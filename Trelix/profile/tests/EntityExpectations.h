// GoogleTest expectations on points and entities, shared by the entity tests.
#pragma once

#include "profile/PointList.h"
#include "profile/ProfileEnt.h"
#include "profile/VectorEnt.h"

#include <gtest/gtest.h>

inline void ExpectExact(const VectorEnt& actual, const VectorEnt& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

inline void ExpectNear(const VectorEnt& actual, const VectorEnt& expected, double tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Reversing swaps the ends; reversing again gives an equal entity.
template <class Entity> void ExpectReverseTwiceRestores(Entity entity) {
    const Entity original = entity;
    entity.Reverse();
    EXPECT_TRUE(PointsCoincide(entity.StartPt(), original.EndPt()));
    EXPECT_TRUE(PointsCoincide(entity.EndPt(), original.StartPt()));
    entity.Reverse();
    EXPECT_TRUE(entity == original) << original.ToString();
}

// Every sample lies within the entity's extents, up to the slack; all samples lie at the entity's height.
inline void ExpectSamplesWithinExtents(const ProfileEnt& entity, const PointList& samples, double slack) {
    const VectorEnt low = entity.MinPt();
    const VectorEnt high = entity.MaxPt();
    for (const VectorEnt& p : samples.m_points) {
        EXPECT_LE(low.x, p.x + slack);
        EXPECT_LE(low.y, p.y + slack);
        EXPECT_GE(high.x, p.x - slack);
        EXPECT_GE(high.y, p.y - slack);
        EXPECT_EQ(p.z, low.z);
        EXPECT_EQ(p.z, high.z);
    }
}
