/*
 * Builds a temporary folder holding one file and one subfolder, then asks both path tests about
 * each path in a table, about missing and unencodable paths, and about null.
 */
#include "win/PathTests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(PathTestsTest, AnswerFromTheFileSystem) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pathtests-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so `pattern` holds the real path only after
    // this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // checks. File and folder share an extension, which must not influence the answer.
    std::ofstream(root / "file.hpart") << "x";
    std::filesystem::create_directory(root / "folder.hpart");
    struct Case {
        std::wstring path;
        BOOL exists;
        BOOL directory;
    };
    for (const Case& c : {Case{root.wstring(), TRUE, TRUE}, Case{root.wstring() + L"/", TRUE, TRUE},
                          Case{(root / "file.hpart").wstring(), TRUE, FALSE},
                          Case{(root / "folder.hpart").wstring(), TRUE, TRUE},
                          Case{(root / "missing").wstring(), FALSE, FALSE}, Case{L"", FALSE, FALSE},
                          // A lone surrogate has no form in the file system's encoding.
                          Case{root.wstring() + L"/\xD800", FALSE, FALSE}}) {
        EXPECT_EQ(PathFileExistsW(c.path.c_str()), c.exists);
        EXPECT_EQ(PathIsDirectoryW(c.path.c_str()), c.directory);
    }
    EXPECT_FALSE(PathFileExistsW(nullptr));
    EXPECT_FALSE(PathIsDirectoryW(nullptr));
    std::filesystem::remove_all(root);
}

} // namespace
