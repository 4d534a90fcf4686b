/*
 * Checks how the adapter of a host surface samples it into a point cloud, closed boundary lists
 * and a bounding box, on surfaces simple enough to work out the numbers by hand. Cloud and
 * boundaries are made when the adapter is built, so a test sets the cloud resolution or arms a
 * host failure before that; the box exists only after CalcBoundingBox, which starts from the cloud
 * and then takes in the boundaries. The later tests call the steps beneath directly: edge walking,
 * the splitting of segments and the search for extremes. Host records, armed failures, call counts
 * and the cloud resolution are state outside the adapter.
 */
#include "SurfaceFixture.h"

#include "host/HostCore.h"
#include "profile/LineEnt.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

using HostTest::SurfaceSetup;
using HostTest::SurfaceShape;
using HostTest::TrimLoop;

constexpr double kPi = std::numbers::pi;
// The public search on the patch over [-1, 1.3]^2: its first pass finds u = v = -0.08, its second, within
// 0.0115 of that, u = v = -0.0685.
constexpr double kTwoPassTop = -2 * 0.0685 * 0.0685;

// The two trim loops lie apart from each other inside the unit parameter square of the default
// plane. They are stored open, with three and four pairs; the adapter adds the closing point, so
// their lists have 4 and 5 points.
class TrelixSurfBoundariesTest : public SurfaceFixture {
protected:
    // Parameters are compared exactly: corners, trim pairs and window ends must come through
    // unchanged, not recomputed with rounding.
    static void ExpectUV(const SurfacePoint& p, double u, double v) {
        EXPECT_EQ(p.m_uv.u, u);
        EXPECT_EQ(p.m_uv.v, v);
    }

    static double Coordinate(const VectorEnt& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

    // Every point of every world boundary list lies inside the adapter's world box.
    static void ExpectBoxHoldsTheBoundaries(const SurfProbe& surface) {
        // Call this only after CalcBoundingBox. The comparison has no tolerance, because the box
        // is widened by these same points.
        const VectorEnt lo = surface.MinPt(true).m_point, hi = surface.MaxPt(true).m_point;
        for (const SurfacePointList& list : surface.WorldBoundaries()) {
            for (const SurfacePoint& p : list) {
                for (int axis = 0; axis < 3; ++axis) {
                    ASSERT_LE(Coordinate(lo, axis), Coordinate(p.m_point, axis));
                    ASSERT_GE(Coordinate(hi, axis), Coordinate(p.m_point, axis));
                }
            }
        }
    }

    static const TrimLoop kTriangle;
    static const TrimLoop kSquare;
};

const TrimLoop TrelixSurfBoundariesTest::kTriangle{{{0.2, 0.2}, {0.4, 0.2}, {0.3, 0.4}}};
const TrimLoop TrelixSurfBoundariesTest::kSquare{{{0.6, 0.6}, {0.8, 0.6}, {0.8, 0.8}, {0.6, 0.8}}};

TEST_F(TrelixSurfBoundariesTest, TheCloudRunsAlongVFromTheMinimaToTheMaxima) {
    struct Case {
        std::uint64_t n;
        std::vector<double> samples;
    };
    // One sample per direction sits at the minimum, not in the middle, and a resolution of 0 gives
    // an empty cloud.
    for (const Case& c : {Case{3, {0.0, 0.5, 1.0}}, Case{1, {0.0}}, Case{0, {}}}) {
        SCOPED_TRACE(c.n);
        PeloTest::SetCloudResolution(c.n);
        const SurfProbe surface = Adapt(Plane());
        const SurfacePointList& cloud = surface.GetPointCloud(true);
        ASSERT_EQ(cloud.size(), c.samples.size() * c.samples.size());
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            for (std::size_t j = 0; j < c.samples.size(); ++j) {
                // u is the outer index and v the inner one. At resolution 3, i = 1 and j = 2 give
                // index 5, the point at u = 0.5, v = 1.
                const SurfacePoint& p = cloud[i * c.n + j];
                ExpectUV(p, c.samples[i], c.samples[j]);
                ExpectVector(p.m_point, {c.samples[i], c.samples[j], 0});
                // The back pointer must name the adapter at its final address, even though Adapt
                // returns it by value.
                EXPECT_EQ(p.m_surface, &surface);
                ExpectVector(surface.GetPointCloud(false)[i * c.n + j].m_point, p.m_point);
            }
        }
    }
}

TEST_F(TrelixSurfBoundariesTest, AResolutionWhosePointCountOverflowsOrCannotBeHeldGivesNoCloud) {
    constexpr std::uint64_t kWrapsToZero = std::uint64_t{1} << 32;
    // The point count is n * n in 64 bits. For 2^32 it wraps to 0 and for 2^32 + 1 to 2^33 + 1,
    // which would pass for a real size. For 2^31 it is 2^62, which does not wrap but is more than
    // can be held.
    for (const std::uint64_t n : {kWrapsToZero, kWrapsToZero + 1, kWrapsToZero >> 1}) {
        SCOPED_TRACE(n);
        PeloTest::SetCloudResolution(n);
        SurfProbe surface = Adapt(Plane(2.0));
        EXPECT_TRUE(surface.Defined());
        EXPECT_TRUE(surface.GetPointCloud(true).empty());
        EXPECT_TRUE(surface.GetPointCloud(false).empty());
        EXPECT_EQ(surface.WorldBoundaries().size(), 1u);
        // Losing the cloud does not make the surface undefined: the boundaries are still built,
        // and the box can be worked out without a cloud.
        surface.CalcBoundingBox();
        EXPECT_EQ(surface.MaxPt(true).m_point.z, 2.0);
    }
}

TEST_F(TrelixSurfBoundariesTest, ACloudSampleThatFailsKeepsWhatItHeld) {
    PeloTest::SetCloudResolution(3);
    // The first four evaluations succeed and the fifth fails, which is sample 4 at u = v = 0.5.
    // Only that one fails, so sample 5 is evaluated again as usual.
    HostTest::FailCall(HostTest::HostCall::EvalSurf, 4);
    const SurfProbe surface = Adapt(Plane(2.0));
    const SurfacePoint& failed = surface.GetPointCloud(true)[4];
    // The failed sample keeps its place, so that the index still gives u and v for the others. It
    // holds the origin with zero parameters, though the surface lies at z = 2, and its surface
    // pointer is set all the same.
    ExpectVector(failed.m_point, {0, 0, 0});
    ExpectUV(failed, 0, 0);
    EXPECT_EQ(failed.m_surface, &surface);
    ExpectVector(surface.GetPointCloud(true)[5].m_point, {0.5, 1, 2});
}

TEST_F(TrelixSurfBoundariesTest, AnUntrimmedSurfaceHasTheRectangleOnceAround) {
    const SurfProbe surface = Adapt(Plane());
    ASSERT_EQ(surface.WorldBoundaries().size(), 1u);
    const SurfacePointList& rectangle = surface.WorldBoundaries()[0];
    EXPECT_EQ(rectangle.Surface(), &surface);
    EXPECT_EQ(rectangle.Index(), 0);
    // Four edges of 100 steps share their corners: each edge after the first leaves out its start,
    // which is the end of the one before. That gives 4 * 100 + 1 points, with a corner at every
    // hundredth and the start repeated at the end.
    ASSERT_EQ(rectangle.size(), 401u);
    ExpectUV(rectangle[0], 0, 0);
    ExpectUV(rectangle[100], 1, 0);
    ExpectUV(rectangle[200], 1, 1);
    ExpectUV(rectangle[300], 0, 1);
    ExpectUV(rectangle[400], 0, 0);
    for (std::size_t i = 0; i < rectangle.size(); ++i) {
        // The pointer must name the list where it finally lies. Lists move when the vector that
        // holds them grows, so points linked earlier have to be linked again.
        EXPECT_EQ(rectangle[i].m_pointList, &rectangle);
        if (i > 0) {
            EXPECT_FALSE(PointsCoincide(rectangle[i - 1].m_point, rectangle[i].m_point)) << i;
        }
    }
    ASSERT_EQ(surface.ViewBoundaries().size(), 1u);
    EXPECT_EQ(surface.ViewBoundaries()[0].size(), 401u);
    EXPECT_EQ(surface.ParaBoundaryProfiles().m_profiles.size(), 1u);
}

TEST_F(TrelixSurfBoundariesTest, TrimLoopsGiveOneClosedListPerLoopWithPoints) {
    struct Case {
        const char* what;
        std::vector<TrimLoop> loops;
        bool outerTrimmed;
        std::vector<std::size_t> sizes;
        std::vector<std::int64_t> indices;
    };
    const TrimLoop skipped{kTriangle.pairs, TRIM_LOOP_SKIPPED};
    const TrimLoop bit31{kTriangle.pairs, INT32_MIN};
    const TrimLoop single{{{0.5, 0.5}}};
    // Both pairs have u beyond the plane's range of 0 to 1. A loop without a single evaluated
    // point gives no list, rather than an empty one.
    const TrimLoop failing{{{1.5, 0.5}, {2.5, 0.5}}};
    // The index is the loop's place in the trim data, not in the result: a loop left out still
    // uses up its number, so the square stays 1 after a skipped triangle. The untrimmed rectangle
    // comes first and also has index 0, so an index alone does not identify a list. The count word
    // is one less than the number of pairs; 0 therefore means one pair, which gives that point and
    // its closing copy.
    const Case cases[] = {
        {"outer trimmed", {kTriangle, kSquare}, true, {4, 5}, {0, 1}},
        {"rectangle first", {kTriangle, kSquare}, false, {401, 4, 5}, {0, 0, 1}},
        {"skip bit", {skipped, kSquare}, true, {5}, {1}},
        {"bit 31 ignored", {bit31}, true, {4}, {0}},
        {"count word 0", {single}, true, {2}, {0}},
        {"every pair failing", {failing, kSquare}, true, {5}, {1}},
        {"no loops", {}, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SurfProbe surface(HostTest::StoreTrimmedSurface(Plane(1.0), c.loops, c.outerTrimmed, 1), kChord,
                                1);
        ASSERT_TRUE(surface.Trimmed());
        const auto& lists = surface.WorldBoundaries();
        ASSERT_EQ(lists.size(), c.sizes.size());
        for (std::size_t k = 0; k < lists.size(); ++k) {
            EXPECT_EQ(lists[k].size(), c.sizes[k]);
            EXPECT_EQ(lists[k].Index(), c.indices[k]);
            EXPECT_EQ(lists[k].Surface(), &surface);
            // Closed means that the first point is repeated at the end, so a reader can join
            // neighbours without treating the last one specially.
            ExpectVector(lists[k][0].m_point, lists[k][lists[k].size() - 1].m_point);
            for (const SurfacePoint& p : lists[k]) {
                EXPECT_EQ(p.m_pointList, &lists[k]);
                EXPECT_EQ(p.m_point.z, 1.0);
            }
        }
        EXPECT_EQ(surface.ViewBoundaries().size(), lists.size());
        EXPECT_EQ(surface.ParaBoundaryProfiles().m_profiles.size(), lists.size());
    }
    const SurfProbe one(HostTest::StoreTrimmedSurface(Plane(), {kTriangle}, true, 1), kChord, 1);
    const SurfacePointList& triangle = one.WorldBoundaries().at(0);
    ExpectUV(triangle[1], 0.4, 0.2);
    // Index 3 is the closing point. It repeats the parameters of the first pair as well as its
    // position.
    ExpectUV(triangle[3], 0.2, 0.2);
}

TEST_F(TrelixSurfBoundariesTest, ALoopWhoseCountWordRunsPastTheTrimArrayIsLeftOut) {
    struct Case {
        const char* what;
        std::vector<TrimLoop> loops;
        std::vector<std::int64_t> indices;
    };
    const TrimLoop oneTooMany{kSquare.pairs, 0, 1};
    // The square's own count word is 3, so this addition fills the count field to its largest
    // value without touching the flag bits beside it.
    const TrimLoop farPast{kSquare.pairs, 0, TRIM_LOOP_COUNT_MASK - 3};
    const TrimLoop intoTheNext{kTriangle.pairs, 0, 4}; // its pairs and the square's lie within the array
    // Only the end of the trim array bounds a loop. A loop that runs past it is left out whole,
    // not cut short, and the next one is still read, as the triangle with index 1 shows. A count
    // that reaches into the next loop but stays in the array is accepted.
    const Case cases[] = {
        {"last loop one pair past its own", {kTriangle, oneTooMany}, {0}},
        {"only loop one pair past its own", {oneTooMany}, {}},
        {"last loop far past", {kTriangle, farPast}, {0}},
        {"first loop far past", {farPast, kTriangle}, {1}},
        {"into the next loop", {intoTheNext, kSquare}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SurfProbe surface(HostTest::StoreTrimmedSurface(Plane(1.0), c.loops, true, 1), kChord, 1);
        const auto& lists = surface.WorldBoundaries();
        ASSERT_EQ(lists.size(), c.indices.size());
        for (std::size_t k = 0; k < lists.size(); ++k)
            EXPECT_EQ(lists[k].Index(), c.indices[k]);
    }
    const SurfProbe spanning(HostTest::StoreTrimmedSurface(Plane(1.0), {intoTheNext, kSquare}, true, 1),
                             kChord, 1);
    EXPECT_EQ(spanning.WorldBoundaries().at(0).size(), 8u); // seven pairs and the closing point
}

TEST_F(TrelixSurfBoundariesTest, AnUnreadableBaseLeavesTheWorldBoundariesEmpty) {
    const ent record = HostTest::StoreTrimmedSurface(Plane(), {kTriangle}, false, 1);
    SurfProbe surface(record, kChord, 1);
    ASSERT_EQ(surface.WorldBoundaries().size(), 2u);
    // The first adapter is built while the base can still be read, the second only after its
    // deletion. This separates a first build that fails from a rebuild that fails.
    ASSERT_EQ(delete_ent(record.u.sf.base_eptr, false, false, true, nullptr, false), 0);

    const SurfProbe fresh(record, kChord, 1);
    EXPECT_TRUE(fresh.WorldBoundaries().empty());
    EXPECT_TRUE(fresh.ViewBoundaries().empty());

    // Rebuilt after a move: the view boundaries and the parameter profiles keep their former lists.
    ASSERT_TRUE(surface.AsTransformed({0, 0, 0}, {0, 0, 1}, 1, 1));
    EXPECT_TRUE(surface.WorldBoundaries().empty());
    // After a failed rebuild the lists no longer correspond: there are no world lists but two view
    // lists. Code that takes the size of one to index the other must check first.
    EXPECT_EQ(surface.ViewBoundaries().size(), 2u);
    EXPECT_EQ(surface.ParaBoundaryProfiles().m_profiles.size(), 2u);
    EXPECT_EQ(surface.GetPointCloud(true)[0].m_point.z, 1.0) << "the cloud is rebuilt all the same";
}

TEST_F(TrelixSurfBoundariesTest, RectangleEdgesAreAppendedOnePerEdge) {
    const SurfProbe surface = Adapt(Plane());
    std::vector<SurfacePointList> edges(1);
    surface.GetUVConstSurfaceEdges(edges);
    ASSERT_EQ(edges.size(), 5u);
    EXPECT_TRUE(edges[0].empty()) << "what the caller held stays";
    // Each row holds the start and the end of an edge in u and v. Each edge starts where the one
    // before ends, and the fourth returns to the origin, so joining them in order gives the closed
    // rectangle.
    const double ends[4][4] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};
    for (int e = 0; e < 4; ++e) {
        const SurfacePointList& edge = edges[e + 1];
        ASSERT_EQ(edge.size(), 101u) << e;
        ExpectUV(edge[0], ends[e][0], ends[e][1]);
        ExpectUV(edge[100], ends[e][2], ends[e][3]);
        EXPECT_EQ(edge[50].m_surface, &surface);
    }
}

TEST_F(TrelixSurfBoundariesTest, AnEdgeUnder1e6LongIsNotWalked) {
    SurfaceSetup setup = Plane();
    setup.maxU = 5e-7;
    const SurfProbe surface = Adapt(setup);
    std::vector<SurfacePointList> edges;
    surface.GetUVConstSurfaceEdges(edges);
    ASSERT_EQ(edges.size(), 4u);
    // The short edges run along u over 5e-7. They still get an empty list, so an edge keeps its
    // position among the four.
    EXPECT_TRUE(edges[0].empty());
    EXPECT_EQ(edges[1].size(), 101u);
    EXPECT_TRUE(edges[2].empty());
    EXPECT_EQ(edges[3].size(), 101u);
    // The two long edges have 101 points each. The end of the first and the start of the second
    // are only 5e-7 apart and coincide, so one of them is left out: 101 + 100.
    EXPECT_EQ(surface.WorldBoundaries().at(0).size(), 201u);
}

TEST_F(TrelixSurfBoundariesTest, ACollapsedEdgeTakesEveryStepUnsplit) {
    // At v = 0 this sphere has its pole, so the whole edge is the one point (0, 0, 2). A step
    // whose ends coincide is not split, but its end is still added: the start and a hundred steps
    // make 101 equal points.
    const SurfProbe sphere = Adapt(Shape(SurfaceShape::Sphere, 2, 0, kPi, 0, kPi / 2));
    std::vector<SurfacePointList> edges;
    sphere.GetUVConstSurfaceEdges(edges);
    ASSERT_EQ(edges[0].size(), 101u);
    for (const SurfacePoint& p : edges[0])
        ExpectVector(p.m_point, {0, 0, 2});
}

TEST_F(TrelixSurfBoundariesTest, CylinderChordsStayWithinTheTolerance) {
    // Radius 100: a hundredth of a half turn bulges 0.0123 from its chord, so every step splits once.
    const SurfProbe cylinder = Adapt(Shape(SurfaceShape::Cylinder, 100, 0, kPi, 0, 1));
    std::vector<SurfacePointList> edges;
    cylinder.GetUVConstSurfaceEdges(edges);
    // Halving a step cuts the bulge to about a quarter, 0.0031, which is within the tolerance. So
    // each of the hundred steps becomes two, and the start makes 201.
    EXPECT_EQ(edges[0].size(), 201u);
    EXPECT_EQ(edges[1].size(), 101u) << "a straight edge";
    for (const SurfacePointList& edge : {edges[0], edges[2]}) {
        for (std::size_t i = 1; i < edge.size(); ++i) {
            // The surface is evaluated halfway between neighbouring points, where the bulge of a
            // circular piece is greatest. Edges 0 and 2 have a constant v, so only u is averaged.
            VectorEnt middle;
            ASSERT_TRUE(
                cylinder.CalcPoint((edge[i - 1].m_uv.u + edge[i].m_uv.u) / 2, edge[i].m_uv.v, middle));
            EXPECT_LE(LineEnt(edge[i - 1].m_point, edge[i].m_point).CalcDistance(middle), kChord) << i;
        }
    }
}

TEST_F(TrelixSurfBoundariesTest, RefinementStopsAtItsDepthAndWidthLimits) {
    struct Case {
        double radius;
        double end;
        double tolerance;
        std::size_t points;
    };
    // Depth 12 gives 4096 pieces; pieces no wider than 1e-8 are not split (on radius 1e4 their ends lie
    // 7.5e-5 apart, so they do not coincide).
    for (const Case c :
         {Case{1, 1.0, 0.0, 4097}, Case{1e4, 3e-8, -1.0, 5}, Case{1, 1.0, 1.0, 2}, Case{1, 3e-8, -1.0, 2}}) {
        const SurfProbe cylinder = Adapt(Shape(SurfaceShape::Cylinder, c.radius, 0, kPi, 0, 1));
        SurfacePointList list;
        // Into an empty list the segment also writes its start, hence one point more than there
        // are pieces.
        cylinder.AddBdrySegment(0.0, c.end, 0.5, UVSTART_MIN_V, c.tolerance, list);
        EXPECT_EQ(list.size(), c.points) << c.radius << " " << c.end << " " << c.tolerance;
        ExpectUV(list[list.size() - 1], c.end, 0.5);
    }
}

TEST_F(TrelixSurfBoundariesTest, TheLastStepOfAnEdgeEndsOnItsEnd) {
    // Over this range a hundred sums of the step overshoot the end by 3.
    SurfaceSetup setup = Plane();
    setup.maxU = 1e16 / 3;
    const SurfProbe surface = Adapt(setup);
    SurfacePointList edge;
    surface.AddUntrimmedBdry(UVSTART_MIN_V, kChord, edge);
    ASSERT_EQ(edge.size(), 101u);
    // The last step must take the end itself. A summed parameter would miss the corner by 3, and
    // the next edge would no longer start where this one stops.
    ExpectUV(edge[100], setup.maxU, 0);
    EXPECT_EQ(edge[100].m_point.x, setup.maxU);
    EXPECT_EQ(edge[100].m_pointList, &edge);
}

TEST_F(TrelixSurfBoundariesTest, EvalSurfFollowsTheEdgeTable) {
    const SurfProbe surface = Adapt(Plane());
    struct Case {
        int edge;
        double u, v;
    };
    // The first parameter runs along the edge and the second is the one held fixed. Edges 0 and 2
    // run along u, so the pair is used as given; edges 1 and 3 run along v, so it is swapped.
    for (const Case c :
         {Case{0, 0.25, 0.75}, Case{1, 0.75, 0.25}, Case{2, 0.25, 0.75}, Case{3, 0.75, 0.25}}) {
        SurfacePoint out;
        surface.EvalSurf(0.25, 0.75, static_cast<UVStart>(c.edge), out);
        ExpectUV(out, c.u, c.v);
        ExpectVector(out.m_point, {c.u, c.v, 0});
    }
    SurfacePoint untouched;
    untouched.m_point = {9, 9, 9};
    // An edge number outside the table leaves the output as it was, so a caller must not take it
    // for a fresh result.
    surface.EvalSurf(0.25, 0.75, static_cast<UVStart>(4), untouched);
    ExpectVector(untouched.m_point, {9, 9, 9});
}

TEST_F(TrelixSurfBoundariesTest, ExtremeSearchesClampTheAxis) {
    SurfProbe patch = Adapt(Shape(SurfaceShape::Patch, 1, -1, 1.3, -1, 1.3));
    const UVPoint lo(-1, -1), hi(1.3, 1.3);
    struct Case {
        int axis;
        int clamped;
    };
    // The axis selects a coordinate and a stored extreme, so a value outside 0 to 2 is brought to
    // the nearest valid one before it is used.
    for (const Case c : {Case{5, 2}, Case{-1, 0}, Case{3, 2}}) {
        SurfacePoint given, expected;
        patch.FindMinMaxPoint(c.axis, MINMAX_MAXIMUM, given, lo, hi);
        patch.FindMinMaxPoint(c.clamped, MINMAX_MAXIMUM, expected, lo, hi);
        ExpectVector(given.m_point, expected.m_point);
        EXPECT_EQ(given.m_surface, &patch);
    }
    patch.FindMinMaxPoint(5, MINMAX_MAXIMUM);
    patch.FindMinMaxPoint(-1, MINMAX_MINIMUM);
    // The overload without a window searches the full rectangle and stores its result under the
    // clamped axis, here 2. Its first pass steps by 2.3 / 10 = 0.23, and -1 + 4 * 0.23 = -0.08 is
    // nearest to the top. The second pass moves on by 0.0115 to -0.0685, where z is -0.0093845.
    EXPECT_NEAR(patch.WorldMax(2).m_point.z, kTwoPassTop, 1e-12);
    EXPECT_EQ(patch.WorldMin(0).m_point.x, -1.0);
}

TEST_F(TrelixSurfBoundariesTest, AWindowNarrowerThan1e7SamplesOneU) {
    const SurfProbe patch = Adapt(Shape(SurfaceShape::Patch, 1, -1, 1.3, -1, 1.3));
    // Building the adapter evaluates the surface too, so only the difference belongs to the
    // search.
    const int before = HostTest::CallCount(HostTest::HostCall::EvalSurf);
    SurfacePoint out;
    // The window is 5e-8 wide in u and collapses to its lower end, while v keeps its eleven
    // samples. The search needs 1 * 11 evaluations instead of 11 * 11.
    patch.FindMinMaxPoint(2, MINMAX_MINIMUM, out, UVPoint(0.5, -1), UVPoint(0.5 + 5e-8, 1));
    EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::EvalSurf) - before, 11);
    EXPECT_EQ(out.m_uv.u, 0.5);
}

TEST_F(TrelixSurfBoundariesTest, ASearchWithoutAnEvaluatedSampleKeepsItsStart) {
    const SurfProbe plane = Adapt(Plane());
    // The failure is armed after the adapter is built, otherwise a cloud sample would use it up.
    HostTest::FailCall(HostTest::HostCall::EvalSurf);
    SurfacePoint out;
    // A one-sample window: its only evaluation fails.
    plane.FindMinMaxPoint(1, MINMAX_MAXIMUM, out, UVPoint(0.5, 0.5), UVPoint(0.5, 0.5));
    // A search for a maximum starts from -DBL_MAX, so that any evaluated sample beats it. With no
    // sample this start value is the result, and a caller can recognise it by that.
    ExpectVector(out.m_point, {-DBL_MAX, -DBL_MAX, -DBL_MAX});
    ExpectUV(out, 0, 0);
}

TEST_F(TrelixSurfBoundariesTest, PlaneAndCylinderBoxesAreExactAndHoldTheirBoundaries) {
    SurfProbe plane = Adapt(Plane(0.5, 1.0));
    plane.CalcBoundingBox();
    ExpectVector(plane.MinPt(true).m_point, {1, 0, 0.5});
    ExpectVector(plane.MaxPt(true).m_point, {2, 1, 0.5});
    ExpectBoxHoldsTheBoundaries(plane);
    ExpectVector(plane.MinPt(false).m_point, {1, 0, 0.5}); // the view extremes follow in world coordinates

    SurfProbe cylinder = Adapt(Shape(SurfaceShape::Cylinder, 1, 0, kPi, 0, 1));
    cylinder.CalcBoundingBox();
    // The lowest y is exactly 0 because it comes from u = 0; at u = pi the sine is about 1e-16,
    // slightly above it. The highest y lies at u = pi / 2, where rounding is allowed for.
    ExpectVector(cylinder.MinPt(true).m_point, {-1, 0, 0});
    EXPECT_EQ(cylinder.MaxPt(true).m_point.x, 1.0);
    EXPECT_NEAR(cylinder.MaxPt(true).m_point.y, 1.0, 1e-15);
    EXPECT_EQ(cylinder.MaxPt(true).m_point.z, 1.0);
    ExpectBoxHoldsTheBoundaries(cylinder);
}

TEST_F(TrelixSurfBoundariesTest, TheBoxIsASampledEstimateOfAnInteriorExtreme) {
    SurfProbe patch = Adapt(Shape(SurfaceShape::Patch, 1, -1, 1.3, -1, 1.3));
    patch.CalcBoundingBox();
    double cloudTop = -DBL_MAX;
    for (const SurfacePoint& p : patch.GetPointCloud(true))
        cloudTop = std::max(cloudTop, p.m_point.z);
    // The window runs from the lowest cloud point's UV to the highest one's, widened along v only, and so
    // passes the top that the cloud came near.
    const double sampled = patch.MaxPt(true).m_point.z;
    // The box can thus be smaller than the surface: even a point of its own cloud may lie above
    // it. What it does hold is the boundaries.
    EXPECT_LT(sampled, cloudTop);
    ExpectBoxHoldsTheBoundaries(patch);
    // A search over the full rectangle replaces the stored maximum with a better one than the
    // narrow window gave.
    patch.FindMinMaxPoint(2, MINMAX_MAXIMUM);
    EXPECT_NEAR(patch.WorldMax(2).m_point.z, kTwoPassTop, 1e-12);
}

TEST_F(TrelixSurfBoundariesTest, SmallCloudsSearchAroundTheirPointOrTheWholeRectangle) {
    // No cloud: the searches cover the rectangle in 11 x 11 samples, nearest to the top at u = v = -0.08.
    PeloTest::SetCloudResolution(0);
    SurfProbe patch = Adapt(Shape(SurfaceShape::Patch, 1, -1, 1.3, -1, 1.3));
    patch.CalcBoundingBox();
    // The box searches make a single pass, so the result stays at the first grid's best, -2 * 0.08
    // * 0.08, and not at the value of the public search.
    EXPECT_NEAR(patch.MaxPt(true).m_point.z, -0.0128, 1e-12);

    // One point at (-1, -1): every search samples just there; the boundaries widen the box.
    PeloTest::SetCloudResolution(1);
    SurfProbe single = Adapt(Shape(SurfaceShape::Patch, 1, -1, 1.3, -1, 1.3));
    single.CalcBoundingBox();
    // The stored extreme keeps what the search found, the one cloud point. The boundaries widen
    // the box alone.
    ExpectUV(single.WorldMax(2), -1, -1);
    ExpectBoxHoldsTheBoundaries(single);
}

} // namespace
