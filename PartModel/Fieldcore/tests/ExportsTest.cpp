// The shared library of this build exports exactly the engine's two functions and serves through them alone.
#include "Simd.h"

#include "Fieldcore/Fieldcore.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// The names are mangled, so they contain the parameter types: changing a signature changes the
// symbol, and both the list comparison and the lookups fail.
const char* const kCreateStorageSymbol = "_ZN9Fieldcore29createPlatformSpecificStorageENS_7BackendEl";
const char* const kNativeAlignmentSymbol = "_ZN9Fieldcore18getNativeAlignmentENS_7BackendE";

// Runs nm on the library and collects the names it prints. If the command cannot be started, a
// test failure is recorded and the set comes back empty.
std::set<std::string> definedDynamicSymbols(const std::string& library) {
    std::set<std::string> symbols;
    const std::string command = "nm -D --defined-only '" + library + "'";
    // pclose serves as the deleter, so the pipe is closed on each way out; unique_ptr does not
    // call it for a null pipe.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return symbols;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        // A line counts only if it has address, type and name; lines with fewer fields are
        // ignored.
        if (fields >> address >> type >> name) {
            symbols.insert(name);
        }
    }
    return symbols;
}

// RTLD_NOW makes unresolved symbols fail at loading and not at a later call, and RTLD_LOCAL keeps
// the library's symbols out of the global scope. Closing happens in the destructor, so function
// pointers from find are valid only while this object lives.
struct LoadedLibrary {
    void* handle = dlopen(FIELDCORE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ~LoadedLibrary() {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
    template <class Function> Function* find(const char* symbol) const {
        // dlsym gives null for a missing symbol, so callers check the result before using it.
        return reinterpret_cast<Function*>(dlsym(handle, symbol));
    }
};

TEST(Exports, LibraryDefinesExactlyTheTwoFunctions) {
    const std::set<std::string> expected{kCreateStorageSymbol, kNativeAlignmentSymbol};
    EXPECT_EQ(definedDynamicSymbols(FIELDCORE_LIBRARY_FILE), expected);
}

TEST(Exports, NativeAlignmentFollowsTheBuildsVectorWidth) {
    const std::string isa = FIELDCORE_TEST_ISA;
    const std::int64_t cpuBlock = isa == "SSE2" ? 32 : 64;
    EXPECT_EQ(static_cast<std::int64_t>(Fieldcore::kBlockSize), cpuBlock);

    LoadedLibrary library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    auto* nativeAlignment = library.find<decltype(Fieldcore::getNativeAlignment)>(kNativeAlignmentSymbol);
    ASSERT_NE(nativeAlignment, nullptr);
    // Runs the same checks on the loaded function and on the one linked into the test. Backend
    // values outside the known ones, here -1 and 5, get 16.
    for (auto* alignment : {nativeAlignment, &Fieldcore::getNativeAlignment}) {
        EXPECT_EQ(alignment(Fieldcore::Backend::X64), cpuBlock);
        EXPECT_EQ(alignment(Fieldcore::Backend::OpenCL), 16);
        EXPECT_EQ(alignment(static_cast<Fieldcore::Backend>(-1)), 16);
        EXPECT_EQ(alignment(static_cast<Fieldcore::Backend>(5)), 16);
    }
}

TEST(Exports, LoadedLibraryBuildsAndCountsAPartModel) {
    LoadedLibrary library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    auto* createStorage =
        library.find<decltype(Fieldcore::createPlatformSpecificStorage)>(kCreateStorageSymbol);
    ASSERT_NE(createStorage, nullptr);

    Fieldcore::RunParameters parameters{};
    parameters.width = 4.0;
    parameters.height = 2.0;
    // The run keeps a pointer to the parameters, so they must stay alive while the run is in use.
    Fieldcore::ToolpathRun run{std::vector<Fieldcore::ToolpathPoint>(3), &parameters};
    for (std::size_t i = 0; i < run.points.size(); ++i) {
        run.points[i].position = {static_cast<double>(i), 0.0, 0.0};
        run.points[i].heightAxis = {0.0, 0.0, 1.0};
    }
    std::unique_ptr<IPeloUnknown> storage = createStorage(Fieldcore::Backend::X64, 10);
    Fieldcore::query<IFieldcoreStorage>(*storage)->appendRun(run);
    Fieldcore::query<IFieldcoreStorage>(*storage)->markBoundary();
    std::unique_ptr<IPeloUnknown> model =
        Fieldcore::query<IFieldcoreStorageFinalizable>(*storage)->finalize();
    ASSERT_NE(model, nullptr);
    auto* counts = Fieldcore::query<IFieldcoreStorageNCICountable>(*model);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->getPointCount(), 3u);
    EXPECT_EQ(counts->getRunCount(), 1u);
    EXPECT_EQ(counts->getMarkCount(), 1u);
    auto* field = Fieldcore::query<IFieldcorePartModelParameters>(*model);
    ASSERT_NE(field, nullptr);
    EXPECT_NEAR(field->evaluatePoint(1.0, 0.0, 1.0), -1.0, 1e-5); // on the axis of the bead, half height 1
    // Model and storage go before the library is closed, since their destructors are code inside
    // it.
    model.reset();
    storage.reset();
}

} // namespace
