/*
 * Checks ownership in a list of profiles. Adding by reference stores a copy, while adding a shared
 * pointer stores that very object and refuses null. Copying a list creates new Profile objects
 * that still point to the same entities.
 */
#include "pelo/ProfileList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ProfileList, AddCopiesByReferenceAndSharesByPointer) {
    Profile profile;
    profile.Add(std::make_shared<LineEnt>(VectorEnt(0, 0, 0), VectorEnt(1, 0, 0)));
    ProfileList list;
    EXPECT_TRUE(list.Add(profile));
    auto shared = std::make_shared<Profile>(profile);
    EXPECT_TRUE(list.Add(shared));
    EXPECT_FALSE(list.Add(std::shared_ptr<Profile>()));
    ASSERT_EQ(list.m_profiles.size(), 2u);
    EXPECT_EQ(list.m_profiles[1], shared);
    // Clearing the original leaves the stored copy its entity.
    profile.Clear();
    EXPECT_EQ(list.m_profiles[0]->m_entities.size(), 1u);
}

TEST(ProfileList, CopyHoldsItsOwnProfiles) {
    auto list = std::make_shared<ProfileList>();
    auto profile = std::make_shared<Profile>();
    profile->Add(std::make_shared<LineEnt>(VectorEnt(0, 0, 0), VectorEnt(1, 0, 0)));
    list->Add(profile);
    const auto copy = std::make_shared<ProfileList>(*list);
    ASSERT_EQ(copy->m_profiles.size(), 1u);
    EXPECT_NE(copy->m_profiles[0], profile);
    // The copy stops at the profile: the entity pointer itself is shared.
    EXPECT_EQ(copy->m_profiles[0]->m_entities[0], profile->m_entities[0]);
    profile->Clear();
    EXPECT_EQ(copy->m_profiles[0]->m_entities.size(), 1u);

    ProfileList assigned;
    assigned = *copy;
    EXPECT_EQ(assigned.m_profiles.size(), 1u);
    EXPECT_NE(assigned.m_profiles[0], copy->m_profiles[0]);
}

} // namespace
