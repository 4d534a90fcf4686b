/*
 * Assigns surface points and refreshes their normals from the owning surface. Owner and list are
 * plain pointers, so an assigned point refers to the same ones as its source.
 */
#include "pelo/SurfacePoint.h"

#include "pelo/ISurface.h"

// A member added to the class must be added here too, or assignment drops it while the defaulted
// copy constructor takes it.
SurfacePoint& SurfacePoint::operator=(const SurfacePoint& other) {
    // m_values is the one member that stays.
    m_point = other.m_point;
    m_surface = other.m_surface;
    m_pointList = other.m_pointList;
    m_uv = other.m_uv;
    m_flag1 = other.m_flag1;
    m_flag2 = other.m_flag2;
    m_value1 = other.m_value1;
    m_short1 = other.m_short1;
    m_int1 = other.m_int1;
    m_value2 = other.m_value2;
    m_flag3 = other.m_flag3;
    m_vector1 = other.m_vector1;
    m_vector2 = other.m_vector2;
    m_vector3 = other.m_vector3;
    m_text = other.m_text;
    m_flag4 = other.m_flag4;
    m_normal = other.m_normal;
    m_vector5 = other.m_vector5;
    m_vector6 = other.m_vector6;
    m_vector7 = other.m_vector7;
    return *this;
}

bool SurfacePoint::UpdateNormalFromSurface() {
    if (!m_surface)
        return false;
    // Evaluated into a local, so a failing owner cannot leave a half-written m_normal.
    VectorEnt normal;
    if (!m_surface->CalcNormal(m_uv.u, m_uv.v, normal))
        return false;
    m_normal = normal;
    return true;
}
