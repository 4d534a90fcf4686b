// An elliptical arc (kind 3) in the plane z = m_center.z. Its own frame is the world turned by m_angle
// about the centre; the point at polar angle theta is where the ray from the centre at theta (in that
// frame) meets the ellipse, and start angle, sweep and parameters all refer to these polar angles.
// Angles in radians; the sweep is positive counter-clockwise, +-2pi is a full ellipse. The end points are
// computed on demand into caches that even the const queries fill, so an ellipse is used by one thread
// at a time.
#pragma once

#include "profile/PointList.h"
#include "profile/ProfileEnt.h"
#include "profile/TrelixApi.h"
#include "profile/VectorEnt.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TRELIX_API EllipseEnt : public ProfileEnt {
public:
    VectorEnt m_center;         // its z is the height of the whole ellipse
    double m_majorRadius = 0.0; // semi-axis along the own x direction; nothing makes it the larger one
    double m_minorRadius = 0.0; // semi-axis along the own y direction
    double m_angle = 0.0;       // own x axis from the world x axis, counter-clockwise
    double m_startAngle = 0.0;  // polar angle of the start point in the own frame
    double m_sweepAngle = 0.0;
    // A flag is set only while its cached point is the current end point.
    mutable VectorEnt m_startPtCache;
    mutable VectorEnt m_endPtCache;
    mutable bool m_startPtValid = false;
    mutable bool m_endPtValid = false;

    // Level 1, colour 10, all geometry zero, caches invalid.
    EllipseEnt() = default;
    // Every field, caches and flags included.
    EllipseEnt(const EllipseEnt&) = default;
    EllipseEnt& operator=(const EllipseEnt&) = default;
    ~EllipseEnt() override;

    int EntType() const override;
    // Scales each radius about the fixed centre, as an absolute value, unless the result is 1e-5 or less.
    void Scale(double factor) override;
    void Translate(const VectorEnt& offset) override;
    void Rotate(double angle, const VectorEnt& centre) override;
    // Rounds the centre only; radii and angles stay.
    void Round(int decimals) override;
    bool operator==(const ProfileEnt& other) const override;
    // Default construction followed by CopyFrom: negative level or colour become 1 or 10.
    std::shared_ptr<ProfileEnt> Clone() const override;
    std::wstring ToString() const override;
    bool CopyFrom(const ProfileEnt& other) override;
    const VectorEnt& StartPt() const override;
    const VectorEnt& EndPt() const override;
    // Move the start (end) along the ellipse; a point off the ellipse changes no angle.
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
    // The length of the ToPoints polyline at chord tolerance 1e-4.
    double Length() const override;
    VectorEnt StartDir() const override;
    VectorEnt EndDir() const override;
    VectorEnt CalcPoint(double t) const override;
    // The polar-angle difference is not wrapped: a point on an arc that crosses the zero direction of the
    // world can get a parameter below 0 or above 1.
    double CalcParameter(const VectorEnt& point) const override;
    // The arc point on the ray from the centre through the point, or the nearer end point.
    VectorEnt CalcClosestPoint(const VectorEnt& point, double& distSq) const override;
    double CalcDistance(const VectorEnt& point) const override;
    void Reverse() override;
    // Pieces with this ellipse's level, colour, centre, radii and axis angle.
    std::vector<std::shared_ptr<ProfileEnt>> Split(std::int64_t count) const override;

    // The point of the full ellipse at the polar angle of its own frame, in world coordinates.
    VectorEnt CalcPointAtAngle(double angle) const;
    // Appends the start point, the end point and the candidate extreme points that lie on the arc.
    void CalcExtremePts(PointList& list) const;
    // Points equally spaced in polar angle from start to end, the step derived from the minor radius.
    // False for a tolerance below 1e-8 (empty list) and when the facet count had to be capped at
    // kMaxFacets (the list holds the capped points).
    bool ToPoints(double chordTol, PointList& list) const;

private:
    // Where moving an end to a point of the ellipse puts it: the point's own polar angle, and the sign
    // with which the angle between old and new end changes the sweep (the arc grows when the point lies
    // outside it, shrinks when inside). Nothing for a point off the ellipse.
    struct EndMove {
        double angle;
        double sweepSign;
    };
    std::optional<EndMove> EndMoveTo(const VectorEnt& point) const;
    // The polar angle of the point in the own frame.
    double OwnPolarAngle(const VectorEnt& point) const;
    // The unit tangent at the given point of the ellipse, in the sense of the sweep.
    VectorEnt TangentAt(const VectorEnt& point, double polarAngle) const;
};

static_assert(sizeof(EllipseEnt) == 136,
              "level, colour, centre, two radii, three angles, two cached points, two flags");
