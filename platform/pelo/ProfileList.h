// Stand-in for the Pelo library's list of profiles, with the members the system uses.
// Lists travel as std::shared_ptr<ProfileList>.
#pragma once

#include "pelo/PeloApi.h"
#include "profile/Profile.h"

#include <memory>
#include <vector>

class PELO_API ProfileList {
public:
    std::vector<std::shared_ptr<Profile>> m_profiles; // never holds an empty pointer

    ProfileList();
    // Each profile is copied into a new object of its own (its entities stay shared, as Profile copies do).
    ProfileList(const ProfileList& other);
    ProfileList& operator=(const ProfileList& other);
    virtual ~ProfileList();

    // Appends a copy of the profile.
    bool Add(const Profile& profile);
    // Appends the profile itself, shared with the caller; false for an empty pointer.
    bool Add(std::shared_ptr<Profile> profile);
};
