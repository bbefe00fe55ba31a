/*
 * Checks how slice border tables are parsed and how resource files and their root directory are
 * located. The table tests feed text straight to the parser and compare either the resulting
 * borders or the exact error message. The lookup tests build a throwaway directory tree, fill it
 * with one-byte files and compare what is found relative to that tree. The root test creates its
 * candidate directories one at a time, so its expectations depend on the order of the steps.
 */
#include "platform/system/AssetFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <random>

namespace quintaro {
namespace {

// The rows mix a CRLF ending, a tab, repeated and trailing spaces and a last line without a
// newline. Empty text gives an empty table, not a failure, and the error pointer may be left out.
TEST(SliceTable, ReadsNamesAndBordersSkippingCommentsAndBlankLines) {
  std::string error;
  auto table = ParseSliceTable(
      "# name left top right bottom\n"
      "\n"
      "Images/popup_empty 64 64 64 64\r\n"
      "   Images/bt_blue\t30 26  30 28   \n"
      "Images/reel 0 0 0 0",
      &error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->size(), 3u);
  EXPECT_EQ(table->at("Images/popup_empty"), (SliceBorder{64, 64, 64, 64}));
  EXPECT_EQ(table->at("Images/bt_blue"), (SliceBorder{30, 26, 30, 28}));
  EXPECT_EQ(table->at("Images/reel"), (SliceBorder{}));
  EXPECT_TRUE(ParseSliceTable("")->empty());
}

struct BadTable {
  const char* text;
  const char* error;
};

std::ostream& operator<<(std::ostream& os, const BadTable& c) { return os << '"' << c.text << '"'; }

class SliceTableRejects : public testing::TestWithParam<BadTable> {};

// One bad row rejects the whole table, even when good rows precede it.
TEST_P(SliceTableRejects, TheWholeTableNamingTheLine) {
  std::string error;
  EXPECT_FALSE(ParseSliceTable(GetParam().text, &error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, SliceTableRejects,
    testing::Values(BadTable{"Images/a 1 2 3", "line 1: expected NAME LEFT TOP RIGHT BOTTOM"},
                    BadTable{"Images/a 1 2 3 4 5", "line 1: expected NAME LEFT TOP RIGHT BOTTOM"},
                    BadTable{"# ok\nImages/a 1 2 -3 4", "line 2: borders must be non-negative whole numbers"},
                    BadTable{"Images/a 1 2 3 4x", "line 1: borders must be non-negative whole numbers"},
                    BadTable{"Images/a 1.5 2 3 4", "line 1: borders must be non-negative whole numbers"},
                    BadTable{"Images/a 1 2 3 99999999999", "line 1: borders must be non-negative whole numbers"},
                    BadTable{"Images/a 1 2 3 4\n\nImages/a 1 2 3 4", "line 3: \"Images/a\" listed twice"}));

TEST(SliceTable, MissingFileIsAnErrorNotAnEmptyTable) {
  std::string error;
  EXPECT_FALSE(LoadSliceTable("/nonexistent/slices.txt", &error));
  EXPECT_NE(error.find("/nonexistent/slices.txt"), std::string::npos);
}

class ResourceFiles : public testing::Test {
 protected:
  // The random suffix keeps runs that share the temp directory out of each other's trees, since
  // TearDown deletes the whole root.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("quintaro-assetfiles-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Touch(const std::string& rel) {
    std::filesystem::create_directories((root_ / rel).parent_path());
    // The temporary stream closes at the end of the statement, so the file is written before any
    // lookup.
    std::ofstream(root_ / rel) << "x";
  }
  std::string Found(std::string_view path) {
    auto f = FindResourceFile(root_, path);
    return f ? std::filesystem::relative(*f, root_).generic_string() : "(none)";
  }
  std::filesystem::path root_;
};

TEST_F(ResourceFiles, ExtensionsAreTriedInOrderPerKind) {
  Touch("Images/both.png");
  Touch("Images/both.jpg");
  Touch("Images/photo.jpg");
  Touch("Fonts/Face.otf");
  Touch("Fonts/Two.ttf");
  Touch("Fonts/Two.otf");
  Touch("Sounds/clip.ogg");
  Touch("Sounds/pair.wav");
  Touch("Sounds/pair.ogg");
  Touch("icon_0.png");
  Touch("Images/font.ttf");  // a font extension does not make a picture
  // A directory with a picture's name must not count as a picture.
  std::filesystem::create_directories(root_ / "Images/folder.png");

  EXPECT_EQ(Found("Images/both"), "Images/both.png");
  EXPECT_EQ(Found("Images/photo"), "Images/photo.jpg");
  EXPECT_EQ(Found("Fonts/Face"), "Fonts/Face.otf");
  EXPECT_EQ(Found("Fonts/Two"), "Fonts/Two.ttf");
  EXPECT_EQ(Found("Sounds/clip"), "Sounds/clip.ogg");
  EXPECT_EQ(Found("Sounds/pair"), "Sounds/pair.wav");
  EXPECT_EQ(Found("icon_0"), "icon_0.png");
  EXPECT_EQ(Found("Images/font"), "(none)");
  EXPECT_EQ(Found("Images/folder"), "(none)");
  EXPECT_EQ(Found("Images/missing"), "(none)");
  EXPECT_EQ(Found(""), "(none)");
}

TEST_F(ResourceFiles, TheTreeComesFromTheEnvironmentThenBesideTheExecutableThenTheBuild) {
  const std::filesystem::path installed = root_ / "share/games/quintaro", build = root_ / "build/assets";
  EXPECT_EQ(ChooseResourceRoot(std::nullopt, installed, build), installed);  // neither there: the installed one
  std::filesystem::create_directories(build);
  EXPECT_EQ(ChooseResourceRoot(std::nullopt, installed, build), build);  // not installed yet
  std::filesystem::create_directories(installed);
  // The "games" directory must exist for "games/.." to resolve on disk. Path equality compares
  // text, so the result must come back without the "..".
  std::filesystem::create_directories(root_ / "games");
  EXPECT_EQ(ChooseResourceRoot(std::nullopt, root_ / "games/../share/games/quintaro", build), installed);
  EXPECT_EQ(ChooseResourceRoot("/elsewhere", installed, build), "/elsewhere");  // even when missing
  // An empty override counts as unset.
  EXPECT_EQ(ChooseResourceRoot("", installed, build), installed);
}

}  // namespace
}  // namespace quintaro
