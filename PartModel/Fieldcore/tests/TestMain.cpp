// Runs one engine build's tests, or skips them all when this processor cannot execute that build.
#include "FieldcoreBuilds.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class InstructionSetGate : public ::testing::Environment {
public:
    explicit InstructionSetGate(const FieldcoreBuilds::Build& build) : build_(build) {}

    void SetUp() override {
        if (!build_.processorRuns()) {
            GTEST_SKIP() << "this processor cannot run the " << build_.name << " build";
        }
    }

private:
    const FieldcoreBuilds::Build& build_;
};

} // namespace

// The engine reports exhausted memory as std::bad_alloc, which needs the allocator to answer null for a
// request too large to serve; the sanitizer's allocator would otherwise end the process. Unused in plain
// builds.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

int main(int argc, char** argv) {
    const FieldcoreBuilds::Build* build = FieldcoreBuilds::buildNamed(FIELDCORE_TEST_ISA);
    if (build == nullptr) {
        std::fprintf(stderr, "the build " FIELDCORE_TEST_ISA " is missing from FieldcoreBuilds.h\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new InstructionSetGate(*build));
    return RUN_ALL_TESTS();
}
