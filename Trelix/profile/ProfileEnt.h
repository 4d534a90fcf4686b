// The interface of every profile entity, declared in its fixed slot order (slot 0 is the destructor).
// Points are VectorEnt; angles are radians, positive counter-clockwise seen from +z.
// Entities live in shared ownership made by std::make_shared and travel as std::shared_ptr<ProfileEnt>.
// Queries are const, but arcs and ellipses fill cached end points in them: one thread per entity.
// Tell kinds apart with EntType() first, then dynamic_cast to the class of that number.
#pragma once

#include "profile/BaseEnt.h"
#include "profile/TrelixApi.h"
#include "profile/VectorEnt.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Kind numbers returned by ProfileEnt::EntType.
inline constexpr int kLineEntType = 1;
inline constexpr int kArcEntType = 2;
inline constexpr int kEllipseEntType = 3;

class TRELIX_API ProfileEnt : public BaseEnt {
public:
    ~ProfileEnt() override;                              // 0
    virtual int EntType() const = 0;                     // 1: kLineEntType, kArcEntType or kEllipseEntType
    virtual void Scale(double factor) = 0;               // 2
    virtual void Translate(const VectorEnt& offset) = 0; // 3
    virtual void Rotate(double angle, const VectorEnt& centre) = 0; // 4: XY plane, VectorEnt::Rotate sense
    virtual void Round(int decimals) = 0;                           // 5
    // Same kind and same geometry within the tolerances; level and colour are not compared.
    virtual bool operator==(const ProfileEnt& other) const = 0; // 6
    virtual bool operator!=(const ProfileEnt& other) const;     // 7: !(*this == other) for every kind
    virtual std::shared_ptr<ProfileEnt> Clone() const = 0;      // 8
    virtual std::wstring ToString() const = 0;                  // 9: multi-line dump
    // False and no change for another kind; otherwise takes level and colour (each only when not
    // negative) and the geometry under the kind's rules, and returns true.
    virtual bool CopyFrom(const ProfileEnt& other) = 0; // 10
    // References stay valid while the entity lives and follow later changes.
    virtual const VectorEnt& StartPt() const = 0;        // 11
    virtual const VectorEnt& EndPt() const = 0;          // 12
    virtual void SetStartPt(const VectorEnt& point) = 0; // 13: keeps the end point
    virtual void SetEndPt(const VectorEnt& point) = 0;   // 14: keeps the start point
    virtual double MinX() const = 0;                     // 15
    virtual double MinY() const = 0;                     // 16
    virtual double MinZ() const = 0;                     // 17
    virtual double MaxX() const = 0;                     // 18
    virtual double MaxY() const = 0;                     // 19
    virtual double MaxZ() const = 0;                     // 20
    virtual VectorEnt MinPt() const;                     // 21: (MinX, MinY, MinZ) through the interface
    virtual VectorEnt MaxPt() const;                     // 22: (MaxX, MaxY, MaxZ) through the interface
    virtual void SetZ(double z) = 0;                     // 23
    virtual double LengthSquared() const = 0;            // 24
    virtual double Length() const = 0;                   // 25
    virtual VectorEnt StartDir() const = 0;              // 26: unit direction of travel
    virtual VectorEnt EndDir() const = 0;                // 27
    virtual VectorEnt CalcPoint(double t) const = 0;     // 28: t = 0 start, t = 1 end
    virtual double
    CalcParameter(const VectorEnt& point) const = 0; // 29: < 0 before the start, > 1 beyond the end
    // Nearest point of the entity between its ends; writes the squared distance to it.
    virtual VectorEnt CalcClosestPoint(const VectorEnt& point, double& distSq) const = 0; // 30
    virtual double CalcDistance(const VectorEnt& point) const = 0;                        // 31
    virtual bool IsDegenerate(double tolerance) const; // 32: tolerance > |Length()| for every kind
    virtual void Reverse() = 0;                        // 33
    // count pieces of equal parameter span in order from the start; a count below 1 counts as 1.
    virtual std::vector<std::shared_ptr<ProfileEnt>> Split(std::int64_t count) const = 0; // 34

protected:
    explicit ProfileEnt(std::int32_t level = 1, std::int32_t color = 10) : BaseEnt(level, color) {}
    ProfileEnt(const ProfileEnt&) = default;
    ProfileEnt& operator=(const ProfileEnt&) = default;
};

static_assert(sizeof(ProfileEnt) == sizeof(BaseEnt), "the interface holds no data of its own");
