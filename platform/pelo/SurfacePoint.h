// A point on a surface: its position, the surface and boundary list it belongs to, its parameters and the
// surface's normal there. Members the system does not read are carried with their width and order.
#pragma once

#include "pelo/PeloApi.h"
#include "pelo/UVPoint.h"
#include "profile/VectorEnt.h"

#include <cstdint>
#include <string>
#include <vector>

class ISurface;
class SurfacePointList;

class PELO_API SurfacePoint {
public:
    SurfacePoint() = default;
    explicit SurfacePoint(ISurface* owner) : m_surface(owner) {}
    SurfacePoint(const SurfacePoint&) = default;
    // Every member but m_values, which the target keeps.
    SurfacePoint& operator=(const SurfacePoint& other);
    virtual ~SurfacePoint() = default;

    // Sets m_normal to the owner's normal at m_uv; false (normal unchanged) without an owner or when the
    // owner cannot evaluate there.
    bool UpdateNormalFromSurface();

    VectorEnt m_point;
    ISurface* m_surface = nullptr;
    SurfacePointList* m_pointList = nullptr;
    UVPoint m_uv;
    bool m_flag1 = false;
    bool m_flag2 = false;
    double m_value1 = 0.0;
    std::int16_t m_short1 = 0;
    std::int32_t m_int1 = 0;
    double m_value2 = 0.0;
    bool m_flag3 = false;
    std::vector<double> m_values;
    VectorEnt m_vector1;
    VectorEnt m_vector2;
    VectorEnt m_vector3;
    std::wstring m_text;
    bool m_flag4 = false;
    VectorEnt m_normal;
    VectorEnt m_vector5;
    VectorEnt m_vector6;
    VectorEnt m_vector7;
};
