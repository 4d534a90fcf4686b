/*
 * Copies lists of shared profiles and adds to them. Assignment goes through the copy constructor,
 * so both give the target new profile objects.
 */
#include "pelo/ProfileList.h"

ProfileList::ProfileList() = default;

ProfileList::ProfileList(const ProfileList& other) {
    m_profiles.reserve(other.m_profiles.size());
    for (const std::shared_ptr<Profile>& profile : other.m_profiles) {
        m_profiles.push_back(std::make_shared<Profile>(*profile));
    }
}

ProfileList& ProfileList::operator=(const ProfileList& other) {
    if (this != &other) {
        // If copying throws, this list is still unchanged; after the swap the old pointers go away
        // with the local.
        ProfileList copy(other);
        m_profiles.swap(copy.m_profiles);
    }
    return *this;
}

ProfileList::~ProfileList() = default;

bool ProfileList::Add(const Profile& profile) {
    m_profiles.push_back(std::make_shared<Profile>(profile));
    return true;
}

bool ProfileList::Add(std::shared_ptr<Profile> profile) {
    // Keeps empty pointers out, because the copy constructor dereferences each entry unchecked.
    if (!profile) {
        return false;
    }
    m_profiles.push_back(std::move(profile));
    return true;
}
