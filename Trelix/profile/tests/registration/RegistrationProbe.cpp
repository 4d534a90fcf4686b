// A small shared library that carries the entity registrations the way Trelix and Olvane do: built
// twice, with hidden visibility, and loaded twice into one test process.
#include "profile/EntityRegistration.h"

#include <memory>
#include <sstream>
#include <string>

#define PROBE_API extern "C" __attribute__((visibility("default")))

PROBE_API void ProbeSave(const std::shared_ptr<ProfileEnt>& entity, std::string& json) {
    std::ostringstream text;
    {
        cereal::JSONOutputArchive ar(text);
        ar(cereal::make_nvp("entity", entity));
    }
    json = text.str();
}

PROBE_API void ProbeLoad(const std::string& json, std::shared_ptr<ProfileEnt>& entity) {
    std::istringstream text(json);
    cereal::JSONInputArchive ar(text);
    ar(cereal::make_nvp("entity", entity));
}

// The output table as this library's code sees it.
PROBE_API const void* ProbeOutputTable() {
    return &cereal::detail::StaticObject<
        cereal::detail::OutputBindingMap<cereal::JSONOutputArchive>>::getInstance();
}
