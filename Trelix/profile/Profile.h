// An ordered chain of profile entities in travel order, with values carried for outside callers.
// Copies share their entity objects; only Add(const ProfileEnt&) and TransformInto create entities.
// Profiles are held through std::shared_ptr<Profile> made by std::make_shared.
#pragma once

#include "gte/Matrix.h"
#include "profile/LineEnt.h"
#include "profile/ProfileEnt.h"
#include "profile/TrelixApi.h"
#include "profile/VectorEnt.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A record of 48 bytes that outside callers keep in a profile; the system copies it and never reads it.
struct ProfileRecord {
    std::array<std::uint8_t, 48> bytes{};
};
static_assert(sizeof(ProfileRecord) == 48);

class TRELIX_API Profile {
public:
    std::vector<std::shared_ptr<ProfileEnt>> m_entities; // never holds an empty pointer
    std::int32_t m_header1 = 1111;
    std::int32_t m_header2 = 6;
    std::int32_t m_header3 = 6;
    std::int32_t m_header4 = 1;
    gte::Matrix<3, 3, double> m_matrix = gte::Matrix<3, 3, double>::Identity();
    VectorEnt m_origin;
    double m_minLength = 0.0; // entities shorter than this are not appended (see Add)
    std::vector<ProfileRecord> m_records;
    // Caches, all emptied by ResetCache. Only the two gap caches are filled by the system.
    std::optional<bool> m_cachedFlag1;
    std::optional<bool> m_cachedFlag2;
    std::optional<double> m_maxGapClosed; // MaxGap(true)
    std::optional<double> m_maxGapOpen;   // MaxGap(false)
    std::optional<double> m_cachedValue1;
    std::optional<double> m_cachedValue2;
    std::optional<std::int32_t> m_cachedValue3; // held as an integer: nothing here reads it
    std::optional<LineEnt> m_cachedLine;
    std::optional<VectorEnt> m_cachedPoint1;
    std::optional<VectorEnt> m_cachedPoint2;

    Profile();
    Profile(const Profile& other);
    // Shares the other's entity objects and copies every other field; see m_cachedLine in the source.
    Profile& operator=(const Profile& other);
    virtual ~Profile();

    void ResetCache();
    // Releases every entity and empties the caches; all other fields stay.
    void Clear();
    // The entity at the index, shared, or an empty pointer. Empties the caches in every case, since the
    // caller may change the entity through the pointer.
    std::shared_ptr<ProfileEnt> GetEnt(std::int64_t index);
    // Appends a clone unless the entity is shorter than m_minLength, then sets m_minLength to 0.
    // Returns the entity count minus 1.
    std::int64_t Add(const ProfileEnt& ent);
    // Appends the pointer itself unless it is empty or shorter than m_minLength; m_minLength stays.
    // Returns the entity count minus 1.
    std::int64_t Add(std::shared_ptr<ProfileEnt> ent);
    // Largest distance between one entity's end and the next one's start, with the closing gap from the
    // last end to the first start when includeClosing is set. Cached until the sequence changes.
    double MaxGap(bool includeClosing);
    // Moves each entity's start onto the previous entity's end, and closes the profile when its ends are
    // less than kZeroLength apart. The caches stay.
    void SnapEnds();
    // Appends this profile's entities, mapped by m about origin (VectorEnt::Transform) and with arcs
    // faceted, to the target. False, with the target unchanged, for an ellipse or a failed arc
    // discretisation; otherwise true when the target holds an entity afterwards.
    bool TransformInto(Profile& target, const gte::Matrix<3, 3, double>& m, const VectorEnt& origin) const;
};

static_assert(sizeof(Profile) == 392, "the in-memory form shared with outside callers");
