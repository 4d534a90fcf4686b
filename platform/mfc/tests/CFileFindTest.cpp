/*
 * Runs CFileFind on a real temporary folder, which the fixture fills before each test and removes
 * afterwards. Search walks a whole pattern and collects what the finder reports for each entry, so
 * tests can compare complete lists, order included. The stepping test drives a finder by hand
 * instead, to see its state before the first step and after Close.
 */
#include "mfc/CFileFind.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class CFileFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "cfilefind-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so the string must be writable and
        // `root` can only be taken from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Mixed case shows that matching and order ignore it; "a.hpart.bak" and "c.hepart" are
        // near misses that "*.hpart" must leave out.
        for (const char* name : {"b.hpart", "A.HPART", "a.hpart.bak", "c.hepart", "B.txt"})
            std::ofstream(root / name) << "x";
        std::filesystem::create_directory(root / "sub.hpart");
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Every entry of the search, as name and folder flag, stepping as MFC's callers do.
    struct Found {
        std::wstring name;
        std::wstring path;
        bool directory;
        bool dots;
        bool operator==(const Found&) const = default;
    };
    std::vector<Found> Search(const std::wstring& pattern) const {
        std::vector<Found> found;
        CFileFind finder;
        BOOL more = finder.FindFile(pattern.c_str());
        while (more) {
            // The answer concerns the entries after the one just stepped to, so the entry is
            // recorded even when it is FALSE. With a single match, FindFile gives TRUE, this gives
            // FALSE, and one entry is still collected.
            more = finder.FindNextFile();
            found.push_back({finder.GetFileName().Text(), finder.GetFilePath().Text(),
                             finder.IsDirectory() != 0, finder.IsDots() != 0});
        }
        return found;
    }
    std::wstring Folder() const { return root.wstring() + L"/"; }

    std::filesystem::path root;
};

TEST_F(CFileFindTest, WildcardsMatchRegardlessOfCaseInNameOrder) {
    const std::wstring folder = Folder();
    // Ordering by character code would also put "A" first; the folder "sub.hpart" shows that
    // folders match like files.
    EXPECT_EQ(Search(folder + L"*.hpart"), (std::vector<Found>{
                                               {L"A.HPART", folder + L"A.HPART", false, false},
                                               {L"b.hpart", folder + L"b.hpart", false, false},
                                               {L"sub.hpart", folder + L"sub.hpart", true, false},
                                           }));
    EXPECT_EQ(Search(folder + L"?.TXT"), (std::vector<Found>{{L"B.txt", folder + L"B.txt", false, false}}));
    EXPECT_EQ(Search(folder + L"a*.*"), (std::vector<Found>{
                                            {L"A.HPART", folder + L"A.HPART", false, false},
                                            {L"a.hpart.bak", folder + L"a.hpart.bak", false, false},
                                        }));
    EXPECT_TRUE(Search(folder + L"*.none").empty());
    EXPECT_TRUE(Search(folder + L"missing/*").empty());
}

TEST_F(CFileFindTest, EveryEntryWithTheDotsFirst) {
    const auto found = Search(Folder() + L"*");
    // Five files, one folder, "." and ".." make 8.
    ASSERT_EQ(found.size(), 8u);
    EXPECT_EQ(found[0], (Found{L".", Folder() + L".", true, true}));
    EXPECT_EQ(found[1], (Found{L"..", Folder() + L"..", true, true}));
    EXPECT_EQ(found[2].name, L"A.HPART");
}

TEST_F(CFileFindTest, StepsAnswerWhetherMoreFollow) {
    CFileFind finder;
    EXPECT_EQ(finder.GetFileName(), L"");
    EXPECT_FALSE(finder.IsDirectory());
    ASSERT_TRUE(finder.FindFile((Folder() + L"*.hepart").c_str()));
    EXPECT_EQ(finder.GetFileName(), L""); // nothing is current before the first step
    // The only match becomes current although the answer is FALSE, since nothing follows it.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFileName(), L"c.hepart");
    finder.Close();
    EXPECT_EQ(finder.GetFilePath(), L"");
    // Close has dropped the entries too, so there is nothing left to step to.
    EXPECT_FALSE(finder.FindNextFile());
}

TEST_F(CFileFindTest, APatternWithoutAFolderSearchesTheWorkingFolder) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    const auto found = Search(L"*.hepart");
    // The working folder belongs to the whole process, so it is put back before the check and
    // before TearDown deletes the folder.
    std::filesystem::current_path(previous);
    // Without a folder part in the pattern, the path is just the name.
    EXPECT_EQ(found, (std::vector<Found>{{L"c.hepart", L"c.hepart", false, false}}));
}

} // namespace
