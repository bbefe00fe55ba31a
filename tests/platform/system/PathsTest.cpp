#include "platform/system/Paths.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "support/TempDir.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

EnvLookup EnvOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

struct DirCase {
  const char* name;
  std::map<std::string, std::string> env;
  std::optional<fs::path> override;
  std::string data;   // expected data directory, empty when it is an error
  std::string cache;  // expected cache directory, empty when it is an error
};
std::ostream& operator<<(std::ostream& os, const DirCase& c) { return os << c.name; }

class WhereDataLives : public testing::TestWithParam<DirCase> {};

const DirCase kDirCases[] = {
#ifdef _WIN32
        DirCase{"AppDataFolders",
                {{"APPDATA", "C:\\Users\\p\\AppData\\Roaming"}, {"LOCALAPPDATA", "C:\\Users\\p\\AppData\\Local"}},
                {}, "C:\\Users\\p\\AppData\\Roaming\\Quintaro", "C:\\Users\\p\\AppData\\Local\\Quintaro\\cache"},
        // The folders of a user whose name is not ASCII come as UTF-8 and stay whole.
        DirCase{"Utf8UserName", {{"APPDATA", "C:\\Users\\Jos\xc3\xa9\\AppData\\Roaming"}}, {},
                "C:\\Users\\Jos\xc3\xa9\\AppData\\Roaming\\Quintaro", ""},
        DirCase{"RelativeAppDataIsAnError", {{"APPDATA", "Roaming"}, {"LOCALAPPDATA", "."}}, {}, "", ""},
        DirCase{"XdgIsNotUsed", {{"XDG_DATA_HOME", "C:\\x"}, {"HOME", "C:\\Users\\p"}}, {}, "", ""},
        DirCase{"OverrideWinsOverEverything", {{"APPDATA", "C:\\x"}}, fs::path("C:\\srv\\q\\..\\qa"), "C:\\srv\\qa", ""},
        DirCase{"EmptyOverrideIsAnError", {{"LOCALAPPDATA", "C:\\l"}}, fs::path(), "", "C:\\l\\Quintaro\\cache"},
#else
        DirCase{"XdgWins", {{"XDG_DATA_HOME", "/x/data"}, {"XDG_CACHE_HOME", "/x/cache"}, {"HOME", "/home/p"}},
                {}, "/x/data/quintaro", "/x/cache/quintaro"},
        DirCase{"HomeDefaults", {{"HOME", "/home/p"}}, {}, "/home/p/.local/share/quintaro", "/home/p/.cache/quintaro"},
        // Relative or empty XDG values are invalid by the base-directory rules: never the cwd.
        DirCase{"RelativeXdgIsIgnored", {{"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "."}, {"HOME", "/home/p"}},
                {}, "/home/p/.local/share/quintaro", "/home/p/.cache/quintaro"},
        DirCase{"EmptyXdgIsIgnored", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p/"}}, {}, "/home/p/.local/share/quintaro",
                "/home/p/.cache/quintaro"},
        DirCase{"NoHomeIsAnError", {}, {}, "", ""},
        DirCase{"RelativeHomeIsAnError", {{"HOME", "home"}}, {}, "", ""},
        DirCase{"OverrideWinsOverEverything", {{"XDG_DATA_HOME", "/x/data"}}, fs::path("/srv/q/../qa"), "/srv/qa",
                ""},
        DirCase{"EmptyOverrideIsAnError", {{"HOME", "/home/p"}}, fs::path(), "", "/home/p/.cache/quintaro"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Env, WhereDataLives, testing::ValuesIn(kDirCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_P(WhereDataLives, ResolvesTheDirectory) {
  const auto& c = GetParam();
  const EnvLookup env = EnvOf(c.env);
  const DirResult data = ResolveDataDir(c.override, env);
  if (c.data.empty()) {
    EXPECT_FALSE(data) << data.dir;
    EXPECT_NE(data.error, "");
  } else {
    EXPECT_TRUE(data) << data.error;
    EXPECT_EQ(data.dir, PathFromText(c.data));
  }
  const DirResult cache = ResolveCacheDir(env);
  if (c.cache.empty()) {
    EXPECT_FALSE(cache);
  } else {
    EXPECT_EQ(cache.dir, PathFromText(c.cache)) << cache.error;
  }
}

TEST(Paths, ARelativeOverrideIsMadeAbsolute) {
  const DirResult r = ResolveDataDir(fs::path("qa-store"), EnvOf({}));
  ASSERT_TRUE(r) << r.error;
  EXPECT_TRUE(r.dir.is_absolute());
  EXPECT_EQ(r.dir, fs::current_path() / "qa-store");
}

TEST(Paths, DirectoriesAreCreatedOnDemandAndUnusableOnesAreErrors) {
  testing_support::TempDir tmp;
#ifdef _WIN32
  const EnvLookup env = EnvOf({{"APPDATA", PathText(tmp / "deep/data")}});
  const fs::path expected = tmp / "deep/data/Quintaro";
#else
  const EnvLookup env = EnvOf({{"XDG_DATA_HOME", (tmp / "deep/data").string()}});
  const fs::path expected = tmp / "deep/data/quintaro";
#endif
  const DirResult made = DataDir(std::nullopt, env);
  ASSERT_TRUE(made) << made.error;
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_TRUE(DataDir(std::nullopt, env)) << "an existing directory is fine";

  testing_support::WriteFile(tmp / "plain-file", "keep me");
  for (const fs::path& bad : {tmp / "plain-file", tmp / "plain-file" / "below"}) {
    const DirResult r = DataDir(bad, env);
    EXPECT_FALSE(r) << bad;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
  EXPECT_EQ(testing_support::ReadFile(tmp / "plain-file"), "keep me");
}

}  // namespace
TEST(Paths, PicturesNeverShareTheDataDirectory) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "data" / "sub");
  std::filesystem::create_directories(dir / "other");
  std::error_code ec;
  std::filesystem::create_directory_symlink(dir / "data", dir / "alias", ec);
  if (ec) GTEST_SKIP() << "no symbolic links can be made here (" << ec.message() << ")";
  const struct {
    std::filesystem::path cache, use;
  } cases[] = {
      {dir / "other", dir / "other"},
      {dir / "data", dir / "data" / "cache"},
      {dir / "data" / "", dir / "data" / "" / "cache"},
      {dir / "data" / "sub", dir / "data" / "sub" / "cache"},
      {dir / "data" / "new", dir / "data" / "new" / "cache"},  // not made yet
      {dir / "alias", dir / "alias" / "cache"},                  // the same directory by a link
      {dir / "data-other", dir / "data-other"},                  // a name that only starts alike
      {dir.path(), dir.path()},                                  // above the data directory
  };
  for (const auto& c : cases) EXPECT_EQ(CacheDirApartFrom(c.cache, dir / "data"), c.use) << c.cache;
}

TEST(Paths, TheDataDirectorysOwnFileNames) {
  for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal", "PREFS.SQLITE-shm", "prefs.sqlite.broken-20261224-100000",
                           "games.db", "games.db-journal", "notifications.db", "Notifications.DB-wal"})
    EXPECT_TRUE(IsDataFileName(name)) << name;
  for (const char* name : {"promo.png", "prefs.png", "sqlite", "games.png", "my-prefs.sqlite", ""})
    EXPECT_FALSE(IsDataFileName(name)) << name;
}

}  // namespace quintaro
