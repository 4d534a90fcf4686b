/*
 * Pins the exact JSON text that cereal's archives write for entities behind shared and unique
 * pointers, and checks what loading makes of good, edited and broken text. Save and Load each wrap
 * one archive around a string, and a callback names the values that pass through it. Expected
 * output is put together by Document from raw literals, while EllipseText builds input whose keys
 * a test can change, drop or reorder. Failure tests mostly go through LoadFailure and compare the
 * exception's message. The round trips start from EntitiesOfEveryKind and end in ExpectSameFields,
 * which compares stored fields directly instead of relying on the entities' own equality.
 */
#include "profile/EntityRegistration.h"

#include <cereal/archives/binary.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Output = cereal::JSONOutputArchive;
using Input = cereal::JSONInputArchive;

// One value per line, no indentation: the exact text stays readable in the expectations.
std::string Save(const std::function<void(Output&)>& write) {
    std::ostringstream text;
    {
        // The archive writes its closing brace in its destructor, so the inner block has to end
        // before the text is read; otherwise the string would lack the final brace.
        Output ar(text, Output::Options::NoIndent());
        write(ar);
    }
    return text.str();
}

void Load(const std::string& text, const std::function<void(Input&)>& read) {
    // The archive parses the whole stream in its constructor, so text that cannot be parsed fails
    // there, before the callback runs.
    std::istringstream in(text);
    Input ar(in);
    read(ar);
}

// The text must hold the entity under the top-level key "entity". The pointer starts out empty, so
// whatever comes back was made by the archive.
std::shared_ptr<ProfileEnt> LoadShared(const std::string& text) {
    std::shared_ptr<ProfileEnt> entity;
    Load(text, [&](Input& ar) { ar(cereal::make_nvp("entity", entity)); });
    return entity;
}

// Returned as a pointer to the base class, so the archive has to record which class the object
// really is. Level and colour are left to the constructor's defaults, and kFirstLine expects them
// to be 1 and 10.
std::shared_ptr<ProfileEnt> UnitLine() {
    return std::make_shared<LineEnt>(VectorEnt(0, 0, 0), VectorEnt(1, 0, 0));
}

// The message of the exception that loading the text throws, with its kind checked.
template <class Exception> std::string LoadFailure(const std::string& text) {
    // Only the requested kind and kinds derived from it are caught; another exception escapes and
    // fails the test. cereal's RapidJSONException derives from cereal::Exception, so asking for
    // the latter accepts both.
    try {
        LoadShared(text);
    } catch (const Exception& e) {
        return e.what();
    }
    // ADD_FAILURE does not return, which a function with a result needs; FAIL and the ASSERT
    // macros only work where the return type is void.
    ADD_FAILURE() << "loading did not throw";
    return {};
}

// The archive's document: one line per value, top-level values in order.
std::string Document(const std::vector<std::pair<std::string, std::string>>& values) {
    // Values are inserted as raw JSON, so a string must bring its own quotes. For {"a", "1"} and
    // {"b", "2"} the lines are {, "a": 1, then "b": 2 and }.
    std::string text = "{";
    for (const auto& [name, value] : values) {
        // The text is longer than the opening brace once a value has been added, which is what
        // decides whether a comma is due.
        text += (text.size() > 1 ? ",\n\"" : "\n\"") + name + "\": " + value;
    }
    return text + "\n}";
}

// A line with level 1, colour 10, from (0, 0, 0) to (1, 0, 0), as the first entity of an archive.
constexpr const char* kFirstLine = R"({
"polymorphic_id": 2147483649,
"polymorphic_name": "LineEnt",
"ptr_wrapper": {
"id": 2147483649,
"data": {
"cereal_class_version": 0,
"ProfileEnt": {
"cereal_class_version": 0,
"BaseEnt": {
"cereal_class_version": 0,
"m_level": 1,
"m_color": 10
}
},
"m_startPt": {
"cereal_class_version": 0,
"x": 0.0,
"y": 0.0,
"z": 0.0
},
"m_endPt": {
"x": 1.0,
"y": 0.0,
"z": 0.0
}
}
}
})";

// 2147483649 is 2^31 + 1: the high bit marks an id seen for the first time, with its name or data
// following, and the low bits count from 1. A class version is written once per archive, so
// m_startPt carries the one for VectorEnt and m_endPt has none.
TEST(EntityJson, FirstEntityCarriesNameIdsAndEveryVersion) {
    const auto line = UnitLine();
    EXPECT_EQ(Save([&](Output& ar) { ar(cereal::make_nvp("entity", line)); }),
              Document({{"entity", kFirstLine}}));
}

// Ids and versions are remembered for the life of one archive, so all three pointers must go
// through the same Save call for the short forms to appear.
TEST(EntityJson, SecondEntityAndRepeatedPointerCarryOnlyIds) {
    const auto first = UnitLine();
    const std::shared_ptr<ProfileEnt> second =
        std::make_shared<LineEnt>(VectorEnt(1, 0, 0), VectorEnt(1, 2.5, -3), 4, 7);
    const std::string text = Save([&](Output& ar) {
        ar(cereal::make_nvp("first", first), cereal::make_nvp("second", second),
           cereal::make_nvp("again", first));
    });
    // The class name is already known, so its id is a plain 1 with no name. The object is new, so
    // its pointer id is 2^31 + 2 and its data follows. No versions appear, because the first line
    // already wrote them for every class involved.
    const char* secondLine = R"({
"polymorphic_id": 1,
"ptr_wrapper": {
"id": 2147483650,
"data": {
"ProfileEnt": {
"BaseEnt": {
"m_level": 4,
"m_color": 7
}
},
"m_startPt": {
"x": 1.0,
"y": 0.0,
"z": 0.0
},
"m_endPt": {
"x": 1.0,
"y": 2.5,
"z": -3.0
}
}
}
})";
    // Without the high bit, id 1 refers back to the object stored under "first", so no data
    // follows.
    const char* again = R"({
"polymorphic_id": 1,
"ptr_wrapper": {
"id": 1
}
})";
    EXPECT_EQ(text, Document({{"first", kFirstLine}, {"second", secondLine}, {"again", again}}));

    std::shared_ptr<ProfileEnt> firstLoaded, secondLoaded, againLoaded;
    Load(text, [&](Input& ar) {
        ar(cereal::make_nvp("first", firstLoaded), cereal::make_nvp("second", secondLoaded),
           cereal::make_nvp("again", againLoaded));
    });
    ASSERT_TRUE(firstLoaded && secondLoaded);
    // Compares addresses, not contents: the repeated pointer must share the object loaded first,
    // while the second line must be an object of its own.
    EXPECT_EQ(againLoaded, firstLoaded);
    EXPECT_NE(secondLoaded, firstLoaded);
    const auto& line = dynamic_cast<const LineEnt&>(*secondLoaded);
    EXPECT_EQ(line.m_level, 4);
    EXPECT_EQ(line.m_color, 7);
    EXPECT_EQ(line.m_endPt.y, 2.5);
    EXPECT_EQ(line.m_endPt.z, -3.0);
}

// Class names and pointers are numbered separately, but here both are at their second entry, so
// both ids are 2^31 + 2. The line has already written the versions of ProfileEnt, BaseEnt and
// VectorEnt, which leaves only the one for ArcEnt.
TEST(EntityJson, ArcAfterLineStartsWithItsOwnVersionOnly) {
    const auto line = UnitLine();
    auto arc = std::make_shared<ArcEnt>();
    arc->m_center = VectorEnt(2, 3, 4);
    arc->m_radius = 1.5;
    arc->m_startAngle = 0.25;
    arc->m_sweepAngle = -3.0;
    // The fields are set through the concrete type, but saving goes through a base pointer as in
    // the other tests; the pointer's static type decides which id form the archive writes.
    const std::shared_ptr<ProfileEnt> arcEnt = arc;
    const char* arcText = R"({
"polymorphic_id": 2147483650,
"polymorphic_name": "ArcEnt",
"ptr_wrapper": {
"id": 2147483650,
"data": {
"cereal_class_version": 0,
"ProfileEnt": {
"BaseEnt": {
"m_level": 1,
"m_color": 10
}
},
"m_center": {
"x": 2.0,
"y": 3.0,
"z": 4.0
},
"m_radius": 1.5,
"m_startAngle": 0.25,
"m_sweepAngle": -3.0
}
}
})";
    EXPECT_EQ(Save([&](Output& ar) { ar(cereal::make_nvp("line", line), cereal::make_nvp("arc", arcEnt)); }),
              Document({{"line", kFirstLine}, {"arc", arcText}}));
}

TEST(EntityJson, EmptyPointerIsIdZeroAloneAndLoadsEmpty) {
    const std::shared_ptr<ProfileEnt> empty;
    const std::string text = Save([&](Output& ar) { ar(cereal::make_nvp("entity", empty)); });
    EXPECT_EQ(text, Document({{"entity", "{\n\"polymorphic_id\": 0\n}"}}));
    // Starts from a filled pointer, so the test shows that loading id 0 resets it and does not
    // merely leave it alone.
    auto loaded = UnitLine();
    Load(text, [&](Input& ar) { ar(cereal::make_nvp("entity", loaded)); });
    EXPECT_EQ(loaded, nullptr);
}

TEST(EntityJson, UniquePointerHoldsValidInsteadOfId) {
    const std::unique_ptr<ProfileEnt> line =
        std::make_unique<LineEnt>(VectorEnt(0, 0, 0), VectorEnt(1, 0, 0));
    // A unique pointer has no other owners to refer back to, so the wrapper holds a flag where a
    // shared pointer has an id. The rest of the text is the same.
    std::string expected = kFirstLine;
    // The opening quote matters: "polymorphic_id" has the same number earlier in the text, but
    // there an underscore precedes id, so the search lands on the wrapper's key.
    const std::string id = "\"id\": 2147483649";
    expected.replace(expected.find(id), id.size(), "\"valid\": 1");
    EXPECT_EQ(Save([&](Output& ar) { ar(cereal::make_nvp("entity", line)); }),
              Document({{"entity", expected}}));
}

// The text form of one ellipse behind a shared pointer, built from its parts so tests can change,
// drop or reorder keys at any level.
using Members = std::vector<std::pair<std::string, std::string>>;

// Like Document but on one line, which is enough for input that is only parsed. Keys keep the
// order of the list, and an empty list gives {}.
std::string Object(const Members& members) {
    std::string text = "{";
    for (const auto& [key, value] : members) {
        text += (text.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
    }
    return text + "}";
}

// The defaults describe a valid first entity of an archive, so each class carries its version.
// Values are raw JSON text, which is why the name includes its own quotes. The nested objects
// ProfileEnt, BaseEnt and m_center are not in these lists; Text adds them.
struct EllipseText {
    std::string name = "\"EllipseEnt\"";
    Members base = {{"cereal_class_version", "0"}, {"m_level", "3"}, {"m_color", "5"}};
    Members profile = {{"cereal_class_version", "0"}};
    Members center = {{"cereal_class_version", "0"}, {"x", "1.0"}, {"y", "2.0"}, {"z", "3.0"}};
    Members data = {{"cereal_class_version", "0"}, {"m_majorRadius", "4.0"},
                    {"m_minorRadius", "2.0"},      {"m_angle", "0.5"},
                    {"m_startAngle", "1.0"},       {"m_sweepAngle", "2.0"}};
    std::string centerValue; // replaces the centre object when set

    std::string Text() const {
        // Works on copies, so the parts stay as the test set them and Text can be called again.
        Members profileMembers = profile;
        profileMembers.emplace_back("BaseEnt", Object(base));
        Members dataMembers = data;
        // The nested objects go after the first member, normally the class version. The data list
        // must therefore never be empty, or the insert position would lie past its end.
        dataMembers.insert(dataMembers.begin() + 1,
                           {{"ProfileEnt", Object(profileMembers)},
                            {"m_center", centerValue.empty() ? Object(center) : centerValue}});
        // The high bit in the id announces that data follows; a plain id would be looked up among
        // pointers already loaded.
        const Members pointer = {{"id", "2147483649"}, {"data", Object(dataMembers)}};
        return Object({{"entity", Object({{"polymorphic_id", "2147483649"},
                                          {"polymorphic_name", name},
                                          {"ptr_wrapper", Object(pointer)}})}});
    }
};

// A misspelt key fails the test here, so a case cannot pass by loading unchanged text. Only the
// first member with the key is changed.
void Set(Members& members, const std::string& key, const std::string& value) {
    for (auto& member : members) {
        if (member.first == key) {
            member.second = value;
            return;
        }
    }
    FAIL() << "no key " << key;
}

// Reports nothing when the key is absent. The text then stays whole, and LoadFailure complains
// that loading did not throw.
void Erase(Members& members, const std::string& key) {
    std::erase_if(members, [&](const auto& member) { return member.first == key; });
}

std::shared_ptr<EllipseEnt> LoadEllipse(const EllipseText& text) {
    auto ellipse = std::dynamic_pointer_cast<EllipseEnt>(LoadShared(text.Text()));
    // A non-fatal check, since the function returns a value. The result may still be null, so
    // callers check it again before using it.
    EXPECT_NE(ellipse, nullptr);
    return ellipse;
}

// A start angle of 7.0 is more than a full turn and a radius of -2 is negative, yet both must
// arrive unchanged: loading fills the fields and neither normalises nor rejects. The -2 also shows
// that a number without a decimal point is accepted for a double.
TEST(EntityJson, LoadingStoresValuesAsWrittenAndLeavesCachesClear) {
    EllipseText text;
    Set(text.data, "m_startAngle", "7.0");
    Set(text.data, "m_majorRadius", "-2");
    const auto ellipse = LoadEllipse(text);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->m_level, 3);
    EXPECT_EQ(ellipse->m_color, 5);
    EXPECT_EQ(ellipse->m_center.x, 1.0);
    EXPECT_EQ(ellipse->m_center.y, 2.0);
    EXPECT_EQ(ellipse->m_center.z, 3.0);
    EXPECT_EQ(ellipse->m_majorRadius, -2.0);
    EXPECT_EQ(ellipse->m_minorRadius, 2.0);
    EXPECT_EQ(ellipse->m_angle, 0.5);
    EXPECT_EQ(ellipse->m_startAngle, 7.0);
    EXPECT_EQ(ellipse->m_sweepAngle, 2.0);
    EXPECT_FALSE(ellipse->m_startPtValid);
    EXPECT_FALSE(ellipse->m_endPtValid);
}

TEST(EntityJson, KeysLoadInAnyOrderAndAnyVersionLoads) {
    EllipseText text;
    // Reversing moves the class version behind the fields it belongs to in the base, centre and
    // data objects, so keys have to be found by name and not by position.
    for (Members* members : {&text.base, &text.profile, &text.center, &text.data}) {
        std::reverse(members->begin(), members->end());
    }
    // The registered version is 0. A higher one in the text must neither be refused nor change how
    // the fields are read.
    Set(text.data, "cereal_class_version", "7");
    const auto reordered = LoadEllipse(text);
    const auto plain = LoadEllipse(EllipseText());
    ASSERT_TRUE(reordered && plain);
    // Equality alone would also hold if both loads went wrong in the same way, so a few values are
    // checked against the literals in EllipseText too.
    EXPECT_EQ(*reordered, *plain);
    EXPECT_EQ(reordered->m_level, 3);
    EXPECT_EQ(reordered->m_color, 5);
    EXPECT_EQ(reordered->m_center.x, 1.0);
}

TEST(EntityJson, MissingKeyIsNamedInTheMessage) {
    struct Case {
        // A pointer to member selects which of the key lists the case edits, so one table can
        // reach any level of the object.
        Members EllipseText::*part;
        const char* key;
    };
    // The class version is as mandatory as a field: leaving it out fails with the same message as
    // a lost colour or coordinate.
    for (const Case& c :
         {Case{&EllipseText::base, "m_color"}, Case{&EllipseText::base, "cereal_class_version"},
          Case{&EllipseText::center, "z"}, Case{&EllipseText::data, "m_sweepAngle"}}) {
        EllipseText text;
        Erase(text.*c.part, c.key);
        EXPECT_EQ(LoadFailure<cereal::Exception>(text.Text()),
                  std::string("JSON Parsing failed - provided NVP (") + c.key + ") not found");
    }
}

// No value is converted to fit its field. A quoted 0.5 is not a number, 1.5 is not an integer,
// 3000000000 exceeds the 32-bit maximum of 2147483647, and -1 cannot be an unsigned version. The
// expected texts are the conditions of rapidjson's own assertions, so they are tied to the
// library's source.
TEST(EntityJson, WrongJsonTypeFailsTheRapidJsonCheck) {
    struct Case {
        Members EllipseText::*part;
        const char* key;
        const char* value;
        const char* check;
    };
    for (const Case& c : {Case{&EllipseText::data, "m_angle", "\"0.5\"", "IsNumber()"},
                          Case{&EllipseText::center, "x", "null", "IsNumber()"},
                          Case{&EllipseText::base, "m_level", "1.5", "data_.f.flags & kIntFlag"},
                          Case{&EllipseText::base, "m_color", "3000000000", "data_.f.flags & kIntFlag"},
                          Case{&EllipseText::data, "cereal_class_version", "-1", "data_.f.flags & kUintFlag"},
                          Case{nullptr, "m_center", "5", "IsObject()"}}) {
        EllipseText text;
        // m_center is in none of the key lists, so Set could not find it. A null part sends the
        // value through centerValue instead, which replaces the whole object with the number 5.
        if (c.part) {
            Set(text.*c.part, c.key, c.value);
        } else {
            text.centerValue = c.value;
        }
        EXPECT_EQ(LoadFailure<cereal::RapidJSONException>(text.Text()),
                  std::string("rapidjson internal assertion failure: ") + c.check)
            << c.key;
    }
}

TEST(EntityJson, PointerErrorsComeFromTheLibrary) {
    // Id 5 has no high bit, so it refers to a pointer loaded earlier, and this archive has none.
    // The class name is registered, which lets the load get as far as that lookup.
    const std::string unknownId = R"({"entity": {"polymorphic_id": 2147483649, "polymorphic_name": "LineEnt",
        "ptr_wrapper": {"id": 5}}})";
    EXPECT_EQ(LoadFailure<cereal::Exception>(unknownId),
              "Error while trying to deserialize a smart pointer. Could not find id 5");
    EllipseText unregistered;
    unregistered.name = "\"CircleEnt\"";
    // Searching backwards from position 0 can only match at the start, so this checks a prefix and
    // leaves the rest of the library's message open.
    EXPECT_EQ(LoadFailure<cereal::Exception>(unregistered.Text())
                  .rfind("Trying to load an unregistered polymorphic type (CircleEnt)", 0),
              0u);

    // An id that names the pointer's own class: neither interface level can be made on its own.
    const std::string interfaceItself =
        R"({"entity": {"polymorphic_id": 1073741824, "ptr_wrapper": {"id": 2147483649, "data": {}}}})";
    const std::string refusal =
        "Cannot load a polymorphic type that is not default constructable and does not "
        "have a load_and_construct function";
    EXPECT_EQ(LoadFailure<cereal::Exception>(interfaceItself), refusal);
    std::shared_ptr<BaseEnt> root;
    // Written out by hand because LoadFailure always loads through a ProfileEnt pointer, and this
    // case needs the root class as the static type.
    try {
        Load(interfaceItself, [&](Input& ar) { ar(cereal::make_nvp("entity", root)); });
        ADD_FAILURE() << "a bare BaseEnt was loaded";
    } catch (const cereal::Exception& e) {
        EXPECT_EQ(e.what(), refusal);
    }
}

// A user's file may nest far deeper than any entity: the parse must not take the stack for its depth.
TEST(EntityJson, DeeplyNestedArraysFailTheLoadWithoutExhaustingTheStack) {
    constexpr std::size_t kDepth = 175'000;
    const std::string open(kDepth, '['), close(kDepth, ']');
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // The first two texts are well-formed, so parsing finishes and the failure comes from looking
    // up a key that is not there. The third ends inside the arrays, so the archive is left without
    // an object to read from.
    const Case cases[] = {
        {"as the entity", "{\"entity\": " + open + close + "}",
         "JSON Parsing failed - provided NVP (polymorphic_id) not found"},
        {"as the document", open + close, "JSON Parsing failed - provided NVP (entity) not found"},
        {"never closed", "{\"entity\": " + open, "rapidjson internal assertion failure: IsObject()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadFailure<cereal::Exception>(c.text), c.message) << c.what;
}

// Polymorphic saving looks up a binding for the pair of archive and class at run time. The code
// therefore compiles for a binary archive, and the lack of a binding only shows as an exception.
TEST(EntityJson, BindingsAreForTheJsonArchivesOnly) {
    std::ostringstream bytes;
    cereal::BinaryOutputArchive ar(bytes);
    try {
        ar(UnitLine());
        ADD_FAILURE() << "a binary archive wrote a line";
    } catch (const cereal::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Trying to save an unregistered polymorphic type (LineEnt)", 0),
                  0u);
    }
}

TEST(EntityJson, EveryClassVersionIsRegisteredAtLoadTime) {
    // Reads cereal's own version table, keyed by the hash of the type, and so depends on names
    // from its detail namespace. Looking up with find adds nothing, so a type has to be in the
    // table already.
    const auto& versions = cereal::detail::StaticObject<cereal::detail::Versions>::getInstance().mapping;
    for (const std::type_info* type :
         {&typeid(VectorEnt), &typeid(BaseEnt), &typeid(IntersectionPoint), &typeid(ProfileEnt),
          &typeid(LineEnt), &typeid(EllipseEnt), &typeid(ArcEnt), &typeid(ProfileList), &typeid(Profile),
          &typeid(ContourFlags)}) {
        const auto found = versions.find(std::type_index(*type).hash_code());
        // Must be fatal, because the next line reads through the iterator.
        ASSERT_NE(found, versions.end()) << type->name();
        EXPECT_EQ(found->second, 0u) << type->name();
    }
}

// Every stored field of the two entities is the same, bit for bit up to the sign of zero.
void ExpectSameFields(const ProfileEnt& actual, const ProfileEnt& expected) {
    // Fatal, so entities of different kinds stop here; the reference casts below would otherwise
    // throw std::bad_cast.
    ASSERT_EQ(actual.EntType(), expected.EntType());
    EXPECT_EQ(actual.m_level, expected.m_level);
    EXPECT_EQ(actual.m_color, expected.m_color);
    // 0.0 == -0.0 holds, so the sign bit is compared as well. NaN equals nothing, not even itself,
    // and would fail here, which is why it has a test of its own.
    const auto same = [](double a, double b) {
        EXPECT_TRUE(a == b && std::signbit(a) == std::signbit(b)) << a << " != " << b;
    };
    const auto samePoint = [&](const VectorEnt& a, const VectorEnt& b) {
        same(a.x, b.x);
        same(a.y, b.y);
        same(a.z, b.z);
    };
    if (const auto* line = dynamic_cast<const LineEnt*>(&actual)) {
        const auto& other = dynamic_cast<const LineEnt&>(expected);
        samePoint(line->m_startPt, other.m_startPt);
        samePoint(line->m_endPt, other.m_endPt);
    } else if (const auto* arc = dynamic_cast<const ArcEnt*>(&actual)) {
        const auto& other = dynamic_cast<const ArcEnt&>(expected);
        samePoint(arc->m_center, other.m_center);
        same(arc->m_radius, other.m_radius);
        same(arc->m_startAngle, other.m_startAngle);
        same(arc->m_sweepAngle, other.m_sweepAngle);
        // Only the loaded entity is checked. The expected one has had its end points queried, so
        // its caches are in use, and that state must not travel through the text.
        EXPECT_FALSE(arc->m_startPtValid || arc->m_endPtValid);
    } else {
        const auto& ellipse = dynamic_cast<const EllipseEnt&>(actual);
        const auto& other = dynamic_cast<const EllipseEnt&>(expected);
        samePoint(ellipse.m_center, other.m_center);
        same(ellipse.m_majorRadius, other.m_majorRadius);
        same(ellipse.m_minorRadius, other.m_minorRadius);
        same(ellipse.m_angle, other.m_angle);
        same(ellipse.m_startAngle, other.m_startAngle);
        same(ellipse.m_sweepAngle, other.m_sweepAngle);
        EXPECT_FALSE(ellipse.m_startPtValid || ellipse.m_endPtValid);
    }
}

// One entity of each kind with values no setter would keep: negative level and radius, angles beyond a
// turn, extreme and signed-zero doubles. The end points are queried so the caches are full when saved.
std::vector<std::shared_ptr<ProfileEnt>> EntitiesOfEveryKind() {
    // The largest and the smallest positive double probe both ends of the range, where too few
    // digits or a rounded exponent would show.
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kTiny = std::numeric_limits<double>::denorm_min();
    auto line = std::make_shared<LineEnt>(VectorEnt(-0.0, 0.1, kMax), VectorEnt(1e-300, -kTiny, 3.0),
                                          std::numeric_limits<std::int32_t>::min(), -1);
    auto arc = std::make_shared<ArcEnt>();
    arc->m_level = 7;
    arc->m_color = std::numeric_limits<std::int32_t>::max();
    // These need all their digits to come back unchanged: 0.1 + 0.2 is 0.30000000000000004, not
    // 0.3.
    arc->m_center = VectorEnt(1.0 / 3.0, -2.0 / 7.0, 0.1 + 0.2);
    arc->m_radius = -0.5;
    arc->m_startAngle = 9.0;
    // Standard JSON has no infinity, so this relies on the archive writing and reading it as an
    // extension.
    arc->m_sweepAngle = -std::numeric_limits<double>::infinity();
    auto ellipse = std::make_shared<EllipseEnt>();
    ellipse->m_center = VectorEnt(5, 6, -7);
    ellipse->m_majorRadius = 1.0;
    ellipse->m_minorRadius = 3.0;
    ellipse->m_angle = -12.5;
    ellipse->m_startAngle = 6.283185307179586;
    ellipse->m_sweepAngle = -6.283185307179586;
    std::vector<std::shared_ptr<ProfileEnt>> entities = {line, arc, ellipse};
    for (const auto& e : entities) {
        e->StartPt();
        e->EndPt();
    }
    return entities;
}

// Copies by the entity's real class, since copying through the base would lose the derived fields.
// A kind without a case of its own ends in the default branch, where the cast throws std::bad_cast
// unless it is an ellipse.
std::unique_ptr<ProfileEnt> UniqueCopy(const ProfileEnt& entity) {
    switch (entity.EntType()) {
    case kLineEntType:
        return std::make_unique<LineEnt>(dynamic_cast<const LineEnt&>(entity));
    case kArcEntType:
        return std::make_unique<ArcEnt>(dynamic_cast<const ArcEnt&>(entity));
    default:
        return std::make_unique<EllipseEnt>(dynamic_cast<const EllipseEnt&>(entity));
    }
}

TEST(EntityJson, EveryKindRoundTripsThroughSharedAndUniquePointers) {
    for (const auto& entity : EntitiesOfEveryKind()) {
        SCOPED_TRACE(entity->EntType());
        const std::string shared = Save([&](Output& ar) { ar(cereal::make_nvp("entity", entity)); });
        ExpectSameFields(*LoadShared(shared), *entity);

        // Saves the same object through the root class, so the library has to convert across both
        // levels, BaseEnt to ProfileEnt to the concrete class, in each direction.
        const std::shared_ptr<BaseEnt> root = entity;
        std::shared_ptr<BaseEnt> rootLoaded;
        Load(Save([&](Output& ar) { ar(cereal::make_nvp("entity", root)); }),
             [&](Input& ar) { ar(cereal::make_nvp("entity", rootLoaded)); });
        ExpectSameFields(dynamic_cast<const ProfileEnt&>(*rootLoaded), *entity);

        // A unique pointer cannot share the entity with the list, so it gets a copy; the
        // comparison is still made against the original.
        const std::unique_ptr<ProfileEnt> unique = UniqueCopy(*entity);
        std::unique_ptr<ProfileEnt> uniqueLoaded;
        Load(Save([&](Output& ar) { ar(cereal::make_nvp("entity", unique)); }),
             [&](Input& ar) { ar(cereal::make_nvp("entity", uniqueLoaded)); });
        ExpectSameFields(*uniqueLoaded, *entity);
    }
}

TEST(EntityJson, NaNRoundTrips) {
    auto arc = std::make_shared<ArcEnt>();
    arc->m_radius = std::numeric_limits<double>::quiet_NaN();
    const std::shared_ptr<ProfileEnt> entity = arc;
    const auto loaded = std::dynamic_pointer_cast<ArcEnt>(
        LoadShared(Save([&](Output& ar) { ar(cereal::make_nvp("entity", entity)); })));
    ASSERT_NE(loaded, nullptr);
    // Only being NaN is required; sign and payload are not compared.
    EXPECT_TRUE(std::isnan(loaded->m_radius));
}

TEST(EntityJson, LoadingIntoAnExistingEntityKeepsItsCacheFlags) {
    ArcEnt source;
    source.m_radius = 2.0;
    ArcEnt target;
    target.m_radius = 1.0;
    target.StartPt();
    target.EndPt();
    // The arc is passed by value, not by pointer, so loading writes into the existing object and
    // creates none. Only stored fields are written: the flags raised by StartPt and EndPt stay up,
    // and the points cached at radius 1 still count as valid at radius 2.
    Load(Save([&](Output& ar) { ar(cereal::make_nvp("arc", source)); }),
         [&](Input& ar) { ar(cereal::make_nvp("arc", target)); });
    EXPECT_EQ(target.m_radius, 2.0);
    EXPECT_TRUE(target.m_startPtValid);
    EXPECT_TRUE(target.m_endPtValid);
}

} // namespace
