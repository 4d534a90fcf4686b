// The JSON form of points and profile entities, for cereal's JSON archives: the class versions and one
// body per class, which serves saving and loading alike, so keys are read by the names and in the order
// they are written, base part first. Loading assigns every member as read: no angle normalisation, no
// radius checks, no setter, and the cached end points of arcs and ellipses are left alone (they are never
// written). Each body takes the class version, so cereal writes "cereal_class_version" on a class's first
// object in an archive; the version read back is not used.
#pragma once

// cereal's JSON archive must come before any rapidjson header: it makes RAPIDJSON_ASSERT throw
// cereal::RapidJSONException, so a value of the wrong JSON type fails the load instead of the process.
#if defined(RAPIDJSON_ASSERT) && !defined(CEREAL_ARCHIVES_JSON_HPP_)
#error "include profile/EntityJson.h (or cereal/archives/json.hpp) before any rapidjson header"
#endif

// cereal's registration tables are singletons of its own types. Under hidden visibility each library
// would get private tables; default visibility makes the dynamic linker merge them into one table per
// process, shared by the libraries that register and the modules that open archives.
#pragma GCC visibility push(default)
#include <cereal/archives/json.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#pragma GCC visibility pop

#include "pelo/ProfileList.h"
#include "profile/ArcEnt.h"
#include "profile/BaseEnt.h"
#include "profile/EllipseEnt.h"
#include "profile/LineEnt.h"
#include "profile/Profile.h"
#include "profile/ProfileEnt.h"
#include "profile/VectorEnt.h"

#include <cstdint>

// Types of the outside library that own a class version here and nothing else; no code of this system
// holds or serializes one.
struct IntersectionPoint {};
struct ContourFlags {};

CEREAL_CLASS_VERSION(VectorEnt, 0)
CEREAL_CLASS_VERSION(BaseEnt, 0)
CEREAL_CLASS_VERSION(IntersectionPoint, 0)
CEREAL_CLASS_VERSION(ProfileEnt, 0)
CEREAL_CLASS_VERSION(LineEnt, 0)
CEREAL_CLASS_VERSION(EllipseEnt, 0)
CEREAL_CLASS_VERSION(ArcEnt, 0)
CEREAL_CLASS_VERSION(ProfileList, 0)
CEREAL_CLASS_VERSION(Profile, 0)
CEREAL_CLASS_VERSION(ContourFlags, 0)

namespace cereal {

template <class Archive> void serialize(Archive& ar, VectorEnt& p, std::uint32_t /*version*/) {
    ar(make_nvp("x", p.x), make_nvp("y", p.y), make_nvp("z", p.z));
}

template <class Archive> void serialize(Archive& ar, BaseEnt& e, std::uint32_t /*version*/) {
    ar(make_nvp("m_level", e.m_level), make_nvp("m_color", e.m_color));
}

template <class Archive> void serialize(Archive& ar, ProfileEnt& e, std::uint32_t /*version*/) {
    ar(make_nvp("BaseEnt", base_class<BaseEnt>(&e)));
}

template <class Archive> void serialize(Archive& ar, LineEnt& e, std::uint32_t /*version*/) {
    ar(make_nvp("ProfileEnt", base_class<ProfileEnt>(&e)), make_nvp("m_startPt", e.m_startPt),
       make_nvp("m_endPt", e.m_endPt));
}

template <class Archive> void serialize(Archive& ar, ArcEnt& e, std::uint32_t /*version*/) {
    ar(make_nvp("ProfileEnt", base_class<ProfileEnt>(&e)), make_nvp("m_center", e.m_center),
       make_nvp("m_radius", e.m_radius), make_nvp("m_startAngle", e.m_startAngle),
       make_nvp("m_sweepAngle", e.m_sweepAngle));
}

template <class Archive> void serialize(Archive& ar, EllipseEnt& e, std::uint32_t /*version*/) {
    ar(make_nvp("ProfileEnt", base_class<ProfileEnt>(&e)), make_nvp("m_center", e.m_center),
       make_nvp("m_majorRadius", e.m_majorRadius), make_nvp("m_minorRadius", e.m_minorRadius),
       make_nvp("m_angle", e.m_angle), make_nvp("m_startAngle", e.m_startAngle),
       make_nvp("m_sweepAngle", e.m_sweepAngle));
}

} // namespace cereal
