// Loading Trelix registers the entity kinds, so a module that only opens archives reads and writes them.
#include "profile/EntityJson.h"
#include "profile/LineEnt.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

TEST(EntityTypeRegistration, AModuleThatOnlyOpensArchivesWritesAndReadsEntitiesThroughTheInterface) {
    std::stringstream text;
    {
        cereal::JSONOutputArchive out(text);
        std::shared_ptr<ProfileEnt> line = std::make_shared<LineEnt>(VectorEnt{0, 0, 0}, VectorEnt{1, 2, 3});
        out(cereal::make_nvp("entity", line));
    }
    EXPECT_NE(text.str().find("\"polymorphic_name\": \"LineEnt\""), std::string::npos) << text.str();

    std::shared_ptr<ProfileEnt> loaded;
    {
        cereal::JSONInputArchive in(text);
        in(cereal::make_nvp("entity", loaded));
    }
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->EntType(), kLineEntType);
    EXPECT_EQ(static_cast<const LineEnt&>(*loaded).m_endPt.z, 3.0);
}

} // namespace
