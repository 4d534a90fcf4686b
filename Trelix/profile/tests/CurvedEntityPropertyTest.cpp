// Properties that arcs and ellipses share, checked on random entities of each kind.
#include "profile/ArcEnt.h"
#include "profile/EllipseEnt.h"
#include "profile/NormalizeAngle.h"

#include "EntityExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

VectorEnt RandomCentre(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(-0.5, 0.5);
    return {unit(rng) * 200, unit(rng) * 200, unit(rng) * 20};
}

double RandomSweep(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    return (unit(rng) < 0.5 ? -1 : 1) * (0.01 + (kTwoPi - 0.01) * unit(rng));
}

// Arcs, counter-clockwise and clockwise, of every sweep up to a full turn.
struct ArcGenerator {
    using Entity = ArcEnt;

    static std::vector<ArcEnt> Random(std::uint64_t seed, int count) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<ArcEnt> arcs;
        for (int i = 0; i < count; ++i) {
            ArcEnt arc;
            arc.m_center = RandomCentre(rng);
            arc.m_radius = 0.01 + 50 * unit(rng) * unit(rng);
            arc.m_startAngle = NormalizeAngle(kTwoPi * unit(rng));
            arc.m_sweepAngle = RandomSweep(rng);
            arcs.push_back(arc);
        }
        return arcs;
    }
    // Every arc's extents are exact.
    static std::vector<ArcEnt> WithExactExtents(std::uint64_t seed, int count) { return Random(seed, count); }
    static double SmallestRadius(const ArcEnt& arc) { return arc.m_radius; }
    static double LargestRadius(const ArcEnt& arc) { return arc.m_radius; }
    // How far the best facet point may stay from an extreme when facets are cut at 1e-6 of the radius.
    static double ReachSlack(const ArcEnt& arc) { return 2e-6 * arc.m_radius; }
};

// Ellipses of any axis ratio, rotated, either way round.
struct EllipseGenerator {
    using Entity = EllipseEnt;

    static EllipseEnt RandomEllipse(std::mt19937_64& rng) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        EllipseEnt e;
        e.m_center = RandomCentre(rng);
        e.m_majorRadius = 0.1 + 20 * unit(rng);
        e.m_minorRadius = 0.1 + 20 * unit(rng);
        e.m_angle = NormalizeAngle(kTwoPi * unit(rng));
        e.m_startAngle = NormalizeAngle(kTwoPi * unit(rng));
        e.m_sweepAngle = RandomSweep(rng);
        return e;
    }
    static std::vector<EllipseEnt> Random(std::uint64_t seed, int count) {
        std::mt19937_64 rng(seed);
        std::vector<EllipseEnt> ellipses;
        for (int i = 0; i < count; ++i) {
            ellipses.push_back(RandomEllipse(rng));
        }
        return ellipses;
    }
    // Extents are exact only unrotated and within one turn from the zero direction: the extreme search takes
    // eccentric angles for polar ones, and parameters are not wrapped.
    static std::vector<EllipseEnt> WithExactExtents(std::uint64_t seed, int count) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<EllipseEnt> ellipses;
        for (int i = 0; i < count; ++i) {
            EllipseEnt e = RandomEllipse(rng);
            const double from = 0.01 + (kTwoPi - 0.02) * unit(rng);
            const double to = 0.01 + (kTwoPi - 0.02) * unit(rng);
            e.m_angle = 0.0;
            e.m_startAngle = from;
            e.m_sweepAngle = to - from;
            ellipses.push_back(e);
        }
        return ellipses;
    }
    static double SmallestRadius(const EllipseEnt& e) { return std::min(e.m_majorRadius, e.m_minorRadius); }
    static double LargestRadius(const EllipseEnt& e) { return std::max(e.m_majorRadius, e.m_minorRadius); }
    // Facets step evenly in polar angle from the smaller radius; near the vertex of the larger radius a polar
    // step moves the point back by the square of the axis ratio more than on a circle.
    static double ReachSlack(const EllipseEnt& e) {
        const double ratio = LargestRadius(e) / SmallestRadius(e);
        return 2e-6 * LargestRadius(e) * ratio * ratio;
    }
};

template <class Generator> class CurvedEntityProperty : public ::testing::Test {};
using Generators = ::testing::Types<ArcGenerator, EllipseGenerator>;
TYPED_TEST_SUITE(CurvedEntityProperty, Generators);

template <class Entity> double SweepOf(const std::shared_ptr<ProfileEnt>& piece) {
    return dynamic_cast<const Entity&>(*piece).m_sweepAngle;
}

TYPED_TEST(CurvedEntityProperty, SplitPiecesJoinAndCoverTheSweep) {
    using Entity = typename TypeParam::Entity;
    std::mt19937_64 rng(6);
    for (const Entity& entity : TypeParam::Random(13, 200)) {
        const std::int64_t count = 1 + static_cast<std::int64_t>(rng() % 9);
        const auto pieces = entity.Split(count);
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(count));
        double sweep = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            ASSERT_EQ(pieces[i]->EntType(), entity.EntType());
            sweep += SweepOf<Entity>(pieces[i]);
            if (i > 0) {
                EXPECT_TRUE(PointsCoincide(pieces[i]->StartPt(), pieces[i - 1]->EndPt()));
            }
        }
        EXPECT_TRUE(PointsCoincide(pieces.front()->StartPt(), entity.StartPt()));
        EXPECT_TRUE(PointsCoincide(pieces.back()->EndPt(), entity.EndPt()));
        EXPECT_NEAR(sweep, entity.m_sweepAngle, 1e-12) << entity.ToString();
    }
}

TYPED_TEST(CurvedEntityProperty, ReverseTwiceIsTheIdentity) {
    for (const auto& entity : TypeParam::Random(14, 300)) {
        ExpectReverseTwiceRestores(entity);
    }
}

TYPED_TEST(CurvedEntityProperty, ExtentsBoundTheSamplesAndAreReached) {
    using Entity = typename TypeParam::Entity;
    for (const Entity& entity : TypeParam::WithExactExtents(15, 300)) {
        const double radius = TypeParam::LargestRadius(entity);
        PointList fine;
        ASSERT_TRUE(entity.ToPoints(TypeParam::SmallestRadius(entity) * 1e-6, fine));
        ExpectSamplesWithinExtents(entity, fine, 1e-12 * (1 + radius + entity.m_center.Length()));
        VectorEnt sampledLow = fine.m_points.front();
        VectorEnt sampledHigh = sampledLow;
        for (const VectorEnt& p : fine.m_points) {
            sampledLow = {std::min(sampledLow.x, p.x), std::min(sampledLow.y, p.y), p.z};
            sampledHigh = {std::max(sampledHigh.x, p.x), std::max(sampledHigh.y, p.y), p.z};
        }
        ExpectNear(sampledLow, entity.MinPt(), TypeParam::ReachSlack(entity));
        ExpectNear(sampledHigh, entity.MaxPt(), TypeParam::ReachSlack(entity));
    }
}

} // namespace
