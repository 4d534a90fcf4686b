// This process opens archives itself but carries no registration of its own: every name and relation
// it finds comes from the two libraries it loads.
#include "profile/EntityJson.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using SaveFn = void (*)(const std::shared_ptr<ProfileEnt>&, std::string&);
using LoadFn = void (*)(const std::string&, std::shared_ptr<ProfileEnt>&);
using TableFn = const void* (*)();

// The pointers stay null when the library or a symbol is not found, so the tests assert them
// before calling.
struct Probe {
    SaveFn save = nullptr;
    LoadFn load = nullptr;
    TableFn table = nullptr;
};

// Loads the library as a host loads an add-in: privately, resolving everything now. It stays loaded.
Probe Open(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    Probe probe;
    if (handle) {
        probe.save = reinterpret_cast<SaveFn>(dlsym(handle, "ProbeSave"));
        probe.load = reinterpret_cast<LoadFn>(dlsym(handle, "ProbeLoad"));
        probe.table = reinterpret_cast<TableFn>(dlsym(handle, "ProbeOutputTable"));
    }
    // An ASSERT cannot be used in a function that returns a value, so a failure is only recorded
    // here and the caller has to stop.
    EXPECT_TRUE(probe.save && probe.load && probe.table);
    return probe;
}

std::string SaveHere(const std::shared_ptr<ProfileEnt>& entity) {
    std::ostringstream text;
    {
        // The archive writes its closing brace when it is destroyed; the inner block ends its life
        // before the text is read.
        cereal::JSONOutputArchive ar(text);
        ar(cereal::make_nvp("entity", entity));
    }
    return text.str();
}

const auto& OutputTable() {
    return cereal::detail::StaticObject<
        cereal::detail::OutputBindingMap<cereal::JSONOutputArchive>>::getInstance();
}

const auto& InputTable() {
    return cereal::detail::StaticObject<
        cereal::detail::InputBindingMap<cereal::JSONInputArchive>>::getInstance();
}

// The casts from the base to the kind that the tables hold: one per step of inheritance.
std::size_t CastSteps(const std::type_info& base, const std::type_info& kind) {
    // The lookup gives a found flag and the chain of casts; no known path counts as 0 steps.
    const auto found = cereal::detail::PolymorphicCasters::lookup_if_exists(base, kind);
    return found.first ? found.second.size() : 0;
}

// The numbers are exact in binary, so they can be compared for equality after the trip through
// JSON.
std::shared_ptr<ProfileEnt> SomeArc() {
    auto arc = std::make_shared<ArcEnt>();
    arc->m_center = VectorEnt(1, 2, 3);
    arc->m_radius = 4.5;
    arc->m_startAngle = 0.75;
    arc->m_sweepAngle = -1.25;
    return arc;
}

void ExpectSomeArc(const std::shared_ptr<ProfileEnt>& entity) {
    const auto arc = std::dynamic_pointer_cast<ArcEnt>(entity);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_center.z, 3.0);
    EXPECT_EQ(arc->m_radius, 4.5);
    EXPECT_EQ(arc->m_startAngle, 0.75);
    EXPECT_EQ(arc->m_sweepAngle, -1.25);
}

// Has to run before the other test in the same process: libraries stay loaded, so the tables are
// empty only until the first Open.
TEST(EntityRegistration, EachLibraryRegistersOnLoadIntoOneSharedTable) {
    const auto line = std::make_shared<LineEnt>(VectorEnt(0, 0, 0), VectorEnt(1, 0, 0));
    EXPECT_TRUE(OutputTable().map.empty());
    // Without a registration the archive cannot name the dynamic type behind the base pointer, so
    // it throws.
    EXPECT_THROW(SaveHere(line), cereal::Exception);

    const Probe a = Open(PROBE_A);
    ASSERT_TRUE(a.table);
    // Equal addresses prove that library and process share one table, despite the hidden
    // visibility and private loading.
    EXPECT_EQ(a.table(), &OutputTable());
    EXPECT_EQ(OutputTable().map.size(), 3u);
    EXPECT_EQ(InputTable().map.size(), 3u);
    const std::string text = SaveHere(line);
    EXPECT_NE(text.find("\"polymorphic_name\": \"LineEnt\""), std::string::npos);

    // The second library registers the same three kinds again, and the counts must stay at 3.
    const Probe b = Open(PROBE_B);
    ASSERT_TRUE(b.table);
    EXPECT_EQ(b.table(), &OutputTable());
    EXPECT_EQ(OutputTable().map.size(), 3u);
    EXPECT_EQ(InputTable().map.size(), 3u);
    for (const std::type_info* kind : {&typeid(LineEnt), &typeid(ArcEnt), &typeid(EllipseEnt)}) {
        EXPECT_EQ(CastSteps(typeid(ProfileEnt), *kind), 1u) << kind->name();
        // One step further than from ProfileEnt, since the path leads through ProfileEnt to the
        // kind.
        EXPECT_EQ(CastSteps(typeid(BaseEnt), *kind), 2u) << kind->name();
    }
    EXPECT_EQ(SaveHere(line), text);
}

TEST(EntityRegistration, EitherLibraryReadsWhatTheOtherWrote) {
    const Probe a = Open(PROBE_A);
    const Probe b = Open(PROBE_B);
    ASSERT_TRUE(a.save && b.save);
    std::string text;
    a.save(SomeArc(), text);
    std::shared_ptr<ProfileEnt> loaded;
    b.load(text, loaded);
    ExpectSomeArc(loaded);

    b.save(SomeArc(), text);
    // Empties the pointer so that the second check cannot pass on the entity from the first load.
    loaded.reset();
    a.load(text, loaded);
    ExpectSomeArc(loaded);
}

} // namespace
