// A straight segment from m_startPt to m_endPt (kind 1). Identical end points make a degenerate but
// valid line.
#pragma once

#include "profile/ProfileEnt.h"
#include "profile/TrelixApi.h"
#include "profile/VectorEnt.h"

// Holds no derived values, so its public points may be written directly. A Profile that contains
// the line is not told of such a write and keeps its cached gaps until its ResetCache runs.
class TRELIX_API LineEnt : public ProfileEnt {
public:
    // Travel runs from m_startPt to m_endPt; this order gives StartDir its sign and CalcParameter
    // its zero.
    VectorEnt m_startPt;
    VectorEnt m_endPt;

    // Level 1, colour 10, both points at the origin.
    LineEnt() = default;
    // With the copy operations and the destructor declared, no move operations are generated, so
    // moving a line copies it.
    LineEnt(const LineEnt&) = default;
    LineEnt& operator=(const LineEnt&) = default;
    // Takes the points as given, without a length check; Profile::Add is where short entities are
    // turned away. The defaults match those of the default constructor.
    LineEnt(const VectorEnt& start, const VectorEnt& end, std::int32_t level = 1, std::int32_t color = 10)
        : ProfileEnt(level, color), m_startPt(start), m_endPt(end) {}
    ~LineEnt() override;

    int EntType() const override;
    void Scale(double factor) override;
    void Translate(const VectorEnt& offset) override;
    void Rotate(double angle, const VectorEnt& centre) override;
    void Round(int decimals) override;
    bool operator==(const ProfileEnt& other) const override;
    std::shared_ptr<ProfileEnt> Clone() const override;
    std::wstring ToString() const override;
    bool CopyFrom(const ProfileEnt& other) override;
    // Refers to the member itself, so a reference taken before Reverse shows the other end
    // afterwards; copy the point to keep the old value.
    const VectorEnt& StartPt() const override;
    const VectorEnt& EndPt() const override;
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
    VectorEnt CalcPoint(double t) const override;
    double CalcParameter(const VectorEnt& point) const override;
    VectorEnt CalcClosestPoint(const VectorEnt& point, double& distSq) const override;
    double CalcDistance(const VectorEnt& point) const override;
    void Reverse() override;
    std::vector<std::shared_ptr<ProfileEnt>> Split(std::int64_t count) const override;

    // Both ends coincide with the other's, in the same or in reversed orientation.
    bool EndPtsAreEqual(const LineEnt& other) const;
};

// 8 bytes of pointer, 4 + 4 for level and colour and 2 * 24 for the points make 64. Profile embeds
// a LineEnt in m_cachedLine, so growth here changes its size as well.
static_assert(sizeof(LineEnt) == 64, "level, colour and two points after the virtual table pointer");
