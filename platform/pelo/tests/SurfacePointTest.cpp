/*
 * Checks point assignment, normals taken from the owner, and the list's back pointers and
 * extremes. The flat plane supplies owned points with known coordinates, and a normal that fails
 * beyond u = 2.
 */
#include "FlatTestSurface.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(SurfacePointTest, AssignmentKeepsTheTargetsValueListOnly) {
    SurfacePoint source;
    source.m_point = {1, 2, 3};
    source.m_uv = UVPoint(0.25, 0.5);
    source.m_values = {1.0, 2.0};
    source.m_text = L"text";
    source.m_normal = {0, 1, 0};
    source.m_int1 = 9;

    const SurfacePoint copy(source);
    EXPECT_EQ(copy.m_values, source.m_values);

    SurfacePoint target;
    // A value unlike the source's tells keeping the list apart from both copying and clearing it.
    target.m_values = {7.0};
    target = source;
    EXPECT_EQ(target.m_values, std::vector<double>{7.0});
    EXPECT_EQ(target.m_point.z, 3.0);
    EXPECT_EQ(target.m_uv.v, 0.5);
    EXPECT_EQ(target.m_text, L"text");
    EXPECT_EQ(target.m_normal.y, 1.0);
    EXPECT_EQ(target.m_int1, 9);
}

TEST(SurfacePointTest, NormalComesFromTheOwnerAtThePointsUV) {
    FlatTestSurface surface;
    SurfacePoint point = surface.At(1, 1);
    EXPECT_TRUE(point.UpdateNormalFromSurface());
    EXPECT_EQ(point.m_normal.z, 1.0);

    // u = 3 is past the plane's limit of 2, so CalcNormal fails; the preset normal shows that
    // nothing was written.
    SurfacePoint outside = surface.At(3, 0);
    outside.m_normal = {5, 5, 5};
    EXPECT_FALSE(outside.UpdateNormalFromSurface());
    EXPECT_EQ(outside.m_normal.x, 5.0);
    // No owner at all: the call returns before evaluating anything.
    SurfacePoint orphan;
    EXPECT_FALSE(orphan.UpdateNormalFromSurface());
}

TEST(SurfacePointListTest, PointsLearnTheirListAndExtremesTakeTheFirstOfEqualPoints) {
    FlatTestSurface surface;
    SurfacePointList list(&surface, 4);
    EXPECT_EQ(list.Index(), 4);
    list.push_back(surface.At(1, 0));
    list.push_back(surface.At(0, 1));
    list.push_back(surface.At(0, 0.5));
    list.push_back(surface.At(2, 1));
    list.SetPointListInPoints();
    for (const auto& p : list)
        EXPECT_EQ(p.m_pointList, &list);

    list.FindMinMaxPts();
    EXPECT_EQ(list.MinPt(0).m_uv.v, 1.0); // (0, 1) comes before (0, 0.5)
    EXPECT_EQ(list.MaxPt(0).m_point.x, 2.0);
    EXPECT_EQ(list.MinPt(1).m_point.x, 1.0);
    EXPECT_EQ(list.MaxPt(1).m_point.y, 1.0);
    // (0, 1) and (2, 1) share the largest y; the first one added wins, hence x = 0.
    EXPECT_EQ(list.MaxPt(1).m_point.x, 0.0);
    // Axis 7 is read as axis 2, where every point has z = 0.
    EXPECT_EQ(list.MinPt(7).m_point.z, 0.0);

    SurfacePointList empty(&surface, 0);
    empty.FindMinMaxPts();
    EXPECT_EQ(empty.MinPt(1).m_point.y, DBL_MAX);
    EXPECT_EQ(empty.MaxPt(1).m_point.y, -DBL_MAX);
}

} // namespace
