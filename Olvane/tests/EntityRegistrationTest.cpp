// With Olvane and Trelix loaded, the process has one table of entity registrations, and the entity
// classes are Trelix's alone: a module that only opens archives writes and reads every kind.
#include "ElfSymbols.h"
#include "OlvaneLibrary.h"

#include "profile/EntityJson.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using olvane_test::ReadDynamicSection;

// The Itanium-mangled name of the static local t inside
// cereal::detail::StaticObject<OutputBindingMap<JSONOutputArchive>>::create(). It must match
// cereal's namespaces and signatures letter for letter.
constexpr const char* kOutputTable =
    "_ZZN6cereal6detail12StaticObjectINS0_16OutputBindingMapINS_17JSONOutputArchiveEEEE6createEvE1t";
constexpr const char* kInputTable =
    "_ZZN6cereal6detail12StaticObjectINS0_15InputBindingMapINS_16JSONInputArchiveEEEE6createEvE1t";

// True for an exported definition only; an import of the same name does not count.
bool Defines(const olvane_test::DynamicSection& library, const std::string& name) {
    for (const auto& symbol : library.symbols) {
        if (symbol.name == name && symbol.exported)
            return true;
    }
    return false;
}

TEST(EntityRegistration, OlvaneAndTrelixJoinTheProcesssOneTable) {
    ASSERT_NE(olvane_test::OlvaneHandle(), nullptr) << dlerror();
    // getInstance() is instantiated in the test program too, so this is the address the program
    // itself uses for the table.
    const void* outputTable = &cereal::detail::StaticObject<
        cereal::detail::OutputBindingMap<cereal::JSONOutputArchive>>::getInstance();
    const void* inputTable = &cereal::detail::StaticObject<
        cereal::detail::InputBindingMap<cereal::JSONInputArchive>>::getInstance();
    for (const char* file : {OLVANE_LIBRARY_FILE, TRELIX_LIBRARY_FILE}) {
        SCOPED_TRACE(file);
        // A table kept private to the library would not be in its dynamic symbols at all.
        const auto library = ReadDynamicSection(file);
        // Checked before dlsym, which also searches a handle's dependencies: a table missing from
        // Olvane could otherwise be answered by Trelix.
        ASSERT_TRUE(Defines(library, kOutputTable));
        ASSERT_TRUE(Defines(library, kInputTable));
        // RTLD_NOLOAD yields a handle only if the library is already in the process, so the test
        // cannot load it by accident. A successful call adds a reference, which dlclose gives
        // back.
        void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(dlsym(handle, kOutputTable), outputTable);
        EXPECT_EQ(dlsym(handle, kInputTable), inputTable);
        dlclose(handle);
    }
}

// Type information that the compiler emits wherever a type is used (weak or unique) is no copy.
TEST(EntityRegistration, OlvaneCarriesNoCopyOfTheEntityClasses) {
    const auto olvane = ReadDynamicSection(OLVANE_LIBRARY_FILE);
    for (const std::string cls :
         {"9VectorEnt", "7BaseEnt", "10ProfileEnt", "7LineEnt", "6ArcEnt", "10EllipseEnt", "7Profile"}) {
        // Each prefix is joined to a length-prefixed class name and matched at the start of the
        // symbol: _ZTV7LineEnt is LineEnt's vtable. The length keeps 7Profile from matching
        // 10ProfileEnt.
        for (const std::string prefix : {"_ZN", "_ZNK", "_ZTV", "_ZTI", "_ZTS", "_ZNSt"}) {
            for (const auto& symbol : olvane.symbols)
                EXPECT_FALSE(symbol.defined && !symbol.vague && symbol.name.rfind(prefix + cls, 0) == 0)
                    << symbol.name;
        }
    }
}

TEST(EntityRegistration, EveryKindIsWrittenAndReadWithOlvaneLoaded) {
    ASSERT_NE(olvane_test::OlvaneHandle(), nullptr) << dlerror();
    const std::vector<std::shared_ptr<ProfileEnt>> entities = {
        std::make_shared<LineEnt>(VectorEnt{0, 0, 0}, VectorEnt{1, 2, 3}),
        std::make_shared<ArcEnt>(),
        std::make_shared<EllipseEnt>(),
    };
    // The inner scope matters: cereal's JSON output archive closes the document in its destructor,
    // so the text is complete only after it.
    std::stringstream text;
    {
        cereal::JSONOutputArchive out(text);
        for (const auto& entity : entities)
            out(entity);
    }
    for (const char* name : {"\"LineEnt\"", "\"ArcEnt\"", "\"EllipseEnt\""})
        EXPECT_NE(text.str().find(name), std::string::npos) << name;

    // Sized beforehand because the entities were written one by one, with no count in the archive.
    std::vector<std::shared_ptr<ProfileEnt>> loaded(entities.size());
    {
        cereal::JSONInputArchive in(text);
        for (auto& entity : loaded)
            in(entity);
    }
    for (const auto& entity : loaded)
        ASSERT_NE(entity, nullptr);
    EXPECT_EQ(loaded[0]->EntType(), kLineEntType);
    // The coordinate shows that the entity's data came back, not just its kind.
    EXPECT_EQ(static_cast<const LineEnt&>(*loaded[0]).m_endPt.z, 3.0);
    EXPECT_EQ(loaded[1]->EntType(), kArcEntType);
    EXPECT_EQ(loaded[2]->EntType(), kEllipseEntType);
}

} // namespace
