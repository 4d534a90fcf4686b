// A fresh host and Pelo stand-in for every surface test, analytic surfaces to adapt, and a probe that opens
// the adapter's protected members and the sampled forms of its base.
#pragma once

#include "HostFixture.h"
#include "TrelixSurf.h"

#include "host/SurfaceTestControl.h"
#include "pelo/PeloTestControl.h"

#include <gtest/gtest.h>

#include <cstdint>

// Adds no behaviour: it makes protected members callable and gives read access to stored extremes,
// so tests can check intermediate results.
class SurfProbe : public TrelixSurf {
public:
    using TrelixSurf::TrelixSurf;
    // Lets a test turn a plain adapter into a probe by copying its base part.
    SurfProbe(const TrelixSurf& other) : TrelixSurf(other) {}

    using TrelixSurf::AddBdrySegment;
    using TrelixSurf::AddUntrimmedBdry;
    using TrelixSurf::EvalSurf;
    using TrelixSurf::FindMinMaxPoint;

    const SurfacePointList& WorldCloud() const { return m_worldCloud; }
    const SurfacePoint& WorldMin(int axis) const { return m_worldMinPts[axis]; }
    const SurfacePoint& WorldMax(int axis) const { return m_worldMaxPts[axis]; }
    const SurfacePoint& ViewMin(int axis) const { return m_viewMinPts[axis]; }
    const SurfacePoint& ViewMax(int axis) const { return m_viewMaxPts[axis]; }
    const gte::Matrix<3, 3, double>& ViewMatrix() const { return m_viewMatrix; }
    double ChordTolerance() const { return m_chordTolerance; }
};

class SurfaceFixture : public HostFixture {
protected:
    static constexpr double kChord = 0.01;

    void SetUp() override {
        HostFixture::SetUp();
        // Set before the test builds an adapter, since construction already samples the cloud.
        PeloTest::SetCloudResolution(kPeloResolution);
    }
    void TearDown() override {
        // Undoes a resolution chosen by a test, so it can't carry over into the next one.
        PeloTest::SetCloudResolution(kPeloResolution);
        HostFixture::TearDown();
    }

    // The plane z = height over [x0, x0 + 1] x [0, 1], with (u, v) as (x - x0, y).
    static HostTest::SurfaceSetup Plane(double height = 0.0, double x0 = 0.0, std::int32_t tag = 0) {
        HostTest::SurfaceSetup setup;
        setup.origin = {x0, 0, height};
        setup.tag = tag;
        return setup;
    }

    static HostTest::SurfaceSetup Shape(HostTest::SurfaceShape shape, double parameter, double minU,
                                        double maxU, double minV, double maxV) {
        HostTest::SurfaceSetup setup;
        setup.shape = shape;
        setup.parameter = parameter;
        setup.minU = minU;
        setup.maxU = maxU;
        setup.minV = minV;
        setup.maxV = maxV;
        return setup;
    }

    static SurfProbe Adapt(const HostTest::SurfaceSetup& setup, std::int16_t view = 1) {
        // The probe is built directly in the caller's variable, without a copy. Its points refer
        // back to their surface by address, which tests compare with that variable.
        return SurfProbe(HostTest::StoreSurface(setup), kChord, view);
    }

    // The default tolerance of 0 demands equal coordinates; callers pass a tolerance where
    // rounding is expected.
    static void ExpectVector(const VectorEnt& actual, const VectorEnt& expected, double within = 0.0) {
        EXPECT_NEAR(actual.x, expected.x, within);
        EXPECT_NEAR(actual.y, expected.y, within);
        EXPECT_NEAR(actual.z, expected.z, within);
    }

private:
    // The cloud has this many samples in each direction, so 10 gives 100 points.
    static constexpr std::uint64_t kPeloResolution = 10;
};
