// The main job as its user runs it: the program, its output and its exit status.
#include "MainJobRun.h"
#include "ScratchPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

class MainJobProgram : public ::testing::Test {
protected:
    void SetUp() override {
        directory = scratchPath("main_job_" +
                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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

// Jobs that cannot give a sound STL stop with the reason, exit status 1, before extracting (most before any
// work), and leave an existing output file as it was.
TEST_F(MainJobProgram, RefusedJobsSayWhyAndLeaveTheOldFile) {
    const auto toolpathFile = [&](const std::string& name, const std::string& text) {
        const std::filesystem::path path = directory / name;
        std::ofstream(path, std::ios::binary) << text;
        return " --toolpath " + path.string();
    };
    const std::string output = " --output " + stl.string();
    const struct {
        std::string arguments;
        std::string message;
        const char* lastStage; // the last progress line printed; null: none at all. Only the empty mesh is
                               // refused after extracting.
    } cases[] = {
        {output + " --cell-size 1e-3", "more than the 4294967295 a binary STL file holds; --cell-size ",
         "estimate    "},
        {output + " --cell-size 0.125 --max-memory 40M",
         "more than the 40.0 MiB it may use; --cell-size 0.25 fits", "estimate    "},
        {output + " --max-memory 10M",
         "more than the 10.0 MiB it may use; no cell size fits: the coarsest useful cell, 0.25 mm", "grid        "},
        {output + " --cell-size 1e-5", "the cell size is too small for the part's size and position",
         "box         "},
        {" --output " + directory.string(), "cannot write " + directory.string() + ": Is a directory",
         nullptr},
        {" --output " + (directory / "missing" / "part.stl").string(),
         "folder '" + (directory / "missing").string() + "': No such file or directory", nullptr},
        {output + toolpathFile("zero.toolpath", "run 1e-50 1 0\n0 0 0 0 0 1\n5 0 0 0 0 1\n"),
         "toolpath line 1: bead width and height must be positive", nullptr},
        {output + toolpathFile("axis.toolpath", "run 2 1 0\n0 0 0 0 0 1e-30\n5 0 0 0 0 1e-30\n"),
         "toolpath line 2: the height axis is too short or too long", nullptr},
        {output + toolpathFile("long.toolpath", "run 2 1 0\n" + std::string(5000, ' ') + "\n"),
         "toolpath line 2: longer than 4096 bytes", nullptr},
        {output + toolpathFile("point.toolpath", "run 2 1 0\n0 0 0 0 0 1\n"),
         "the mesh is empty: no segment has a length", "mesh        "},
        {output + toolpathFile("repeated.toolpath", "run 2 1 0\n1 2 3 0 0 1\n1 2 3 0 0 1\n1 2 3 0 0 1\n"),
         "the mesh is empty: no segment has a length", "mesh        "},
        {output + toolpathFile("thin.toolpath", "run 0.01 0.01 0\n0 0 0 0 0 1\n5 0 0 0 0 1\n") +
             " --cell-size 1",
         "the mesh is empty: no grid node lies inside a bead", "mesh        "},
    };
    const std::string old = "the previous good file";
    for (const auto& c : cases) {
        std::ofstream(stl, std::ios::binary) << old;
        const Outcome outcome = runMainJob(c.arguments);
        EXPECT_EQ(outcome.status, 1) << c.arguments << "\n" << outcome.output;
        const std::size_t error = outcome.output.find("main_job: error: ");
        ASSERT_NE(error, std::string::npos) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.message, error), std::string::npos) << c.arguments << "\n"
                                                                            << outcome.output;
        const std::string progress = outcome.output.substr(0, error);
        if (c.lastStage == nullptr) {
            EXPECT_EQ(progress, "") << c.arguments;
        } else {
            EXPECT_NE(progress.find(c.lastStage), std::string::npos) << c.arguments << "\n" << progress;
            EXPECT_EQ(progress.find("extracting"), c.lastStage == std::string("mesh        ")
                                                       ? progress.find("extracting")
                                                       : std::string::npos)
                << c.arguments << "\n"
                << progress;
        }
        std::ifstream file(stl, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), old) << c.arguments;
    }
}

TEST_F(MainJobProgram, RunningOutOfMemorySaysWhatWasBeingAllocated) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
#endif
    // A job allowed past its estimate by --max-memory meets the address-space limit while extracting.
    const Outcome outcome = runMainJob("--output " + stl.string() + " --cell-size 0.0625 --max-memory 100G",
                                       "ulimit -v 150000; ");
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("main_job: error: out of memory extracting the mesh (about "),
              std::string::npos)
        << outcome.output;
    EXPECT_FALSE(std::filesystem::exists(stl));
}

TEST_F(MainJobProgram, BadOptionsGiveTheUsage) {
    for (const char* arguments : {"--cell-size 0", "--bands 2.5", "--engine AVX512", "--colour red",
                                  "--output", "--max-memory 0", "--max-memory 4X", "--max-memory -1G"}) {
        const Outcome outcome = runMainJob(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find("usage: main_job"), std::string::npos) << outcome.output;
    }
}

} // namespace
