// The main job as its user runs it: the program, its output and its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

// status is the exit code, or -1 if the command could not be started or did not exit normally.
struct Outcome {
    int status;
    std::string output; // stdout and stderr together
};

// The arguments go unquoted into a shell command, so paths in them must hold no spaces or shell
// characters.
Outcome runMainJob(const std::string& arguments) {
    const std::string command =
        std::string(MAIN_JOB_PROGRAM) + " --engine-dir " + FIELDCORE_LIBRARY_DIR + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome{-1, {}};
    if (pipe == nullptr) {
        return outcome;
    }
    char buffer[4096];
    // Reads to the end of the output before pclose, so that the program can't stall on a full pipe
    // or lose its reader.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        outcome.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not an exit code, so it has to be unpacked before comparing it
    // with 0, 1 or 2.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class MainJobProgram : public ::testing::Test {
protected:
    // Each test gets a directory named after itself, so tests running side by side don't share
    // files. Any old STL is removed, so one found later was written by this run.
    void SetUp() override {
        directory =
            std::filesystem::path(::testing::TempDir()) /
            ("main_job_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(directory);
        stl = directory / "part.stl";
        std::filesystem::remove(stl);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::filesystem::path directory;
    std::filesystem::path stl;
};

TEST_F(MainJobProgram, TheSampleRunsEndToEndAndWritesAnStl) {
    const Outcome outcome = runMainJob("--output " + stl.string() + " --bands 3 --cell-size 0.5");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const char* line : {"engine      Fieldcore-", "counters    ", "box         ", "extracting  band 3/3",
                             "mesh        ", "written     "}) {
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    }
    ASSERT_TRUE(std::filesystem::exists(stl));
    // An STL with no triangles is 84 bytes, an 80-byte header and a 4-byte count; each triangle
    // adds 50.
    EXPECT_GT(std::filesystem::file_size(stl), 84u);
    EXPECT_EQ((std::filesystem::file_size(stl) - 84) % 50, 0u);
}

TEST_F(MainJobProgram, AToolpathFileIsRead) {
    const std::filesystem::path toolpath = directory / "line.toolpath";
    std::ofstream(toolpath) << "run 2 1 0\n0 0 0 0 0 1\n5 0 0 0 0 1\nmark\n";
    const Outcome outcome = runMainJob("--toolpath " + toolpath.string() + " --output " + stl.string() +
                                       " --engine SSE2 --cell-size 0.2");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("1 runs, 2 points, 1 marks"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("Fieldcore-SSE2"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("cell 0.125 mm"), std::string::npos) << outcome.output;
    EXPECT_TRUE(std::filesystem::exists(stl));
}

TEST_F(MainJobProgram, AMalformedToolpathNamesTheLineAndWritesNothing) {
    const std::filesystem::path toolpath = directory / "bad.toolpath";
    std::ofstream(toolpath) << "run 2 1 0\n0 0 0 0 0 1\n5 0 0 0 1\n";
    const Outcome outcome = runMainJob("--toolpath " + toolpath.string() + " --output " + stl.string());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("main_job: error: toolpath line 3: expected 6 numbers, found 5"),
              std::string::npos)
        << outcome.output;
    EXPECT_FALSE(std::filesystem::exists(stl));
}

// Each case fails at a different check: not positive, not whole, unknown build, unknown option,
// missing value. They all fail during parsing, before an engine is loaded.
TEST_F(MainJobProgram, BadOptionsGiveTheUsage) {
    for (const char* arguments :
         {"--cell-size 0", "--bands 2.5", "--engine AVX512", "--colour red", "--output"}) {
        const Outcome outcome = runMainJob(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find("usage: main_job"), std::string::npos) << outcome.output;
    }
}

} // namespace
