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
#include <vector>

namespace {

// Runs the real program through runMainJob, in a shell, and judges it by what a user sees: the
// exit status, the printed text and the files on disk. GoogleTest builds a fresh fixture for each
// test, so SetUp gives each one its own folder with no part.stl in it, and TearDown deletes the
// folder with all that the run wrote. The statuses told apart are 0 for a written STL, 1 for a job
// refused or failed with a reason, and 2 for bad options. The table-driven tests reuse one output
// path, so they reset it before each case.
class MainJobProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder's name, which keeps tests run at the same
        // time in separate processes from sharing a part.stl.
        directory = scratchPath("main_job_" +
                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(directory);
        stl = directory / "part.stl";
        // create_directories accepts a folder that exists, so a run killed before TearDown may
        // have left an STL here. Without this removal, the later checks that the file exists or
        // not could be answered by the old one. Removing a missing file is no error.
        std::filesystem::remove(stl);
    }
    // Also runs after a failed ASSERT, which leaves only the test's body.
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::filesystem::path directory;
    std::filesystem::path stl;
};

TEST_F(MainJobProgram, TheSampleRunsEndToEndAndWritesAnStl) {
    const Outcome outcome = runMainJob("--output " + stl.string() + " --bands 3 --cell-size 0.5");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // The labels are matched with their padding. "band 3/3" shows both that --bands 3 was followed
    // and that the last band was reached.
    for (const char* line : {"engine      Fieldcore-", "counters    ", "box         ", "extracting  band 3/3",
                             "mesh        ", "written     "}) {
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    }
    // An ASSERT, because file_size below throws for a missing file.
    ASSERT_TRUE(std::filesystem::exists(stl));
    // 84 bytes are the 80-byte header and the 4-byte count, so a larger file holds more than an
    // empty mesh.
    EXPECT_GT(std::filesystem::file_size(stl), 84u);
    // A record is twelve 4-byte floats and a 2-byte attribute, 50 bytes: two triangles make 184
    // bytes, and (184 - 84) % 50 is 0. A record cut short leaves a remainder.
    EXPECT_EQ((std::filesystem::file_size(stl) - 84) % 50, 0u);
}

TEST_F(MainJobProgram, AToolpathFileIsRead) {
    const std::filesystem::path toolpath = directory / "line.toolpath";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(toolpath) << "run 2 1 0\n0 0 0 0 0 1\n5 0 0 0 0 1\nmark\n";
    const Outcome outcome = runMainJob("--toolpath " + toolpath.string() + " --output " + stl.string() +
                                       " --engine SSE2 --cell-size 0.2");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("1 runs, 2 points, 1 marks"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("Fieldcore-SSE2"), std::string::npos) << outcome.output;
    // The grid takes the largest power of two not above the size asked for: 0.25 is more than 0.2,
    // so 0.2 becomes 0.125.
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
    // Writes the file at once and returns the option with a leading space, ready to append to the
    // output option. The calls sit in the table below, so all these files exist before the first
    // case runs.
    const auto toolpathFile = [&](const std::string& name, const std::string& text) {
        const std::filesystem::path path = directory / name;
        std::ofstream(path, std::ios::binary) << text;
        return " --toolpath " + path.string();
    };
    const std::string output = " --output " + stl.string();
    const struct {
        std::string arguments;
        // Any stretch of the text after the error prefix will do; the first case stops before the
        // suggested cell size, so that number is left open.
        std::string message;
        const char* lastStage; // the last progress line printed; null: none at all. Only the empty mesh and
                               // the failed write (while the bands stream) are refused once extracting.
        std::string shellPrefix = "";
    } cases[] = {
        {output + " --cell-size 1e-3", "more than the 4294967295 a binary STL file holds; --cell-size ",
         "estimate    "},
        {output + " --cell-size 0.125 --max-memory 40M",
         "more than the 40.0 MiB it may use; --cell-size 0.25 fits", "estimate    "},
        {output + " --max-memory 10M",
         "more than the 10.0 MiB it may use; no cell size fits: the coarsest useful cell, 0.25 mm",
         "grid        "},
        {output + " --cell-size 1e-5", "the cell size is too small for the part's size and position",
         "box         "},
        {" --output " + directory.string(), "cannot write " + directory.string() + ": Is a directory",
         nullptr},
        {" --output " + (directory / "missing" / "part.stl").string(),
         "folder '" + (directory / "missing").string() + "': No such file or directory", nullptr},
        {" --output ''", "cannot write '': the path names no file", nullptr},
        {" --output " + (directory / "missing").string() + "/", "the path names no file", nullptr},
        {output + " --cell-size 1e308",
         "the cell size is too large for the part: 1e+308 mm, more than the part's largest extent, 42.4 mm",
         "box         "},
        // The STL of the sample at 0.5 mm takes some 3 MB; the shell counts the limit in blocks of at most
        // 1 KiB.
        {output + " --cell-size 0.5", "cannot write " + stl.string() + ": File too large", "extracting  ",
         "ulimit -f 100; "},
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
        // Written anew for each case, so that a case that damages the file cannot fail the ones
        // after it.
        std::ofstream(stl, std::ios::binary) << old;
        const Outcome outcome = runMainJob(c.arguments, c.shellPrefix);
        EXPECT_EQ(outcome.status, 1) << c.arguments << "\n" << outcome.output;
        // Splits the output: what stands before this position is progress, what follows is the
        // reason. An ASSERT, since neither part means anything without it.
        const std::size_t error = outcome.output.find("main_job: error: ");
        ASSERT_NE(error, std::string::npos) << c.arguments << "\n" << outcome.output;
        // The search starts at the error, so a progress line with the same words cannot satisfy
        // it.
        EXPECT_NE(outcome.output.find(c.message, error), std::string::npos) << c.arguments << "\n"
                                                                            << outcome.output;
        const std::string progress = outcome.output.substr(0, error);
        if (c.lastStage == nullptr) {
            EXPECT_EQ(progress, "") << c.arguments;
        } else {
            EXPECT_NE(progress.find(c.lastStage), std::string::npos) << c.arguments << "\n" << progress;
            // One side is a std::string, so the text is compared and not the pointers.
            const bool extracted =
                c.lastStage == std::string("mesh        ") || c.lastStage == std::string("extracting  ");
            // For a case that stops earlier, "extracting" must not appear at all. For the two
            // later stages both sides are the same search and agree, so only the check above
            // counts.
            EXPECT_EQ(progress.find("extracting"),
                      extracted ? progress.find("extracting") : std::string::npos)
                << c.arguments << "\n"
                << progress;
        }
        // The whole file is compared, so a truncated, extended or replaced one fails alike.
        std::ifstream file(stl, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), old) << c.arguments;
        // The temporary file lies beside the target under a name starting with ".part.stl."; rfind
        // from position 0 gives 0 just for such names. A failed job must have removed it.
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            EXPECT_NE(entry.path().filename().string().rfind(".part.stl.", 0), 0u)
                << c.arguments << ": left " << entry.path();
        }
    }
}

TEST_F(MainJobProgram, RunningOutOfMemorySaysWhatWasBeingAllocated) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
#endif
    // A job allowed past its estimate by --max-memory meets the address-space limit while extracting.
    const Outcome outcome = runMainJob("--output " + stl.string() + " --cell-size 0.0625 --max-memory 100G",
                                       "ulimit -v 150000; ");
    // The shell counts the limit in KiB, so the job has about 146 MiB of address space, far below
    // the 100G it was told it may use. Status 1 shows that the failed allocation was caught and
    // reported, not left to end the process by a signal.
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("main_job: error: out of memory extracting the mesh (about "),
              std::string::npos)
        << outcome.output;
    EXPECT_FALSE(std::filesystem::exists(stl));
}

TEST_F(MainJobProgram, BadOptionsSayWhatIsWrongAndGiveTheUsage) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--cell-size 0", "--cell-size expects a positive number, not '0'"},
        {"--bands 2.5", "--bands expects a whole number from 1 to 1000000, not '2.5'"},
        {"--engine AVX512", "unknown engine build 'AVX512' (expected AVX2, AVX or SSE2)"},
        {"--colour red", "unknown option '--colour'"},
        {"--foo", "unknown option '--foo'"},
        {"-o part.stl", "unknown option '-o'"},
        {"part.stl", "unexpected argument 'part.stl'"},
        {"--output", "--output needs a value"},
        {"--cell-size 0.5 --bands", "--bands needs a value"},
        {"--max-memory 0", "--max-memory expects a byte amount such as 512M or 4G, not '0'"},
        {"--max-memory 4X", "--max-memory expects a byte amount such as 512M or 4G, not '4X'"},
        {"--max-memory -1G", "--max-memory expects a byte amount such as 512M or 4G, not '-1G'"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = runMainJob(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments << "\n" << outcome.output;
        // Position 0 means that nothing, not even a progress line, comes before the message, and
        // the usage must start on the very next line.
        EXPECT_EQ(outcome.output.rfind("main_job: " + std::string(c.message) + "\nusage: main_job", 0), 0u)
            << c.arguments << "\n"
            << outcome.output;
    }
}

// Jobs that run, but not quite as asked: the output says so and the STL is still written.
TEST_F(MainJobProgram, NotesAndWarningsOnJobsThatRun) {
    // Width and height are in the file name, so each bead gets a file of its own: 0.1 and 1 give
    // line_0.100000_1.000000.toolpath.
    const auto line = [&](double width, double height) {
        const std::filesystem::path path =
            directory / ("line_" + std::to_string(width) + "_" + std::to_string(height) + ".toolpath");
        std::ofstream(path) << "run " << width << " " << height << " 0\n0 0 0 0 0 1\n5 0 0 0 0 1\n";
        return "--output " + stl.string() + " --toolpath " + path.string();
    };
    // The numbers follow from a bead 0.1 mm high: its half height, 0.05, is below the 0.125 cell,
    // and the suggested 0.025 is half of that.
    const char* const kThinBead =
        "main_job: warning: the smallest half bead height, 0.05 mm, is less than one "
        "0.125 mm cell: the mesh will not resolve such beads (--cell-size 0.025 would)";
    const char* const kAnyWarning = "warning";
    // 21 is the most this bead's grid allows at 0.125 mm, one slab a band. Asking for exactly 21
    // is among the cases below and must give no note.
    const char* const kBandsNote = "note        --bands 1000 is more than the grid has cells in height: 21 "
                                   "bands are used\n";
    const char* const kAnyNote = "note ";
    const struct {
        std::string arguments;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {line(0.1, 0.1) + " --cell-size 0.125", {kThinBead}, {kAnyNote}},
        {line(1, 0.1) + " --cell-size 0.125", {kThinBead}, {}},
        // A bead narrower than it is high is round, of its height: resolved.
        {line(0.1, 1) + " --cell-size 0.125", {}, {kAnyWarning}},
        {line(2, 1) + " --cell-size 0.125 --bands 1000",
         {kBandsNote, "grid        cell 0.125 mm, 21 bands of 1 slabs"},
         {kAnyWarning}},
        {line(2, 1) + " --cell-size 0.125 --bands 21", {}, {kAnyNote}},
        {line(2, 1), {}, {kAnyNote, kAnyWarning}},
    };
    for (const auto& c : cases) {
        // All cases write to the same path, so without this the check at the end of the loop could
        // pass on the STL of the case before.
        std::filesystem::remove(stl);
        const Outcome outcome = runMainJob(c.arguments);
        EXPECT_EQ(outcome.status, 0) << c.arguments << "\n" << outcome.output;
        for (const char* text : c.present) {
            EXPECT_NE(outcome.output.find(text), std::string::npos) << c.arguments << "\n" << outcome.output;
        }
        for (const char* text : c.absent) {
            EXPECT_EQ(outcome.output.find(text), std::string::npos) << c.arguments << "\n" << outcome.output;
        }
        EXPECT_TRUE(std::filesystem::exists(stl)) << c.arguments;
    }
}

// Relative paths are the caller's: read and written from the folder the job was started in, which the job
// names in full.
TEST_F(MainJobProgram, RelativePathsAreReadFromTheCallersFolder) {
    // The folder must exist although the output lands outside it: the system walks through "parts"
    // to resolve "parts/../line.stl".
    std::filesystem::create_directories(directory / "parts");
    std::ofstream(directory / "parts" / "line.toolpath") << "run 2 1 0\n0 0 0 0 0 1\n5 0 0 0 0 1\n";
    // The cd runs in the program's own shell, so the job starts in the scratch folder while the
    // test's working folder stays as it is. With && the job does not run if the cd fails.
    const Outcome outcome = runMainJob("--toolpath parts/line.toolpath --output parts/../line.stl",
                                       "cd '" + directory.string() + "' && ");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("toolpath    parts/line.toolpath: 1 runs, 2 points"), std::string::npos)
        << outcome.output;
    // The scratch folder may be reached through a symbolic link, so the expected name is built
    // from its resolved path, with "parts/.." gone. The toolpath, in contrast, is shown as it was
    // given.
    const std::filesystem::path written = std::filesystem::canonical(directory) / "line.stl";
    EXPECT_NE(outcome.output.find("written     " + written.string() + ", "), std::string::npos)
        << outcome.output;
    EXPECT_TRUE(std::filesystem::exists(written));
}

} // namespace
