// Load-time registration of the JSON form with cereal: the class versions, the names under which the
// three entity kinds travel behind a pointer to ProfileEnt (bound to the JSON archives only), and the
// base relations from ProfileEnt and BaseEnt down to each kind.
// Every shared library that includes this header registers once, while it is loaded. cereal keeps the
// tables in singletons of default visibility, so libraries and the modules that open archives share
// one table; a registration that is already there is left as it is.
#pragma once

#include "profile/EntityJson.h"

namespace cereal::detail {

template <> struct binding_name<LineEnt> {
    static constexpr const char* name() { return "LineEnt"; }
};

template <> struct binding_name<ArcEnt> {
    static constexpr const char* name() { return "ArcEnt"; }
};

template <> struct binding_name<EllipseEnt> {
    static constexpr const char* name() { return "EllipseEnt"; }
};

} // namespace cereal::detail

namespace entity_json_registration {

template <class T> void RegisterClassVersion() {
    static_cast<void>(cereal::detail::Version<T>::version);
}

template <class Kind> void RegisterKind() {
    using namespace cereal::detail;
    StaticObject<OutputBindingCreator<cereal::JSONOutputArchive, Kind>>::getInstance();
    StaticObject<InputBindingCreator<cereal::JSONInputArchive, Kind>>::getInstance();
    RegisterPolymorphicCaster<ProfileEnt, Kind>::bind();
}

inline bool RegisterAll() {
    RegisterClassVersion<VectorEnt>();
    RegisterClassVersion<BaseEnt>();
    RegisterClassVersion<IntersectionPoint>();
    RegisterClassVersion<ProfileEnt>();
    RegisterClassVersion<LineEnt>();
    RegisterClassVersion<EllipseEnt>();
    RegisterClassVersion<ArcEnt>();
    RegisterClassVersion<ProfileList>();
    RegisterClassVersion<Profile>();
    RegisterClassVersion<ContourFlags>();
    cereal::detail::RegisterPolymorphicCaster<BaseEnt, ProfileEnt>::bind();
    RegisterKind<LineEnt>();
    RegisterKind<ArcEnt>();
    RegisterKind<EllipseEnt>();
    return true;
}

// Initialised while the library that holds it is loaded; hidden visibility gives each library its own.
inline const bool kRegistered = RegisterAll();

} // namespace entity_json_registration
