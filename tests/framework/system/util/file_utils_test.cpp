/*
 * Checks the path text helpers against a table of inputs and expected outputs, then the filesystem
 * helpers inside a fixture that gives each test its own fresh directory. The text tests need no
 * disk. The fixture tests build files, directories and symbolic links with the helpers or with
 * Boost.Filesystem, act on them, and read the result back through the helpers. One test changes
 * the working directory for a while and restores it, so relative names resolve below the fixture's
 * directory.
 */
#include "system/util/file_utils.h"
#include "support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

namespace vexa::system::util {
namespace {

// One row of the table: the function under test with its input and expected output, plus the
// function's name, which is used only in the failure message.
struct PathCase {
    const char* function;
    // Wrapping each helper in std::function lets free functions with the same string-to-string
    // shape share one table.
    std::function<std::string(const std::string&)> apply;
    std::string input;
    std::string expected;
};

TEST(PathTextTest, TextFunctionsGiveTheDocumentedResults) {
    // Worked cases: "\\a//b\\" turns backslashes into slashes, collapses the double slash and
    // drops the trailing one, giving "/a/b", yet "/" alone normalises to "". In "a/../.." the
    // first ".." cancels "a" and the second has nothing left to cancel, so ".." is kept; above an
    // absolute root, "/.." gives "".
    const std::vector<PathCase> cases = {
        {"normalize_path", normalize_path, "\\a//b\\", "/a/b"},
        {"normalize_path", normalize_path, "//", ""},
        {"normalize_path", normalize_path, "/", ""},
        {"normalize_path", normalize_path, "a/b///", "a/b"},
        {"normalize_path", normalize_path, "", ""},
        {"get_parent_path", get_parent_path, "/a", ""},
        {"get_parent_path", get_parent_path, "a/b/c", "a/b"},
        {"get_parent_path", get_parent_path, "a", ""},
        {"get_filename", get_filename, "a/", ""},
        {"get_filename", get_filename, "a", "a"},
        {"get_filename", get_filename, "/x/y.txt", "y.txt"},
        {"get_extension", get_extension, "a.tar.gz", "gz"},
        {"get_extension", get_extension, ".profile", "profile"},
        {"get_extension", get_extension, "a.", ""},
        {"get_extension", get_extension, "dir.d/file", ""},
        {"get_extension", get_extension, "noext", ""},
        {"simplify_path", simplify_path, "/a/../b", "/b"},
        {"simplify_path", simplify_path, "a/../..", ".."},
        {"simplify_path", simplify_path, "../../a", "../../a"},
        {"simplify_path", simplify_path, "./a/./b/", "a/b"},
        {"simplify_path", simplify_path, "a\\b\\..\\c", "a/c"},
        {"simplify_path", simplify_path, "/..", ""},
    };
    // EXPECT rather than ASSERT, so every failing row is reported, each tagged with the function
    // and its input.
    for (const PathCase& c : cases) {
        EXPECT_EQ(c.apply(c.input), c.expected) << c.function << "(\"" << c.input << "\")";
    }
}

TEST(PathTextTest, SplitKeepsTheRootAsAnEmptyFirstElement) {
    // The leading slash yields an empty first element; the trailing slash adds no empty last
    // element.
    EXPECT_EQ(path_split("/a/b/"), (std::vector<std::string>{"", "a", "b"}));
    // A doubled backslash is one separator, so no empty element appears between "a" and "b".
    EXPECT_EQ(path_split("a\\\\b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(path_split("").empty());
}

TEST(PathTextTest, ConcatOfTwoNormalisesButConcatOfPartsDoesNot) {
    // The two-argument form normalises the joined result: the doubled and trailing slashes vanish.
    EXPECT_EQ(path_concat("/root/", "/x//y/"), "/root/x/y");
    // The list form only joins with "/", so the empty part leaves "a//b/" as it is.
    EXPECT_EQ(path_concat(std::vector<std::string>{"a", "", "b/"}), "a//b/");
}

// Each test works in its own fresh directory below the system's temporary directory.
class FileUtilsTest : public ::testing::Test {
protected:
    // Full name of an entry below this test's directory.
    std::string path(const std::string& name) const { return temp_.path(name); }

    // Declared before root_ so it is constructed first; root_ reads its path during construction.
    vexa::test::TempDir temp_{"vexa_file_utils"};
    std::string root_ = temp_.path();
};

TEST_F(FileUtilsTest, ExistenceTestsTellFilesFromDirectories) {
    ASSERT_TRUE(write_all_text(path("f"), "x"));
    EXPECT_TRUE(file_exists(path("f")));
    EXPECT_FALSE(dir_exists(path("f")));
    // The fixture directory itself counts as a directory and not as a file.
    EXPECT_FALSE(file_exists(root_));
    EXPECT_TRUE(dir_exists(root_));
    EXPECT_FALSE(file_exists(path("missing")));
    EXPECT_FALSE(dir_exists(path("missing")));
}

TEST_F(FileUtilsTest, DirCreateBuildsMissingParentsOnlyWhenRecursive) {
    // Without recursion a missing parent makes creation fail, and nothing is left behind.
    EXPECT_FALSE(dir_create(path("x/y/z"), false));
    EXPECT_FALSE(dir_exists(path("x")));

    EXPECT_TRUE(dir_create(path("x/y/z"), true));
    EXPECT_TRUE(dir_exists(path("x/y/z")));
    // Creating a directory that already exists still reports success.
    EXPECT_TRUE(dir_create(path("x/y/z"), false));
}

TEST_F(FileUtilsTest, DirScanListsFilesAndDirectoriesByName) {
    ASSERT_TRUE(write_all_text(path("a.txt"), "a"));
    ASSERT_TRUE(dir_create(path("sub"), false));
    std::vector<std::string> names;

    // The scan yields bare names, not full paths, and lists directories as well as files.
    ASSERT_TRUE(dir_scan(root_, names));

    // Sorted because the test does not rely on the order the scan returns.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub"}));
}

TEST_F(FileUtilsTest, DirScanOfAMissingDirectoryFailsWithNoNames) {
    // The stale entry shows that a failed scan empties the output vector instead of leaving its
    // earlier contents.
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(dir_scan(path("missing"), names));
    EXPECT_TRUE(names.empty());
}

TEST_F(FileUtilsTest, WritingEmptyTextCreatesTheEmptyFileAndSucceeds) {
    ASSERT_TRUE(write_all_text(path("f"), "previous content"));

    // Empty text still succeeds and truncates the existing file to zero bytes.
    EXPECT_TRUE(write_all_text(path("f"), ""));

    EXPECT_TRUE(file_exists(path("f")));
    EXPECT_EQ(file_size(path("f")), 0);
}

TEST_F(FileUtilsTest, WritingTruncatesEarlierContent) {
    ASSERT_TRUE(write_all_text(path("f"), "a longer first text"));
    ASSERT_TRUE(write_all_text(path("f"), "short"));
    EXPECT_EQ(read_all_text(path("f")), "short");
}

TEST_F(FileUtilsTest, WriteAllBytesOfNothingCreatesTheEmptyFile) {
    EXPECT_TRUE(write_all_bytes(path("f"), std::vector<unsigned char>{}));
    EXPECT_TRUE(file_exists(path("f")));
    EXPECT_TRUE(read_all_bytes(path("f")).empty());
}

TEST_F(FileUtilsTest, WritingIntoAMissingDirectoryFails) {
    // Exercises the pointer-and-count overload of write_all_bytes with a single byte.
    const unsigned char byte = 1;
    EXPECT_FALSE(write_all_text(path("missing/f"), "x"));
    EXPECT_FALSE(write_all_bytes(path("missing/f"), &byte, 1));
}

TEST_F(FileUtilsTest, TextStopsAtAZeroByteWhileBytesKeepEverything) {
    const std::vector<unsigned char> content = {'a', 'b', 0, 'c', 'd'};
    ASSERT_TRUE(write_all_bytes(path("f"), content));

    // The text read ends at the zero byte and yields "ab", while the byte read and the size still
    // cover all five bytes.
    EXPECT_EQ(read_all_text(path("f")), "ab");
    EXPECT_EQ(read_all_bytes(path("f")), content);
    EXPECT_EQ(file_size(path("f")), 5);
}

TEST_F(FileUtilsTest, ReadAllLinesDropsCarriageReturnsAndTheFinalEmptyLine) {
    // "a\r\n\nb\n" gives "a", "", "b": the carriage return is stripped, the blank middle line is
    // kept, and the final newline adds no empty fourth line.
    ASSERT_TRUE(write_all_text(path("f"), "a\r\n\nb\n"));
    EXPECT_EQ(read_all_lines(path("f")), (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(FileUtilsTest, UnreadableNamesGiveEmptyResults) {
    // A directory is read like a missing name: empty results and a size of -1.
    for (const std::string& name : {path("missing"), root_}) {
        EXPECT_EQ(read_all_text(name), "") << name;
        EXPECT_TRUE(read_all_lines(name).empty()) << name;
        EXPECT_TRUE(read_all_bytes(name).empty()) << name;
        EXPECT_EQ(file_size(name), -1) << name;
    }
}

TEST_F(FileUtilsTest, CopyAndMoveOfAFileOntoItselfChangeNothing) {
    ASSERT_TRUE(write_all_text(path("f"), "content"));
    // Lexically the same file as f: "sub" does not exist, and "sub/.." cancels itself out.
    const std::string sameFile = root_ + "/./sub/../f";

    // Copying onto itself fails, while moving onto itself succeeds; in both cases the content is
    // kept.
    EXPECT_FALSE(file_copy(path("f"), sameFile));
    EXPECT_TRUE(file_move(path("f"), sameFile));
    EXPECT_EQ(read_all_text(path("f")), "content");
}

// Names that reach one file through a linked folder, another spelling or a link to it: the
// "existing target" is the source itself and must not be deleted.
TEST_F(FileUtilsTest, CopyAndMoveOntoAnAliasOfTheSourceKeepTheFile) {
    // Saved so the working directory can be put back after each case changes it.
    const boost::filesystem::path previous = boost::filesystem::current_path();
    const struct {
        const char* alias;
        std::string source;
        std::string target;
    } cases[] = {
        {"folder reached through a link", path("dir/f"), path("linked_dir/f")},
        {"relative and absolute spelling", path("dir/f"), "dir/f"},
        {"source is a link to the target", path("link_to_f"), path("dir/f")},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty directory, so the links and the file are rebuilt every
        // time.
        temp_.clear();
        ASSERT_TRUE(dir_create(path("dir"), false));
        ASSERT_TRUE(write_all_text(path("dir/f"), "content"));
        boost::filesystem::create_directory_symlink(path("dir"), path("linked_dir"));
        boost::filesystem::create_symlink(path("dir/f"), path("link_to_f"));
        // Makes the relative name "dir/f" in the second case resolve below the fixture directory.
        boost::filesystem::current_path(root_);

        EXPECT_FALSE(file_copy(c.source, c.target)) << c.alias;
        EXPECT_TRUE(file_move(c.source, c.target)) << c.alias;

        // Restored before the check; the names read here are built from the fixture directory and
        // do not depend on the working directory.
        boost::filesystem::current_path(previous);
        EXPECT_EQ(read_all_text(path("dir/f")), "content") << c.alias;
    }
}

// A link named as the target is an ordinary existing target: it is replaced by the file.
TEST_F(FileUtilsTest, CopyAndMoveReplaceALinkToTheSourceNamedAsTarget) {
    ASSERT_TRUE(write_all_text(path("f"), "content"));
    // Both links point at f, so each target name already reaches the source when the call is made.
    boost::filesystem::create_symlink(path("f"), path("copy"));
    boost::filesystem::create_symlink(path("f"), path("moved"));

    EXPECT_TRUE(file_copy(path("f"), path("copy")));
    EXPECT_FALSE(boost::filesystem::is_symlink(path("copy")));
    // After the copy, the target is no longer a link yet refers to the same file as the source.
    EXPECT_TRUE(boost::filesystem::equivalent(path("f"), path("copy")));

    EXPECT_TRUE(file_move(path("f"), path("moved")));
    EXPECT_FALSE(boost::filesystem::is_symlink(path("moved")));
    EXPECT_FALSE(file_exists(path("f")));
    EXPECT_EQ(read_all_text(path("moved")), "content");
}

TEST_F(FileUtilsTest, CopyLinksTheTargetToTheSourceContent) {
    ASSERT_TRUE(write_all_text(path("a"), "first"));
    ASSERT_TRUE(write_all_text(path("b"), "old target"));

    // The copy makes b the same file as a, as the next write shows.
    ASSERT_TRUE(file_copy(path("a"), path("b")));
    ASSERT_TRUE(write_all_text(path("b"), "written through b"));

    // Text written through b is read back through a, so the two names share one file.
    EXPECT_EQ(read_all_text(path("a")), "written through b");
}

TEST_F(FileUtilsTest, MoveReplacesTheTargetAndRemovesTheSourceName) {
    ASSERT_TRUE(write_all_text(path("a"), "moved"));
    ASSERT_TRUE(write_all_text(path("b"), "old target"));

    EXPECT_TRUE(file_move(path("a"), path("b")));

    EXPECT_FALSE(file_exists(path("a")));
    EXPECT_EQ(read_all_text(path("b")), "moved");
}

TEST_F(FileUtilsTest, CopyOrMoveOfAMissingSourceKeepsTheTarget) {
    ASSERT_TRUE(write_all_text(path("b"), "kept"));

    // Neither call may remove or change the existing target when the source cannot be found.
    EXPECT_FALSE(file_copy(path("missing"), path("b")));
    EXPECT_FALSE(file_move(path("missing"), path("b")));

    EXPECT_EQ(read_all_text(path("b")), "kept");
}

TEST_F(FileUtilsTest, DeleteRemovesFilesButNotDirectoriesOrMissingNames) {
    ASSERT_TRUE(write_all_text(path("f"), "x"));
    EXPECT_TRUE(file_del(path("f")));
    EXPECT_FALSE(file_exists(path("f")));
    EXPECT_FALSE(file_del(path("f")));
    // Directories are refused by file_del, and the directory stays in place.
    EXPECT_FALSE(file_del(root_));
    EXPECT_TRUE(dir_exists(root_));
}

TEST_F(FileUtilsTest, FileOpenTakesWideNamesAsUtf8) {
    const std::string narrowName = path("\xC3\xA9t\xC3\xA9.txt");
    // The fixture directory is widened character by character, then joined to the wide file name.
    const std::wstring wideName = std::wstring(root_.begin(), root_.end()) + L"/\u00E9t\u00E9.txt";

    FILE* file = file_open(wideName, L"wb");
    ASSERT_NE(file, nullptr);
    std::fputs("via wide name", file);
    std::fclose(file);

    // The file opened through the wide name is expected to be the one reached through the narrow
    // byte name.
    EXPECT_EQ(read_all_text(narrowName), "via wide name");
    // A path below a regular file cannot be opened, and the result is nullptr.
    EXPECT_EQ(file_open(wideName + L"/below_a_file", L"rb"), nullptr);
}

TEST(TempDirTest, EndsWithASeparatorAndExists) {
    std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    // The returned directory ends with a slash, so a name can be appended directly.
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(dir_exists(dir));
}

}  // namespace
}  // namespace vexa::system::util
