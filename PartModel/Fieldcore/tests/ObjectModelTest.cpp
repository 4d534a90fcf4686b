// Interface identifiers, the views every engine object answers, and destruction through any view.
#include "PartModelFixture.h"
#include "PartModelParametersOpenCL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace FieldcoreTest;

// The 16 bytes of a registry-form identifier: the first three fields little-endian, unless `bigEndian`.
InterfaceId fromRegistryForm(const std::string& text, bool bigEndian = false) {
    unsigned data1 = 0, data2 = 0, data3 = 0, tail[8] = {};
    const int fields =
        std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &data1, &data2, &data3, &tail[0],
                    &tail[1], &tail[2], &tail[3], &tail[4], &tail[5], &tail[6], &tail[7]);
    // All eleven numbers have to be read. Fields that were not reached stay 0, and the text is
    // shown with the failure.
    EXPECT_EQ(fields, 11) << text;
    InterfaceId id{};
    // Writes the low byte first by default, so 0x01020304 becomes 04 03 02 01. With bigEndian the
    // first shift is 24 and the order is 01 02 03 04. The last eight values are single bytes, so
    // the flag does not touch them.
    const auto put = [&](std::size_t at, unsigned value, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::size_t shift = 8 * (bigEndian ? bytes - 1 - i : i);
            id.bytes[at + i] = static_cast<std::uint8_t>(value >> shift);
        }
    };
    put(0, data1, 4);
    put(4, data2, 2);
    put(6, data3, 2);
    for (std::size_t i = 0; i < 8; ++i) {
        id.bytes[8 + i] = static_cast<std::uint8_t>(tail[i]);
    }
    return id;
}

struct IdentifierCase {
    const char* name;
    InterfaceId id;
    const char* registryForm;
    std::array<std::uint8_t, 16> storageOrder;
};

// A row's position here is also its position in ObjectViews::views. A new row needs an entry in
// storageViews() and in the part model's list as well, or the tests would read past the end of
// those vectors.
const IdentifierCase kIdentifiers[] = {
    {"IPeloUnknown",
     interfaceIdOf<IPeloUnknown>,
     "{b9db11fc-75ac-4e72-8b06-cf57c12fad93}",
     {0xfc, 0x11, 0xdb, 0xb9, 0xac, 0x75, 0x72, 0x4e, 0x8b, 0x06, 0xcf, 0x57, 0xc1, 0x2f, 0xad, 0x93}},
    {"IFieldcoreStorage",
     interfaceIdOf<IFieldcoreStorage>,
     "{a8431954-3971-471d-9fd9-34e8a0476023}",
     {0x54, 0x19, 0x43, 0xa8, 0x71, 0x39, 0x1d, 0x47, 0x9f, 0xd9, 0x34, 0xe8, 0xa0, 0x47, 0x60, 0x23}},
    {"IFieldcoreStorageFinalizable",
     interfaceIdOf<IFieldcoreStorageFinalizable>,
     "{d106e139-4b64-44b6-8985-b9618040ad56}",
     {0x39, 0xe1, 0x06, 0xd1, 0x64, 0x4b, 0xb6, 0x44, 0x89, 0x85, 0xb9, 0x61, 0x80, 0x40, 0xad, 0x56}},
    {"IFieldcorePartModelParameters",
     interfaceIdOf<IFieldcorePartModelParameters>,
     "{4418133e-d607-4f21-bfdf-c47e4ff47e5e}",
     {0x3e, 0x13, 0x18, 0x44, 0x07, 0xd6, 0x21, 0x4f, 0xbf, 0xdf, 0xc4, 0x7e, 0x4f, 0xf4, 0x7e, 0x5e}},
    {"IFieldcoreStorageAllocationTrackable",
     interfaceIdOf<IFieldcoreStorageAllocationTrackable>,
     "{d0a01bfb-eb7e-4ca1-ac0d-9991d67129f0}",
     {0xfb, 0x1b, 0xa0, 0xd0, 0x7e, 0xeb, 0xa1, 0x4c, 0xac, 0x0d, 0x99, 0x91, 0xd6, 0x71, 0x29, 0xf0}},
    {"IFieldcoreStorageNCICountable",
     interfaceIdOf<IFieldcoreStorageNCICountable>,
     "{0092d9eb-417d-47c0-a11e-996cf2645ad0}",
     {0xeb, 0xd9, 0x92, 0x00, 0x7d, 0x41, 0xc0, 0x47, 0xa1, 0x1e, 0x99, 0x6c, 0xf2, 0x64, 0x5a, 0xd0}},
    {"IFieldcoreIsosurfaceExtractor",
     interfaceIdOf<IFieldcoreIsosurfaceExtractor>,
     "{b4c8f86c-a1b6-4b6d-968c-be0a25f6c107}",
     {0x6c, 0xf8, 0xc8, 0xb4, 0xb6, 0xa1, 0x6d, 0x4b, 0x96, 0x8c, 0xbe, 0x0a, 0x25, 0xf6, 0xc1, 0x07}},
};

// Each identifier is checked against the listed bytes and against the parsed text, so a slip in
// either form, or in the conversion, makes one of the two fail.
TEST(InterfaceIdentifiers, MatchTheRegistryFormInStorageOrder) {
    for (const IdentifierCase& c : kIdentifiers) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.id.bytes, c.storageOrder);
        EXPECT_EQ(c.id, fromRegistryForm(c.registryForm));
    }
}

// An object and the view it must answer for each identifier, in table order (null where it answers none).
struct ObjectViews {
    std::string name;
    std::unique_ptr<IPeloUnknown> object;
    // Addresses inside `object`. Moving this struct moves only the owning pointer and not the
    // object, so they stay valid.
    std::vector<void*> views;
};

// Each cast happens before the conversion to void*, so an entry is the address of that interface's
// own part of the object. Converting &storage directly would give one address for all of them. The
// nulls cover the part model's interfaces and the extractor's.
template <class Object> std::vector<void*> storageViews(Object& storage) {
    return {static_cast<IPeloUnknown*>(&storage),
            static_cast<IFieldcoreStorage*>(&storage),
            static_cast<IFieldcoreStorageFinalizable*>(&storage),
            nullptr,
            nullptr,
            nullptr,
            nullptr};
}

std::vector<ObjectViews> everyObjectKind() {
    std::vector<ObjectViews> objects;
    std::unique_ptr<IPeloUnknown> cpu = Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, 4);
    // Taken while `cpu` still owns the object, because the move below leaves that pointer null.
    std::vector<void*> cpuViews = storageViews(cpuStorage(*cpu));
    objects.push_back({"CPU storage", std::move(cpu), cpuViews});
    // These backend numbers must all lead to the OpenCL storage. The cast to a reference below
    // throws std::bad_cast for an object of another type.
    for (int backend : {1, 5, -1}) {
        std::unique_ptr<IPeloUnknown> openCl =
            Fieldcore::createPlatformSpecificStorage(static_cast<Fieldcore::Backend>(backend), 4);
        auto& storage = dynamic_cast<Fieldcore::StorageBase<Fieldcore::PartModelParametersOpenCL>&>(*openCl);
        // `storage` refers to the object and not to the pointer, so it can still be used after the
        // move.
        objects.push_back(
            {"OpenCL storage, backend " + std::to_string(backend), std::move(openCl), storageViews(storage)});
    }
    std::unique_ptr<IPeloUnknown> model = buildPartModel({TestRun{pointsAlongX(3)}});
    Fieldcore::CpuPartModel& part = cpuPartModel(*model);
    // The last entry is null because the model creates extractors but does not answer as one.
    std::vector<void*> modelViews = {static_cast<IPeloUnknown*>(&part),
                                     nullptr,
                                     nullptr,
                                     static_cast<IFieldcorePartModelParameters*>(&part),
                                     static_cast<IFieldcoreStorageAllocationTrackable*>(&part),
                                     static_cast<IFieldcoreStorageNCICountable*>(&part),
                                     nullptr};
    objects.push_back({"part model", std::move(model), modelViews});
    return objects;
}

TEST(QueryInterface, EveryObjectAnswersItsOwnViewsAndNullOtherwise) {
    for (ObjectViews& object : everyObjectKind()) {
        SCOPED_TRACE(object.name);
        EXPECT_EQ(object.object->queryInterface(interfaceIdOf<IPeloUnknown>), object.object.get());
        for (std::size_t i = 0; i < std::size(kIdentifiers); ++i) {
            SCOPED_TRACE(kIdentifiers[i].name);
            // Compares plain addresses, so a view of the right object with the wrong pointer
            // adjustment fails too.
            EXPECT_EQ(object.object->queryInterface(kIdentifiers[i].id), object.views[i]);
        }
    }
}

TEST(QueryInterface, ExtractorAnswersRootAndItsOwnView) {
    std::unique_ptr<IPeloUnknown> model = buildPartModel({TestRun{pointsAlongX(3)}});
    // Declared after the model, so it is destroyed before it. everyObjectKind() has no extractor,
    // which is why this test stands apart.
    std::unique_ptr<IFieldcoreIsosurfaceExtractor> extractor =
        Fieldcore::query<IFieldcorePartModelParameters>(*model)->createIsosurfaceExtractor();
    ASSERT_NE(extractor, nullptr);
    auto& object = dynamic_cast<IPeloUnknown&>(*extractor);
    EXPECT_EQ(object.queryInterface(interfaceIdOf<IPeloUnknown>), &object);
    EXPECT_EQ(object.queryInterface(interfaceIdOf<IFieldcoreIsosurfaceExtractor>), extractor.get());
    for (const IdentifierCase& c : kIdentifiers) {
        // The two identifiers the extractor does answer are checked above; the rest of the table
        // must give null.
        if (c.id != interfaceIdOf<IPeloUnknown> && c.id != interfaceIdOf<IFieldcoreIsosurfaceExtractor>) {
            EXPECT_EQ(object.queryInterface(c.id), nullptr) << c.name;
        }
    }
}

TEST(QueryInterface, NearMissesOfKnownIdentifiersGiveNull) {
    for (ObjectViews& object : everyObjectKind()) {
        SCOPED_TRACE(object.name);
        for (const IdentifierCase& c : kIdentifiers) {
            SCOPED_TRACE(c.name);
            // The same text with its first three fields in the other byte order must not be
            // recognised.
            EXPECT_EQ(object.object->queryInterface(fromRegistryForm(c.registryForm, true)), nullptr);
            for (std::size_t at = 0; at < 16; ++at) {
                InterfaceId nearMiss = c.id;
                // Flips the lowest bit of one byte at a time, which makes 16 near misses per
                // identifier. A comparison that skips a byte fails at that byte.
                nearMiss.bytes[at] ^= 0x01;
                EXPECT_EQ(object.object->queryInterface(nearMiss), nullptr) << "byte " << at;
            }
        }
        EXPECT_EQ(object.object->queryInterface(InterfaceId{}), nullptr);
    }
}

TEST(QueryInterface, ViewsAreDistinctAndOnlyTheRootSharesTheObjectsAddress) {
    for (ObjectViews& object : everyObjectKind()) {
        SCOPED_TRACE(object.name);
        std::vector<void*> answered;
        for (void* view : object.views) {
            if (view != nullptr) {
                answered.push_back(view);
            }
        }
        // Compares each pair once. The views are separate base parts of one object, so no two may
        // share an address.
        for (std::size_t i = 0; i < answered.size(); ++i) {
            for (std::size_t j = i + 1; j < answered.size(); ++j) {
                EXPECT_NE(answered[i], answered[j]);
            }
        }
        // The first entry is the root, which is never null. As the entries all differ, no other
        // view can have this address.
        EXPECT_EQ(answered.front(), static_cast<void*>(object.object.get()));
    }
}

// Releasing through each view frees the whole object; the sanitizer build reports any leak or mismatch.
template <class Interface> void destroyThrough(std::unique_ptr<IPeloUnknown> object) {
    // Looked up while `object` still owns everything, so a failed assertion below leaks nothing.
    Interface* view = Fieldcore::query<Interface>(*object);
    ASSERT_NE(view, nullptr);
    // Without this the unique_ptr would delete the object a second time on return.
    object.release();
    // The view may point into the middle of the object, so this depends on the interface having a
    // virtual destructor.
    delete view;
}

TEST(Destruction, ThroughAnyViewFreesTheWholeObject) {
    for (Fieldcore::Backend backend : {Fieldcore::Backend::X64, Fieldcore::Backend::OpenCL}) {
        // destroyThrough() consumes what it is given, so each call gets a fresh object. The sizes
        // include 0 to cover a storage created empty.
        destroyThrough<IFieldcoreStorage>(Fieldcore::createPlatformSpecificStorage(backend, 100));
        destroyThrough<IFieldcoreStorageFinalizable>(Fieldcore::createPlatformSpecificStorage(backend, 0));
        destroyThrough<IPeloUnknown>(Fieldcore::createPlatformSpecificStorage(backend, 1));
    }
    const std::vector<TestRun> runs{TestRun{pointsAlongX(B + 3)}, TestRun{pointsAlongX(2)}};
    destroyThrough<IPeloUnknown>(buildPartModel(runs));
    destroyThrough<IFieldcorePartModelParameters>(buildPartModel(runs));
    destroyThrough<IFieldcoreStorageAllocationTrackable>(buildPartModel(runs));
    destroyThrough<IFieldcoreStorageNCICountable>(buildPartModel(runs));
}

TEST(Destruction, StorageAndPartModelOutliveEachOtherEitherWay) {
    for (bool storageFirst : {true, false}) {
        std::unique_ptr<IPeloUnknown> storage = makeCpuStorage({TestRun{pointsAlongX(5)}});
        std::unique_ptr<IPeloUnknown> model = finalizeStorage(*storage);
        // In the first round the model is read after its storage has gone; in the second the
        // storage outlives the model.
        if (storageFirst) {
            storage.reset();
        }
        // A view into the model, so it must not be used after model.reset().
        auto* counts = Fieldcore::query<IFieldcoreStorageNCICountable>(*model);
        EXPECT_EQ(counts->getPointCount(), 5u);
        model.reset();
        // Does nothing in the first round, where the pointer is already empty.
        storage.reset();
    }
}

} // namespace
