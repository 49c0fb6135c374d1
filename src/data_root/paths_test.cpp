/*
 * Checks how the data root is chosen, from the text helpers up to whole resolutions. The helpers
 * run through tables of cases with fake platform facts, which lets Windows path rules be tested on
 * Linux. The Resolution fixture works on real scratch folders, and its tests prepare a state on
 * disk, resolve, and then compare the result, the files left behind and the captured log. A global
 * test environment redirects the process-wide root into a temporary folder before the first test
 * runs, because that root is resolved once and cannot be moved afterwards.
 */
#include "src/data_root/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "src/data_root/platform_facts_fake.h"
#include "src/data_root/stamp.h"

namespace quenzo {
namespace {

namespace fs = std::filesystem;
using platform::CapturedLog;
using platform::FakePlatformFacts;
using platform::PathStyle;
using platform::read_text;
using platform::ScratchDir;
using platform::write_text;

// Has to match the target that the resolution logs under, since the log checks compare it.
constexpr std::string_view kTarget = "app_lib::paths";

// The process-wide data root of this test program lands in a fresh folder (never beside the
// built program or in the real home), with the per-user folders beside it.
class IsolatedDataRoot : public ::testing::Environment {
 public:
  void SetUp() override {
    // A value set from outside is respected. base_ then stays empty, which tells TearDown that
    // there is nothing to delete.
    if (std::getenv("QUENZO_DATA_DIR")) return;
    // The process id keeps test programs that run at the same time out of each other's folders.
    base_ = fs::temp_directory_path() / ("qz-host-tests-" + std::to_string(::getpid()));
    fs::create_directories(base_);
    ::setenv("QUENZO_DATA_DIR", (base_ / "root").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base_ / "xdg-data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (base_ / "xdg-state").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    // Without the check, an empty path would be handed to remove_all. The error code overload
    // keeps a failed clean-up from throwing.
    if (!base_.empty()) fs::remove_all(base_, ec);
  }

 private:
  fs::path base_;
};
// Registered during static initialization, so SetUp runs before any test can call data_root().
// GoogleTest takes ownership of the object, so nothing here deletes it; the variable exists just
// to run the call.
[[maybe_unused]] const auto* const kIsolated =
    ::testing::AddGlobalTestEnvironment(new IsolatedDataRoot);

TEST(Override, TrimmingQuotesAndAbsoluteness) {
  using Kind = OverrideCandidate::Kind;
  // An absent raw value stands for an unset variable. The text is the absolute folder without its
  // verbatim prefix, or the refused input after trimming. "D:PosData" names a drive but no root
  // and so is not absolute, and the row with U+00A0 and U+3000 needs trimming beyond ASCII.
  const struct {
    PathStyle style;
    std::optional<std::string> raw;
    Kind kind;
    std::string text;
  } cases[] = {
      {PathStyle::Windows, std::nullopt, Kind::Unset, ""},
      {PathStyle::Windows, "   \t ", Kind::Unset, ""},
      {PathStyle::Windows, "\"\"\"", Kind::Unset, ""},
      {PathStyle::Windows, "  \"D:\\Pos Data\"  ", Kind::Folder, "D:\\Pos Data"},
      {PathStyle::Windows, "\" D:\\Pos\"", Kind::NotAbsolute, " D:\\Pos"},
      {PathStyle::Windows, "\\\\?\\D:\\PosData", Kind::Folder, "D:\\PosData"},
      {PathStyle::Windows, "D:PosData", Kind::NotAbsolute, "D:PosData"},
      {PathStyle::Windows, "PosData", Kind::NotAbsolute, "PosData"},
      {PathStyle::Windows,
       "\xC2\xA0"
       "D:\\Pos\xE3\x80\x80",
       Kind::Folder, "D:\\Pos"},
      {PathStyle::Posix, " \"/srv/pos data\" ", Kind::Folder, "/srv/pos data"},
      {PathStyle::Posix, "srv/pos", Kind::NotAbsolute, "srv/pos"},
  };
  // The raw value is printed on failure, as the rows have no names of their own.
  for (const auto& c : cases) {
    const auto got = read_override(c.raw, c.style);
    EXPECT_EQ(got.kind, c.kind) << c.raw.value_or("<unset>");
    EXPECT_EQ(got.text, c.text) << c.raw.value_or("<unset>");
  }
}

// Backslashes, spaces and colons must pass unchanged. In the last row the existing "%3F" becomes
// "%253F", while the real "#" and "?" become "%23" and "%3F", so the two kinds stay
// distinguishable.
TEST(SettingsDbUrl, PercentEncodesOnlyPercentQuestionAndHash) {
  const struct {
    PathStyle style;
    const char* root;
    // The verbatim UNC row expects "\\srv\share": its prefix is replaced by the plain network
    // form, not merely cut off.
    const char* url;
  } cases[] = {
      {PathStyle::Windows, "D:\\Pos#1\\50%", "sqlite:D:\\Pos%231\\50%25\\quenzo_settings.db"},
      {PathStyle::Windows, "\\\\?\\D:\\Pos", "sqlite:D:\\Pos\\quenzo_settings.db"},
      {PathStyle::Windows, "\\\\?\\UNC\\srv\\share", "sqlite:\\\\srv\\share\\quenzo_settings.db"},
      {PathStyle::Windows, "C:\\My Pos?", "sqlite:C:\\My Pos%3F\\quenzo_settings.db"},
      {PathStyle::Posix, "/srv/a%3F#?", "sqlite:/srv/a%253F%23%3F/quenzo_settings.db"},
  };
  for (const auto& c : cases) EXPECT_EQ(settings_db_url(c.style, c.root), c.url) << c.root;
}

// Covers the two roots whose separator must survive: "C:\quenzo.exe" gives "C:\" and "/quenzo"
// gives "/". Cutting it would leave a drive without a root, or nothing.
TEST(ExeDir, ParentFolderWithoutVerbatimPrefix) {
  const struct {
    PathStyle style;
    std::optional<std::string> exe;
    std::optional<std::string> dir;
  } cases[] = {
      {PathStyle::Windows, "\\\\?\\D:\\Pos\\quenzo.exe", "D:\\Pos"},
      {PathStyle::Windows, "C:\\quenzo.exe", "C:\\"},
      {PathStyle::Windows, "quenzo.exe", std::nullopt},
      {PathStyle::Posix, "/opt/pos/quenzo", "/opt/pos"},
      {PathStyle::Posix, "/quenzo", "/"},
      {PathStyle::Posix, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // New facts for each row, so that no setting carries over from the row before.
    FakePlatformFacts facts;
    facts.style = c.style;
    facts.exe = c.exe;
    EXPECT_EQ(exe_dir(facts), c.dir) << c.exe.value_or("<none>");
  }
}

TEST(PortableDecline, RulesAndReasonTexts) {
  // Three bytes of "D:\" and 147 letters make exactly 150 bytes, the longest folder that is
  // accepted.
  const std::string long150 = "D:\\" + std::string(147, 'a');
  // The accented letter takes two bytes, so 3 + 145 + 2 is 150 bytes but 149 characters. With one
  // more letter it has 150 characters and 151 bytes and must be refused, which shows that bytes
  // are counted.
  const std::string accented = "D:\\" + std::string(145, 'a') + "\xC3\xA9";  // 150 bytes
  // local_disk, installs and build_tree are what the fake system answers, and an absent reason
  // means the folder is accepted. The install rows show that roots match regardless of case and of
  // a trailing separator, that an empty root is ignored, and that "C:\Program Files" does not
  // cover "C:\Program Files Extra".
  const struct {
    PathStyle style;
    std::string exe_folder;
    bool local_disk;
    std::vector<std::string> installs;
    bool build_tree;
    std::optional<std::string> reason;
  } cases[] = {
      {PathStyle::Windows, "D:\\Pos", true, {}, false, std::nullopt},
      {PathStyle::Windows, "Pos", true, {}, false, "not an absolute disk path"},
      {PathStyle::Windows, "\\\\server\\share\\Pos", true, {}, false, "network or device path"},
      {PathStyle::Windows, "\\\\?\\UNC\\srv\\sh\\Pos", true, {}, false, "network or device path"},
      {PathStyle::Windows, "\\\\.\\COM1", true, {}, false, "network or device path"},
      {PathStyle::Windows, "E:\\Pos", false, {}, false, "volume is not a fixed or removable disk"},
      {PathStyle::Windows,
       "C:\\Program Files\\Pos",
       true,
       {"C:\\Program Files"},
       false,
       "install root excluded (Program Files / Windows)"},
      {PathStyle::Windows,
       "C:\\Program Files\\Pos",
       true,
       {"", "c:\\PROGRAM FILES\\"},
       false,
       "install root excluded (Program Files / Windows)"},
      {PathStyle::Windows,
       "C:\\Program Files Extra\\Pos",
       true,
       {"C:\\Program Files"},
       false,
       std::nullopt},
      {PathStyle::Windows,
       "C:\\Shop\\Pos",
       true,
       {"C:\\"},
       false,
       "install root excluded (Program Files / Windows)"},
      {PathStyle::Windows,
       "D:\\work\\target\\release",
       true,
       {},
       false,
       "the executable runs from a build output folder"},
      {PathStyle::Windows,
       "D:\\work\\target\\debug",
       true,
       {},
       false,
       "the executable runs from a build output folder"},
      {PathStyle::Windows, "D:\\work\\Target\\Release", true, {}, false, std::nullopt},
      {PathStyle::Windows, long150, true, {}, false, std::nullopt},
      {PathStyle::Windows, long150 + "b", true, {}, false, "path too long for pb_data/storage"},
      {PathStyle::Windows, accented, true, {}, false, std::nullopt},
      {PathStyle::Windows, accented + "b", true, {}, false, "path too long for pb_data/storage"},
      {PathStyle::Posix, "/home/till/Quenzo", true, {"/usr", "/opt"}, false, std::nullopt},
      {PathStyle::Posix,
       "/opt/quenzo",
       true,
       {"/usr", "/opt"},
       false,
       "install root excluded (Program Files / Windows)"},
      {PathStyle::Posix,
       "/mnt/share/Quenzo",
       false,
       {"/usr", "/opt"},
       false,
       "volume is not a fixed or removable disk"},
      {PathStyle::Posix,
       "/work/build/src",
       true,
       {"/usr", "/opt"},
       true,
       "the executable runs from a build output folder"},
  };
  // Most rows differ from an accepted folder in one respect, so the expected reason points at the
  // rule under test.
  for (const auto& c : cases) {
    FakePlatformFacts facts;
    facts.style = c.style;
    facts.local_disk = c.local_disk;
    facts.installs = c.installs;
    facts.build_tree = c.build_tree;
    EXPECT_EQ(portable_decline_reason(c.exe_folder, facts), c.reason) << c.exe_folder;
  }
}

// The probe must clean up after itself, since a file left in a new root would be mixed with the
// data.
TEST(WriteProbe, LeavesNothingAndNamesTheFolderOnFailure) {
  ScratchDir dir;
  EXPECT_EQ(write_probe(dir.path()), std::nullopt);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // The folder is not created by the probe, so opening the file fails and the system's own error
  // text ends the message.
  const auto missing = dir.path() / "missing";
  EXPECT_EQ(write_probe(missing), missing.string() + " is not writable: No such file or directory");
}

TEST(IsDataFolder, AnyOfTheThreeFiles) {
  const struct {
    const char* file;  // nullptr: nothing
    // A folder that bears the name of a data file must not count as data.
    bool as_folder;
    bool data;
  } cases[] = {
      {"pb_data/data.db", false, true},   {"quenzo_settings.db", false, true},
      {"app_mode.json", false, true},     {"app_mode.json", true, false},
      {"pb_data/other.db", false, false}, {"notes.txt", false, false},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (c.as_folder) {
      fs::create_directories(dir.path() / c.file);
    } else {
      write_text(dir.path() / c.file, "x");
    }
    EXPECT_EQ(is_data_folder(dir.path()), c.data) << c.file;
  }
  // A missing folder is an ordinary "no", not an exception.
  EXPECT_FALSE(is_data_folder("/nonexistent/quenzo"));
}

// The dumped text is compared as a whole, so the order of the members is checked along with their
// values.
TEST(DataRootInfoJson, MembersInOrderAndVariantNamesInTheLog) {
  const DataRootInfo info{"/srv/pos/data", DataRootSource::Portable, "/home/u/.local/share/q",
                          "portable"};
  EXPECT_EQ(data_root_info_json(info).dump(),
            R"({"path":"/srv/pos/data","source":"portable","portable":true,)"
            R"("legacy_path":"/home/u/.local/share/q","note":"portable"})");
  EXPECT_EQ(data_root_log_line(info),
            "[paths] root=/srv/pos/data source=Portable legacy=/home/u/.local/share/q "
            "note=portable");
  // The portable member is true for the Portable source alone, so an override reports false.
  const DataRootInfo env{"/x", DataRootSource::EnvOverride, "/l", "QUENZO_DATA_DIR override"};
  EXPECT_EQ(data_root_info_json(env)["source"], "env_override");
  EXPECT_EQ(data_root_info_json(env)["portable"], false);
  EXPECT_EQ(source_json_text(DataRootSource::AppData), "app_data");
  EXPECT_EQ(source_json_text(DataRootSource::Degraded), "degraded");
  EXPECT_EQ(source_variant_name(DataRootSource::Degraded), "Degraded");
}

// A program folder E with the executable in it, and a per-user folder L beside it.
class Resolution : public ::testing::Test {
 protected:
  void SetUp() override {
    // Just the program folder is created. The portable and per-user folders start as mere paths,
    // and a test creates what its case needs.
    exe_folder_ = dir_.path() / "Pos";
    fs::create_directories(exe_folder_);
    portable_ = exe_folder_ / "data";
    // The parent "home" is missing as well, so using this folder requires the resolution to create
    // more than one level.
    legacy_ = dir_.path() / "home" / "com.dorvask.quenzo";
    facts_.exe = (exe_folder_ / "quenzo").string();
    facts_.app_data = legacy_.string();
    facts_.free = 1ull << 40;
  }

  // Calls the resolution directly and not data_root(), so a test can change the facts and resolve
  // again.
  DataRootInfo resolve() { return resolve_data_root(facts_); }

  // Declared first and therefore destroyed last, after the members that refer to paths inside it.
  ScratchDir dir_;
  fs::path exe_folder_, portable_, legacy_;
  FakePlatformFacts facts_;
  CapturedLog log_;
};

TEST_F(Resolution, OverrideFolderIsCreatedAndLeavesEverythingElseAlone) {
  const auto folder = dir_.path() / "over ride" / "root";
  // Outer spaces and quotes must be trimmed while the space inside "over ride" is kept.
  facts_.environment["QUENZO_DATA_DIR"] = "  \"" + folder.string() + "\" ";
  const auto info = resolve();
  EXPECT_EQ(info.path, folder);
  EXPECT_EQ(info.source, DataRootSource::EnvOverride);
  EXPECT_EQ(info.legacy_path, legacy_);
  EXPECT_EQ(info.note, "QUENZO_DATA_DIR override");
  // An accepted override receives no stamp, and the probe file is gone again.
  EXPECT_TRUE(fs::is_empty(folder));
  // Neither fallback folder may appear, because the override returns before either is touched.
  EXPECT_FALSE(fs::exists(legacy_));
  EXPECT_FALSE(fs::exists(portable_));
}

// Three ways to refuse an override: a relative path, a folder that cannot be created because its
// parent is a plain file, and a value that is empty once trimmed. The first two are logged as
// errors and the last stays silent.
TEST_F(Resolution, RefusedOverridesFallThroughToPortable) {
  write_text(dir_.path() / "plain-file", "x");
  const struct {
    std::string value;
    std::string line;  // empty: no line about the variable at all
  } cases[] = {
      {"relative/root",
       "[paths] QUENZO_DATA_DIR is not an absolute path \xE2\x80\x94 ignored: "
       "relative/root"},
      {(dir_.path() / "plain-file" / "root").string(),
       "[paths] QUENZO_DATA_DIR is unusable \xE2\x80\x94 ignored: Not a directory"},
      {" \"\" ", ""},
  };
  for (const auto& c : cases) {
    // A capture per row keeps lines from earlier rows out of the checks, above all out of the one
    // that expects no line.
    CapturedLog log;
    // Otherwise the stamp from the previous row would send this one down the branch for an
    // established root.
    fs::remove_all(portable_);
    facts_.environment["QUENZO_DATA_DIR"] = c.value;
    const auto info = resolve();
    EXPECT_EQ(info.source, DataRootSource::Portable) << c.value;
    EXPECT_EQ(info.path, portable_);
    if (c.line.empty()) {
      EXPECT_FALSE(log.contains("QUENZO_DATA_DIR")) << c.value;
    } else {
      EXPECT_TRUE(log.has(kTarget, "ERROR", c.line)) << c.value;
    }
  }
}

// With neither folder present, the resolution creates the portable one, probes it and stamps it.
TEST_F(Resolution, FreshPortableRootGetsAThreeMemberStamp) {
  const auto info = resolve();
  EXPECT_EQ(info.path, portable_);
  EXPECT_EQ(info.source, DataRootSource::Portable);
  EXPECT_EQ(info.note, "portable");
  const auto stamp = nlohmann::json::parse(read_text(portable_ / ".quenzo_data"));
  EXPECT_EQ(stamp.size(), 3u);
  EXPECT_EQ(stamp["identifier"], "com.dorvask.quenzo");
  // The folder holds the stamp only: the probe removed itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(portable_), fs::directory_iterator()), 1);
  // The per-user folder is created only once the portable root has been ruled out.
  EXPECT_FALSE(fs::exists(legacy_));
}

TEST_F(Resolution, StampedPortableRootKeepsTheLegacyFolderUnused) {
  // An empty JSON object is enough, because the presence of the stamp decides and not its content.
  write_text(portable_ / ".quenzo_data", "{}");
  // This makes the per-user folder count as data, which would trigger a migration if the stamp
  // were not looked at first.
  write_text(legacy_ / "quenzo_settings.db", "old");
  const auto info = resolve();
  EXPECT_EQ(info.path, portable_);
  EXPECT_EQ(info.note, "portable");
  EXPECT_TRUE(log_.has(kTarget, "INFO",
                       "[paths] portable root already established; the legacy folder at " +
                           legacy_.string() + " is retained but unused"));
  EXPECT_EQ(read_text(legacy_ / "quenzo_settings.db"), "old");
  // The unchanged text shows that an existing stamp is not rewritten.
  EXPECT_EQ(read_text(portable_ / ".quenzo_data"), "{}");
}

TEST_F(Resolution, FolderOfLeftoversIsRemovedAndSetUpAfresh) {
  // One file for each of the two leftover prefixes, with nothing else in the folder.
  write_text(portable_ / ".quenzo-write-probe-12-34.tmp", "quenzo");
  write_text(portable_ / ".quenzo-tmp-12-0", "{");
  const auto info = resolve();
  EXPECT_EQ(info.source, DataRootSource::Portable);
  // The plain note tells a fresh set-up from an adoption, which has a longer one.
  EXPECT_EQ(info.note, "portable");
  EXPECT_FALSE(fs::exists(portable_ / ".quenzo-write-probe-12-34.tmp"));
  EXPECT_FALSE(fs::exists(portable_ / ".quenzo-tmp-12-0"));
  EXPECT_TRUE(fs::exists(portable_ / ".quenzo_data"));
}

TEST_F(Resolution, LeftoverRemovalNeverDeletesThroughFoldersOrLinks) {
  // A folder that merely carries the probe prefix is no leftover: it and its content stay.
  write_text(portable_ / ".quenzo-write-probe-dir" / "precious.db", "keep");
  write_text(dir_.path() / "outside.txt", "keep");
  // All names in the folder carry the prefix, so the listing passes and the file type check alone
  // protects these two entries.
  fs::create_symlink(dir_.path() / "outside.txt", portable_ / ".quenzo-write-probe-link");
  const auto info = resolve();
  // The entries that stay keep the folder from being removed, so it is then refused as foreign.
  EXPECT_EQ(info.source, DataRootSource::AppData);
  EXPECT_EQ(read_text(portable_ / ".quenzo-write-probe-dir" / "precious.db"), "keep");
  EXPECT_EQ(read_text(dir_.path() / "outside.txt"), "keep");
  EXPECT_TRUE(
      log_.has(kTarget, "ERROR",
               "[paths] portable could not engage, staying on AppData: " + portable_.string() +
                   " exists, is not empty, and is not a Quenzo data folder"));
}

TEST_F(Resolution, UnstampedDataFolderIsAdopted) {
  // One recognised file without a stamp is the smallest folder that can be adopted.
  write_text(portable_ / "app_mode.json", "{\"server_mode\": true}");
  const auto info = resolve();
  EXPECT_EQ(info.path, portable_);
  EXPECT_EQ(info.note, "portable (adopted an existing data folder)");
  EXPECT_TRUE(
      log_.has(kTarget, "INFO",
               "[paths] adopted an existing unstamped data folder at " + portable_.string()));
  // Adoption writes the same three-member stamp that a new root gets.
  EXPECT_EQ(nlohmann::json::parse(read_text(portable_ / ".quenzo_data")).size(), 3u);
}

TEST_F(Resolution, ForeignPortableFolderIsLeftAloneAndAppDataIsUsed) {
  // Neither a leftover nor a data file, so the folder must be neither cleaned nor adopted.
  write_text(portable_ / "holiday.jpg", "x");
  const auto info = resolve();
  EXPECT_EQ(info.path, legacy_);
  EXPECT_EQ(info.source, DataRootSource::AppData);
  EXPECT_EQ(info.note, "");
  EXPECT_TRUE(fs::is_directory(legacy_));
  // A refused folder must not be stamped, or the next start would take it for an established root.
  EXPECT_FALSE(fs::exists(portable_ / ".quenzo_data"));
  EXPECT_EQ(read_text(portable_ / "holiday.jpg"), "x");
}

TEST_F(Resolution, FileNamedDataFailsCreation) {
  // A plain file is no folder, so the clean-up and the adoption are both skipped and the failure
  // comes from creating the folder.
  write_text(portable_, "not a folder");
  const auto info = resolve();
  EXPECT_EQ(info.source, DataRootSource::AppData);
  // The system's error text follows the colon and is left out of the comparison.
  EXPECT_TRUE(log_.contains("[paths] portable could not engage, staying on AppData: create " +
                                portable_.string() + ": "));
}

TEST_F(Resolution, LegacyDataIsMigratedWhenThereIsNoPortableFolder) {
  write_text(legacy_ / "quenzo_settings.db", "settings");
  write_text(legacy_ / "app_mode.json", "{\"server_mode\": true}");
  const auto info = resolve();
  EXPECT_EQ(info.path, portable_);
  EXPECT_EQ(info.source, DataRootSource::Portable);
  EXPECT_EQ(info.legacy_path, legacy_);
  // Two small files round down to 0 MB. The rest of the note is not compared.
  EXPECT_TRUE(info.note.starts_with("migrated 2 files (0 MB) from AppData in ")) << info.note;
  EXPECT_EQ(read_text(portable_ / "quenzo_settings.db"), "settings");
  // Migration copies: the per-user folder keeps its files after the portable root has taken over.
  EXPECT_EQ(read_text(legacy_ / "quenzo_settings.db"), "settings");
}

TEST_F(Resolution, DeclinedPortableUsesAppData) {
  // The scratch folder itself is the install root, so the program folder lies inside it.
  facts_.installs = {dir_.path().string()};
  const auto info = resolve();
  EXPECT_EQ(info.path, legacy_);
  EXPECT_EQ(info.source, DataRootSource::AppData);
  EXPECT_TRUE(fs::is_directory(legacy_));
  // The decision to decline comes before anything is created beside the executable.
  EXPECT_FALSE(fs::exists(portable_));
  EXPECT_TRUE(
      log_.has(kTarget, "INFO",
               "[paths] portable declined: install root excluded (Program Files / Windows)"));
}

TEST_F(Resolution, NoExecutableFolderDeclinesPortable) {
  // Without an executable path there is no folder to judge, which is logged as a warning and not
  // as a reason to decline. The per-user folder is still known, so the source is AppData and not
  // Degraded.
  facts_.exe.reset();
  const auto info = resolve();
  EXPECT_EQ(info.source, DataRootSource::AppData);
  EXPECT_TRUE(log_.has(kTarget, "WARN",
                       "[paths] could not resolve the executable directory \xE2\x80\x94 portable "
                       "declined"));
}

TEST_F(Resolution, WithoutPerUserFolderTheExecutablesDataFolderServes) {
  // With no per-user folder named, the fallback becomes the executable's own data folder, the same
  // path as the portable candidate.
  facts_.app_data.reset();
  auto info = resolve();
  EXPECT_EQ(info.path, portable_);
  // The portable folder can still be engaged, so the source is Portable even though the missing
  // folder has been logged.
  EXPECT_EQ(info.source, DataRootSource::Portable);
  EXPECT_EQ(info.legacy_path, portable_);
  EXPECT_TRUE(
      log_.contains("[app_lib::paths][ERROR] [paths] the application-data folder is "
                        "not available"));

  // Clearing the folder lets the last check prove that the second resolution creates it again.
  fs::remove_all(portable_);
  // This declines the portable root, so the same path is now reached as the fallback and reported
  // as Degraded.
  facts_.local_disk = false;
  info = resolve();
  EXPECT_EQ(info.path, portable_);
  EXPECT_EQ(info.source, DataRootSource::Degraded);
  EXPECT_FALSE(info.note.empty());
  EXPECT_TRUE(fs::is_directory(portable_));
}

TEST_F(Resolution, UncreatableLegacyFolderIsStillTheAnswer) {
  // A file in place of the parent makes creating the per-user folder fail.
  write_text(dir_.path() / "home", "a file where a folder should be");
  // Rules out the portable root, which would otherwise win before the per-user folder is tried.
  facts_.local_disk = false;
  const auto info = resolve();
  // The path is returned although it could not be created; the error in the log is the sole sign.
  EXPECT_EQ(info.path, legacy_);
  EXPECT_EQ(info.source, DataRootSource::AppData);
  EXPECT_TRUE(log_.contains("[paths] could not create " + legacy_.string() + ": "));
}

// Uses the real process-wide root, so it relies on the global environment having set the variable
// before the first call.
TEST(DataRootCommands, AnswerFromTheProcessRoot) {
  // The test environment points QUENZO_DATA_DIR at a fresh folder.
  const std::string root = std::getenv("QUENZO_DATA_DIR");
  const auto info = get_data_root_info();
  EXPECT_EQ(info["path"], root);
  EXPECT_EQ(info["source"], "env_override");
  EXPECT_EQ(info["portable"], false);
  EXPECT_EQ(info["note"], "QUENZO_DATA_DIR override");
  EXPECT_EQ(get_settings_db_url(), "sqlite:" + root + "/quenzo_settings.db");
  // Equal addresses show that both calls return the one stored result and not a new resolution.
  EXPECT_EQ(&data_root(), &data_root());
}

}  // namespace
}  // namespace quenzo
