// A circular arc (kind 2) in the plane z = m_center.z, given by centre, radius, start angle and signed
// sweep. Angles in radians; the sweep is positive counter-clockwise, +-2pi is a full circle; every start
// angle the arc stores has passed NormalizeAngle. The end points are computed on demand into caches that
// even the const queries fill, so an arc is used by one thread at a time.
#pragma once

#include "profile/PointList.h"
#include "profile/ProfileEnt.h"
#include "profile/TrelixApi.h"
#include "profile/VectorEnt.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TRELIX_API ArcEnt : public ProfileEnt {
public:
    VectorEnt m_center; // its z is the height of the whole arc
    double m_radius = 0.0;
    double m_startAngle = 0.0; // polar angle of the start point, counter-clockwise from +x
    double m_sweepAngle = 0.0;
    // A flag is set only while its cached point is the current end point.
    mutable VectorEnt m_startPtCache;
    mutable VectorEnt m_endPtCache;
    mutable bool m_startPtValid = false;
    mutable bool m_endPtValid = false;

    // Level 1, colour 10, all geometry zero, caches clear.
    ArcEnt() = default;
    // Every field, caches and flags included.
    ArcEnt(const ArcEnt&) = default;
    ArcEnt& operator=(const ArcEnt&) = default;
    // An exact copy of the pointee; a null pointer gives level 1, colour 1 and the default geometry.
    explicit ArcEnt(const ArcEnt* source);
    ~ArcEnt() override;

    int EntType() const override;
    // Grows the radius about the fixed centre; a result of 1e-5 or less leaves the arc unchanged.
    void Scale(double factor) override;
    void Translate(const VectorEnt& offset) override;
    void Rotate(double angle, const VectorEnt& centre) override;
    // Rounds the centre only; radius and angles stay.
    void Round(int decimals) override;
    // Start angles are compared as stored, without wrap-around.
    bool operator==(const ProfileEnt& other) const override;
    std::shared_ptr<ProfileEnt> Clone() const override;
    std::wstring ToString() const override;
    bool CopyFrom(const ProfileEnt& other) override;
    const VectorEnt& StartPt() const override;
    const VectorEnt& EndPt() const override;
    // Rebuild the arc through the centre (clockwise when the sweep is negative); a point that
    // SetFromPoints refuses leaves the geometry as it was.
    void SetStartPt(const VectorEnt& point) override;
    void SetEndPt(const VectorEnt& point) override;
    double MinX() const override;
    double MinY() const override;
    double MinZ() const override;
    double MaxX() const override;
    double MaxY() const override;
    double MaxZ() const override;
    void SetZ(double z) override;
    double LengthSquared() const override;
    double Length() const override;
    VectorEnt StartDir() const override;
    VectorEnt EndDir() const override;
    // Any t: values outside [0, 1] give points of the full circle beyond the ends.
    VectorEnt CalcPoint(double t) const override;
    // For points off the circle, the parameter of their direction from the centre.
    double CalcParameter(const VectorEnt& point) const override;
    VectorEnt CalcClosestPoint(const VectorEnt& point, double& distSq) const override;
    double CalcDistance(const VectorEnt& point) const override;
    void Reverse() override;
    // Pieces of the same circle and sense, level 1 and colour 10.
    std::vector<std::shared_ptr<ProfileEnt>> Split(std::int64_t count) const override;

    // Slots 35 and 36: replace the end point with the smaller (larger) x by the point, ties replacing the
    // end point, and rebuild clockwise when the sweep is not positive; the result of SetFromPoints.
    virtual bool SetMinXEndPt(const VectorEnt& point);
    virtual bool SetMaxXEndPt(const VectorEnt& point);
    // Slot 37: lines along the arc whose chords deviate from it by at most the tolerance, carrying the
    // arc's level and colour. With tolIsAngle the tolerance is an angular step; keepFullTurn keeps an end
    // angle at a full turn as 2pi. False for a tolerance below 1e-8 (out left empty) and when the facet
    // count had to be capped at kMaxFacets (out holds the capped lines).
    virtual bool ToLineEnts(double tolerance, std::vector<std::shared_ptr<ProfileEnt>>& out, bool tolIsAngle,
                            bool keepFullTurn) const;

    // Rebuilds the arc from its end points and centre: false and nothing changed for points at different
    // heights; false with the caches cleared for radii that differ by 1e-8 or more or a radius below 1e-5.
    // On success the caches hold exactly the given points.
    bool SetFromPoints(const VectorEnt& start, const VectorEnt& end, const VectorEnt& centre, bool clockwise);
    // The end points, then the quarter-turn points strictly inside the arc.
    void CalcExtremePts(PointList& list) const;
    // Points from start to end whose chords deviate from the arc by at most the tolerance. False for a
    // tolerance below 1e-8 (empty list) and when the facet count had to be capped at kMaxFacets (the list
    // holds the capped points).
    bool ToPoints(double chordTol, PointList& list) const;

private:
    // The point at the polar angle around the centre, at the centre's height.
    VectorEnt PolarPoint(double angle) const;
};

static_assert(sizeof(ArcEnt) == 120,
              "level, colour, centre, radius, two angles, two cached points, two flags");
