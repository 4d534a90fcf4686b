/*
 * Checks the toolpath text reader through its two entries, parseToolpath for text in memory and
 * readToolpathFile for paths. One valid sample serves twice: its values are compared field by
 * field, then it is cut short and altered byte by byte. Refused input must throw ToolpathError,
 * and the tables of bad texts and files compare the whole message, so a change of wording in the
 * reader has to be repeated here.
 */
#include "toolpath/ToolpathReader.h"
#include "ScratchPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ToolpathText::parseToolpath;
using ToolpathText::ToolpathError;

// Mixes the spellings the reader accepts: comments on their own line and after numbers, a blank
// line, runs of spaces, tabs, CRLF endings, a plus sign and an exponent. Changing a value here
// means changing the expectations of the next test.
const char* const kValid = "# two runs of a wall\n"
                           "run 2.4 1.0 0.1\n"
                           "0 0 0   0 0 1\n"
                           "10 0 0  0 0 1   # end of the first side\n"
                           "mark\n"
                           "\n"
                           "run 1.6 0.6 +0\r\n"
                           "\t10 5e-1 -2.5\t0 0.5 2\r\n"
                           "mark\n";

TEST(ToolpathReader, ReadsRunsPointsAndMarks) {
    const ToolpathText::Toolpath toolpath = parseToolpath(kValid);
    ASSERT_EQ(toolpath.runs.size(), 2u);
    // A mark is stored as the number of runs begun before it: the first follows one run, the
    // second two.
    EXPECT_EQ(toolpath.marks, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(toolpath.pointCount(), 3u);
    const auto& first = toolpath.runs[0];
    // Exact comparison with double literals: 2.4 or 0.1 rounded to float on the way would fail.
    EXPECT_EQ(first.parameters.width, 2.4);
    EXPECT_EQ(first.parameters.height, 1.0);
    EXPECT_EQ(first.parameters.heightOffset, 0.1);
    ASSERT_EQ(first.points.size(), 2u);
    EXPECT_EQ(first.points[1].position.x, 10.0);
    EXPECT_EQ(first.points[1].heightAxis.z, 1.0);
    const auto& point = toolpath.runs[1].points.at(0);
    EXPECT_EQ(point.position.y, 0.5);
    EXPECT_EQ(point.position.z, -2.5);
    EXPECT_EQ(point.heightAxis.y, 0.5);
    // The axis (0, 0.5, 2) comes back as written, not scaled to unit length.
    EXPECT_EQ(point.heightAxis.z, 2.0);
}

// The file the README starts a user with.
TEST(ToolpathReader, ReadsTheShippedToolpath) {
    const ToolpathText::Toolpath toolpath = ToolpathText::readToolpathFile(SHIPPED_TOOLPATH);
    ASSERT_EQ(toolpath.runs.size(), 4u);
    EXPECT_EQ(toolpath.pointCount(), 17u);
    // The single mark follows three runs, so runs[3] below is the first run after it.
    EXPECT_EQ(toolpath.marks, (std::vector<std::size_t>{3}));
    const Fieldcore::RunParameters& rim = toolpath.runs[3].parameters;
    EXPECT_EQ(rim.heightOffset, rim.height / 2); // centred on its points
}

TEST(ToolpathReader, EmptyTextsAndEmptyRuns) {
    EXPECT_TRUE(parseToolpath("").runs.empty());
    EXPECT_TRUE(parseToolpath("# nothing\n\n   \n").runs.empty());
    const ToolpathText::Toolpath toolpath = parseToolpath("mark\nrun 1 1 0\nrun 1 1 0\n0 0 0 0 0 1");
    // A mark ahead of the first run is legal and counts zero runs.
    EXPECT_EQ(toolpath.marks, (std::vector<std::size_t>{0}));
    ASSERT_EQ(toolpath.runs.size(), 2u);
    // A run line directly followed by another still yields a run, with no points.
    EXPECT_TRUE(toolpath.runs[0].points.empty());
    EXPECT_EQ(toolpath.runs[1].points.size(), 1u); // the last line needs no newline
}

TEST(ToolpathReader, MalformedLinesNameTheLineAndTheFault) {
    struct Case {
        std::string text;
        const char* message;
    };
    // The bound is the smallest normal float, rounded: 1e-39 is positive but below it, so it gets
    // the same message as 0 and -1.
    const char* const kNotPositive =
        "toolpath line 1: bead width and height must be positive, at least 1.18e-38 "
        "in float";
    // The square decides, not the length: 2e19 fits a float but its square, 4e38, exceeds the
    // largest, about 3.4e38; three components of 1e-20 give 3e-40, below the smallest normal one.
    // A component of 1e-46 already rounds to zero in float and gets the zero-length message
    // instead.
    const char* const kAxisOutOfRange =
        "toolpath line 2: the height axis is too short or too long: its squared length is not a normal float";
    // Line numbers count blank lines too, as the 'mark 3' case shows. The overlong line is a '#'
    // and 4096 more bytes, one over the limit, so comments are not exempt. Quoted words are cut to
    // 24 characters plus dots, and control bytes print as '?'. That expected text is split between
    // its question marks because together with the quote they would spell a trigraph.
    const Case cases[] = {
        {"run 1 1 0\n0 0 0 0 0\n", "toolpath line 2: expected 6 numbers, found 5"},
        {"run 1 1 0\n0 0 0 0 0 1 7\n", "toolpath line 2: expected 6 numbers, found 7"},
        {"run 1 1\n", "toolpath line 1: expected 3 numbers after 'run', found 2"},
        {"0 0 0 0 0 1\n", "toolpath line 1: point before the first 'run' line"},
        {"run 1 1 0\n0 0 x 0 0 1\n", "toolpath line 2: 'x' is not a number"},
        {"run 1 1 0\n0 0 1,5 0 0 1\n", "toolpath line 2: '1,5' is not a number"},
        {"run 1 1 0\n0 0 1e39 0 0 1\n", "toolpath line 2: number out of range: '1e39'"},
        {"run 1 1 0\n0 0 nan 0 0 1\n", "toolpath line 2: number out of range: 'nan'"},
        {"run 1 1 0\n0 0 0 0 0 0\n", "toolpath line 2: the height axis has zero length"},
        {"run 0 1 0\n", kNotPositive},
        {"run 1 -1 0\n", kNotPositive},
        // Values the engine would hold as zero, subnormal or infinite in float.
        {"run 1e-50 1 0\n", kNotPositive},
        {"run 1 1e-39 0\n", kNotPositive},
        {"run 1 1 1e-50\n0 0 0 1e-46 0 0\n", "toolpath line 2: the height axis has zero length"},
        {"run 1 1 0\n0 0 0 0 1e-30 0\n", kAxisOutOfRange},
        {"run 1 1 0\n0 0 0 1e-20 1e-20 1e-20\n", kAxisOutOfRange},
        {"run 1 1 0\n0 0 0 0 0 2e19\n", kAxisOutOfRange},
        {"run 1 1 0\n0 0 0 0 3e38 0\n", kAxisOutOfRange},
        {("run 1 1 0\n#" + std::string(ToolpathText::kMaxLineBytes, 'x') + "\n"),
         "toolpath line 2: longer than 4096 bytes"},
        {"\n\nmark 3\n", "toolpath line 3: expected nothing after 'mark', found '3'"},
        {"Run 1 1 0\n", "toolpath line 1: expected 'run', 'mark' or 6 numbers, found 'Run'"},
        {"run 1 1 0\n0 0 0 0 0 1\n\x01\x02\n",
         "toolpath line 3: expected 'run', 'mark' or 6 numbers, found '?"
         "?'"},
        {"run 1 1 0\nabcdefghijklmnopqrstuvwxyz 0\n",
         "toolpath line 2: expected 'run', 'mark' or 6 numbers, found 'abcdefghijklmnopqrstuvwx...'"},
    };
    for (const Case& c : cases) {
        try {
            parseToolpath(c.text);
            // Reached only if the text was accepted; it records the failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ToolpathError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Every prefix of a valid text, and every text with one byte changed, either reads or fails with a message.
TEST(ToolpathReader, TruncatedAndAlteredTextsFailCleanly) {
    const std::string valid = kValid;
    // The bound is inclusive, so both the empty text and the whole one are tried.
    for (std::size_t length = 0; length <= valid.size(); ++length) {
        try {
            parseToolpath(valid.substr(0, length));
        } catch (const ToolpathError& error) {
            // rfind from position 0 can match only at the start, so this tests for the prefix.
            // Texts that still parse are not checked further: a changed byte inside a comment, for
            // example, may be harmless.
            EXPECT_EQ(std::string(error.what()).rfind("toolpath line ", 0), 0u) << error.what();
        }
    }
    for (std::size_t at = 0; at < valid.size(); ++at) {
        // The zero byte stays inside the std::string, which carries its own length; the newline
        // splits a line in two.
        for (char replacement : {'\0', 'x', '-', '\n', ' '}) {
            std::string altered = valid;
            altered[at] = replacement;
            try {
                parseToolpath(altered);
            } catch (const ToolpathError& error) {
                EXPECT_EQ(std::string(error.what()).rfind("toolpath line ", 0), 0u) << error.what();
            }
        }
    }
}

// Files that cannot be read, and endless or oversized ones, fail with the reason before memory fills.
TEST(ToolpathReader, UnreadableEndlessAndOversizedFilesAreRefused) {
    const std::filesystem::path oversized = scratchPath("toolpath_reader_oversized.toolpath");
    {
        std::ofstream file(oversized, std::ios::binary);
        std::string blankLines; // one mebibyte of lines within the length bound
        for (int line = 0; line < 1024; ++line) {
            blankLines += std::string(1023, ' ') + '\n';
        }
        // Inclusive, so one mebibyte more than the limit is written: 257 for a limit of 256. The
        // lines are 1024 bytes each, short enough that the size limit is met and not the line
        // limit.
        for (std::size_t mebibytes = 0; mebibytes <= (ToolpathText::kMaxFileBytes >> 20); ++mebibytes) {
            file << blankLines;
        }
    }
    // /dev/zero has neither a newline nor an end, so the line limit is what stops it. The scope
    // above has closed the oversized file by now, so its buffered bytes are on disk before it is
    // read.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/nonexistent/dir/part.toolpath",
         "cannot read toolpath file '/nonexistent/dir/part.toolpath': No such file or directory"},
        {"/", "cannot read toolpath file '/': Is a directory"},
        {"/dev/zero", "toolpath line 1: longer than 4096 bytes"},
        {oversized.string(), "toolpath file '" + oversized.string() + "' is larger than 256 MiB"},
    };
    for (const auto& c : cases) {
        try {
            ToolpathText::readToolpathFile(c.path);
            ADD_FAILURE() << "accepted: " << c.path;
        } catch (const ToolpathError& error) {
            // With a std::string on one side this compares the text, not the pointers.
            EXPECT_EQ(error.what(), c.message);
        }
    }
    std::filesystem::remove(oversized);
}

} // namespace
