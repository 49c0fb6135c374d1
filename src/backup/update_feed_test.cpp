/*
 * Exercises the updater in two ways: as plain parsing of feed text, and end to end against a
 * loopback HTTP server that hands out a feed and a signed package. The end-to-end cases follow one
 * path: offer a version, check the feed, download into a staging folder, then mark the package for
 * the next start. Refusals are compared by their exact text, so rewording an updater message
 * breaks tests here. Beside the returned values, the cases look at side effects: what staging
 * holds, whether a backup copy exists and how often the package was requested.
 */
#include "src/backup/update_feed.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "src/backup/test_support.h"
#include "src/backup/update_server_fixture.h"
#include "src/testing/base64.h"
#include "src/testing/log_capture.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

using quenzo::testing::base64;

// The running version is fixed at 2.0.1, so a feed has to offer at least 2.0.2 to count as an
// update. Plain http on loopback must be allowed because the test addresses use it. The target
// keeps its default, linux-x86_64, which is the platform entry the feeds below offer.
UpdaterSettings settings_for(const std::string& endpoint, const std::string& pubkey = "") {
  UpdaterSettings s;
  s.endpoints = {endpoint};
  s.pubkey = pubkey;
  s.current_version = "2.0.1";
  s.allow_loopback_http = true;
  return s;
}

TEST(UpdateFeed, NewerVersionAndBothFeedForms) {
  // Nothing connects to this address: parse_update_feed gets the body as text and has no client.
  const auto s = settings_for("http://127.0.0.1:1/latest.json");
  struct Case {
    std::string version;
    bool update;
  };
  // The rows pin the ordering rules. 2.0.1-rc.1 is a pre-release and ranks below 2.0.1, a leading
  // v is accepted, and 10.0.0 beats 2.0.1 only when the parts are compared as numbers, since as
  // text "1" sorts before "2".
  for (const Case& c : std::vector<Case>{{"2.0.1", false},
                                         {"2.0.0", false},
                                         {"2.0.1-rc.1", false},
                                         {"1.9.9", false},
                                         {"2.0.2", true},
                                         {"v2.1.0", true},
                                         {"10.0.0", true}}) {
    // The flat form: url and signature sit at the top level, without a platforms object.
    const std::string body =
        R"({"version":")" + c.version + R"(","url":"http://127.0.0.1:1/p","signature":"sig"})";
    auto outcome = parse_update_feed(body, s);
    // A version that is not newer is a successful answer holding an empty optional, not an error
    // string, so the variant is checked before the optional inside it.
    ASSERT_TRUE(std::holds_alternative<std::optional<UpdateInfo>>(outcome)) << c.version;
    EXPECT_EQ(std::get<std::optional<UpdateInfo>>(outcome).has_value(), c.update) << c.version;
  }

  // The Windows entry comes first, so code that took the first platform instead of the one named
  // by the target would answer w and fail.
  auto platforms = parse_update_feed(
      R"({"version":"2.0.2","notes":"Fixes","pub_date":"2026-12-01T10:00:00Z","platforms":{
          "windows-x86_64":{"url":"http://127.0.0.1:1/w","signature":"w"},
          "linux-x86_64":{"url":"http://127.0.0.1:1/l","signature":"l"}}})",
      s);
  // This reference points into platforms, which therefore has to outlive it.
  const auto& info = *std::get<std::optional<UpdateInfo>>(platforms);
  EXPECT_EQ(info.url, "http://127.0.0.1:1/l");
  EXPECT_EQ(info.signature, "l");
  EXPECT_EQ(info.notes, "Fixes");
  EXPECT_EQ(info.date, "2026-12-01T10:00:00Z");
  // This value comes from the settings; the feed body does not contain it.
  EXPECT_EQ(info.current_version, "2.0.1");
}

TEST(UpdateFeed, RefusesBrokenFeedsAndPlainHttp) {
  const auto s = settings_for("http://127.0.0.1:1/latest.json");
  // Each body is paired with the exact refusal expected. Apart from the first two, they carry the
  // newer 2.0.2, because a version that is not newer is answered with no update. The last row
  // shows that allowing loopback http does not open plain http to other hosts.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "the update feed is not a JSON object"},
      {R"({"version":"two"})", "the update feed's version \"two\" is invalid"},
      {R"({"version":"2.0.2","signature":"s"})", "the update feed gives no package url"},
      {R"({"version":"2.0.2","url":"http://127.0.0.1:1/p"})",
       "the update feed gives no package signature"},
      {R"({"version":"2.0.2","platforms":{"darwin-aarch64":{"url":"https://x/p","signature":"s"}}})",
       "the update feed offers nothing for the platform linux-x86_64"},
      {R"({"version":"2.0.2","url":"http://example.invalid/p","signature":"s"})",
       "the update package address http://example.invalid/p is not an https address"},
  };
  for (const auto& [body, text] : cases) {
    auto outcome = parse_update_feed(body, s);
    ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << body;
    EXPECT_EQ(std::get<std::string>(outcome), text);
  }
  // The address is the one accepted above; only the flag differs, so the flag alone causes the
  // refusal.
  auto production = settings_for("http://127.0.0.1:1/latest.json");
  production.allow_loopback_http = false;
  EXPECT_EQ(check_updater_settings(production),
            "the update endpoint http://127.0.0.1:1/latest.json is not an https address");
}

TEST_F(UpdateServer, SameVersionOrNoContentIsNoUpdate) {
  auto c = client();
  const auto s = settings_for(url("/latest.json"), pubkey("test"));
  auto none = check_for_update(c, s);
  EXPECT_FALSE(std::get<std::optional<UpdateInfo>>(none).has_value());  // 204
  // Until this call the server has no feed and answers 204. From here on it answers with a real
  // feed whose version equals the running one, which must give the same result.
  offer("2.0.1", "test");
  auto same = check_for_update(c, s);
  EXPECT_FALSE(std::get<std::optional<UpdateInfo>>(same).has_value());
}

// A terminal whose program folder it cannot write (a package manager's install) would download
// an update its start-up swap can never put in place: it checks as up to date and says why.
TEST_F(UpdateServer, AProgramFolderThatCannotBeWrittenChecksAsUpToDate) {
  auto c = client();
  auto s = settings_for(url("/latest.json"), pubkey("test"));
  offer("2.1.0", "test");
  testing::TempDir writable;
  // The writable folder is the control: it proves that this offer is reported as an update, so the
  // empty answer further down can only come from changing the folder.
  s.program_dir = writable.path();
  EXPECT_TRUE(std::get<std::optional<UpdateInfo>>(check_for_update(c, s)).has_value());
  EXPECT_TRUE(fs::is_empty(writable.path()));  // the probe leaves nothing behind

  // The capture has to exist before the second check, because the message is logged during that
  // call.
  quenzo::testing::LogCapture log;
  s.program_dir = "/proc";  // no file can be made there, not even by root
  EXPECT_FALSE(std::get<std::optional<UpdateInfo>>(check_for_update(c, s)).has_value());
  EXPECT_TRUE(
      log.contains("the program folder /proc cannot be written: this terminal is updated "
                   "by its package manager"));
}

TEST_F(UpdateServer, SignedWithTheTrustedKeyIsStagedPrivately) {
  auto c = client();
  const auto s = settings_for(url("/latest.json"), pubkey("test"));
  offer("2.0.2", "test");
  auto checked = check_for_update(c, s);
  const auto update = std::get<std::optional<UpdateInfo>>(checked);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->version, "2.0.2");

  std::optional<std::uint64_t> total;
  std::uint64_t received = 0;
  int chunks = 0;
  bool finished = false;
  DownloadProgress progress;
  // The callbacks hold references to the locals above, so those must stay alive until
  // download_update returns.
  progress.started = [&](std::optional<std::uint64_t> t) { total = t; };
  progress.chunk = [&](std::uint64_t n) {
    received += n;
    ++chunks;
  };
  progress.finished = [&] { finished = true; };
  const fs::path staging = dir_.path() / "staging";
  auto kept = download_update(c, *update, s, staging, progress);
  ASSERT_TRUE(std::holds_alternative<fs::path>(kept)) << std::get<std::string>(kept);
  EXPECT_EQ(read_text(std::get<fs::path>(kept)), package_);
  // The package is 200 * 1024 = 204800 bytes and is sent with a known length, so started receives
  // that total and the chunk sizes must add up to the same number.
  EXPECT_EQ(total, package_.size());
  EXPECT_EQ(received, package_.size());
  EXPECT_GT(chunks, 1);
  EXPECT_TRUE(finished);
  // Masking with perms::all leaves only the mode bits, and the comparison is exact: one extra
  // group or other bit, such as 0750 instead of 0700, fails.
  EXPECT_EQ(fs::status(staging).permissions() & fs::perms::all, fs::perms::owner_all);

  EXPECT_EQ(install_update(staging, s), std::nullopt);
  EXPECT_TRUE(fs::exists(staging / "pending.json"));
}

TEST_F(UpdateServer, SignedWithAnotherKeyIsRefusedAndNothingKept) {
  auto c = client();
  const auto s = settings_for(url("/latest.json"), pubkey("test"));
  offer("2.0.2", "other");
  // The check reports the update although its signature is from another key; the key is first
  // judged in download_update.
  auto update = std::get<std::optional<UpdateInfo>>(check_for_update(c, s));
  ASSERT_TRUE(update);
  const fs::path staging = dir_.path() / "staging";
  auto kept = download_update(c, *update, s, staging);
  ASSERT_TRUE(std::holds_alternative<std::string>(kept));
  EXPECT_EQ(std::get<std::string>(kept), "the update was signed with another key");
  // is_empty throws on a path that does not exist, so this also requires that the refused download
  // left the staging folder itself in place.
  EXPECT_TRUE(fs::is_empty(staging));
  EXPECT_EQ(install_update(staging, s), "no downloaded update to install");
}

TEST_F(UpdateServer, NoConfiguredKeyRefusesBeforeDownloading) {
  auto c = client();
  const auto s = settings_for(url("/latest.json"));
  offer("2.0.2", "test");
  auto update = std::get<std::optional<UpdateInfo>>(check_for_update(c, s));
  ASSERT_TRUE(update);
  auto kept = download_update(c, *update, s, dir_.path() / "staging");
  EXPECT_EQ(std::get<std::string>(kept),
            "no update public key is configured, so no update can be installed");
  // The counter rises in the server's package handler, so zero proves the refusal came before the
  // package was requested.
  EXPECT_EQ(downloads_, 0);
}

TEST_F(UpdateServer, CheckAndApplyCopiesFirstThenStages) {
  auto c = client();
  const auto s = settings_for(url("/latest.json"), pubkey("test"));
  const fs::path root = dir_.path() / "root";
  write_text(root / "pb_data" / "data.db", "records");
  std::vector<std::string> lines;
  auto out = [&lines](const std::string& line) { lines.push_back(line); };

  // Nothing has been offered yet, so the server answers 204 and the run ends before the backup
  // step: no backups folder may appear.
  EXPECT_EQ(check_and_apply_update(c, s, root, out), std::nullopt);
  EXPECT_EQ(lines, std::vector<std::string>{"[Updater] Already up-to-date."});
  EXPECT_FALSE(fs::exists(root / "backups"));

  // Clearing the lines makes the next comparison cover the second run alone.
  lines.clear();
  offer("2.0.2", "test");
  EXPECT_EQ(check_and_apply_update(c, s, root, out), std::nullopt);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"[Updater] Update available: v2.0.2",
                                      "[Updater] Creating pre-update backup\u2026",
                                      "[Updater] Backup complete. Downloading update\u2026"}));
  // This must be a fatal assertion, since directory_iterator throws when the folder is missing.
  // The test does not know the copy's name, so it takes the first entry, which works because only
  // one run has made a copy so far.
  ASSERT_TRUE(fs::exists(root / "backups"));
  const fs::path copy = fs::directory_iterator(root / "backups")->path();
  EXPECT_EQ(read_text(copy / "pb_data" / "data.db"), "records");
  EXPECT_TRUE(fs::exists(root / "update_staging" / "pending.json"));

  offer("2.0.3", "other");
  // The text after the prefix is the one download_update gives for a wrong key;
  // check_and_apply_update puts the failed stage in front of it.
  auto refused = check_and_apply_update(c, s, root, out);
  EXPECT_EQ(refused, "Update install failed: the update was signed with another key");
}

TEST_F(UpdateServer, FailedCopyStopsBeforeDownloading) {
  // A file where the backups folder belongs blocks the copy (folder modes would not stop root).
  auto c = client();
  const auto s = settings_for(url("/latest.json"), pubkey("test"));
  const fs::path root = dir_.path() / "root";
  write_text(root / "backups", "a file where the folder belongs");
  offer("2.0.2", "test");
  auto failed = check_and_apply_update(c, s, root, [](const std::string&) {});
  ASSERT_TRUE(failed);
  // Only the beginning is compared, because what follows the prefix is not fixed by this test.
  // rfind with position 0 can match only at the start of the text.
  EXPECT_EQ(failed->rfind("Pre-update backup failed: Failed to create backup dir: ", 0), 0u)
      << *failed;
  EXPECT_EQ(downloads_, 0);
}

TEST_F(UpdateServer, UnreachableFeedIsACheckFailure) {
  auto c = client();
  // The server has no handler for this path, so it answers 404.
  auto s = settings_for(url("/missing.json"), pubkey("test"));
  auto failed = check_and_apply_update(c, s, dir_.path(), [](const std::string&) {});
  EXPECT_EQ(failed, "Update check failed: the update feed answered status 404");
  // With the endpoints gone the failure moves to the settings stage, and the prefix changes from
  // "Update check failed" to "Updater init failed".
  s.endpoints.clear();
  EXPECT_EQ(check_and_apply_update(c, s, dir_.path(), [](const std::string&) {}),
            "Updater init failed: no update endpoint is configured");
}

}  // namespace
}  // namespace quenzo::backup
