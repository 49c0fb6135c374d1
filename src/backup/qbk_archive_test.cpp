/*
 * Exercises writing, checking and unpacking backup archives with real files in temporary folders,
 * comparing results with external views such as `zipinfo` output, raw header bytes and exact error
 * texts. The fixture lays out a data folder holding one server archive, and its tests turn that
 * archive into a `.qbk` file and read it back. A successful write consumes the source archive, so
 * a test that writes twice must put it back in between. The later tests build ZIP files by hand,
 * some with patched header fields, to reach each answer of the check. Free-space figures are faked
 * through hooks that outlive a single call, so tests that set them also reset them.
 */
#include "src/backup/qbk_archive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <iterator>
#include <sstream>

#include "src/backup/data_copy.h"
#include "src/backup/disk_room.h"
#include "src/backup/test_support.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::make_db;
using testing::make_zip;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

class QbkArchive : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path() / "data"; }
  fs::path target() const { return dir_.path() / "out"; }
  fs::path backups() const { return root() / "pb_data" / "backups"; }

  // Runs before each test, and is also called by hand where a test needs the source archive and
  // its `.attrs` companion again after a write has removed them.
  void SetUp() override {
    fs::create_directories(target());
    make_zip(backups() / "pb_1.zip", {{"data.db", "rows"}, {"storage/c/r/a.png", "png"}});
    write_text(backups() / "pb_1.zip.attrs", "{}");
  }

  // The `images` count of 99 is deliberately false: the writer replaces it with the number of
  // files it finds under `storage`, so a 99 in a result would mean the request's figure was passed
  // through.
  ArchiveRequest request(std::string out_name = "evening") const {
    ArchiveRequest r;
    r.data_root = root();
    r.target_folder = target();
    r.out_name = std::move(out_name);
    r.backup_file = "pb_1.zip";
    r.created_at = "2026-03-01 10:00:00.000Z";
    r.pb_version = "0.22.0";
    r.counts = nlohmann::json::parse(R"({"orders":3,"images":99})");
    r.total_records = 12;
    r.app_version = "2.0.1";
    return r;
  }

  // The error text is recorded before `std::get`, which throws when the outcome holds a string.
  // The throw ends the test, but the reason is already in the report.
  Manifest write(const ArchiveRequest& r) {
    auto outcome = write_qbk_archive(r);
    if (auto* error = std::get_if<std::string>(&outcome)) ADD_FAILURE() << *error;
    return std::get<Manifest>(outcome);
  }

  // Returns what the `zipinfo` command prints, including its error output, so a missing tool or
  // unreadable file shows up in the failing assertion. The path is wrapped in single quotes for
  // the shell and must therefore contain none itself. If the pipe cannot be opened the result is
  // empty.
  static std::string zipinfo(const std::string& option, const fs::path& file) {
    const std::string command = "zipinfo " + option + " '" + file.string() + "' 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) ::pclose(pipe);
    return out;
  }

  TempDir dir_;
};

TEST_F(QbkArchive, WritesTheEntriesInOrderWithTheirMethods) {
  make_db(root() / "quenzo_settings.db", {"printer"});
  // The digest has to be taken now, because the write below deletes the source archive.
  const std::string source_digest = sha256_file(backups() / "pb_1.zip").hex;
  const Manifest manifest = write(request());
  EXPECT_EQ(manifest.file_name, "evening.qbk");
  EXPECT_EQ(manifest.pb_backup_sha256, source_digest);

  const fs::path qbk = target() / "evening.qbk";
  // Short listing: one line per entry in central-directory order, the method fourth-last
  // ("defN" is Deflate at its normal level 6).
  const std::string listing = zipinfo("", qbk);
  std::vector<std::pair<std::string, std::string>> entries;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    // An entry line has nine words, such as `-rw-r--r-- 3.0 unx 312 tx defN 26-Mar-01 10:00
    // manifest.json`, giving the method at index 5 and the name at index 8. The summary lines can
    // have nine words as well (`Zip file size: 1234 bytes, number of entries: 3`), so the
    // ten-character permission field is what tells entries apart.
    if (w.size() == 9 && w[0].size() == 10) entries.emplace_back(w[8], w[5]);
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"manifest.json", "defN"}, {"pb_backup.zip", "stor"}, {"quenzo_settings.db", "defN"}};
  EXPECT_EQ(entries, expected) << listing;
  const std::string verbose = zipinfo("-v", qbk);
  // The search is case-sensitive, so both spellings are looked for. An archive this small must
  // carry no Zip64 records.
  EXPECT_EQ(verbose.find("Zip64"), std::string::npos) << verbose;
  EXPECT_EQ(verbose.find("zip64"), std::string::npos);

  // The source archive and its companion are gone once the file is written.
  EXPECT_FALSE(fs::exists(backups() / "pb_1.zip"));
  EXPECT_FALSE(fs::exists(backups() / "pb_1.zip.attrs"));

  // Read back: the manifest inside has an empty file_name; the check names the file.
  auto checked = open_and_check_archive(qbk);
  // The streamed `std::get<std::string>` is evaluated only when the assertion fails, so it does
  // not throw when a manifest is held.
  ASSERT_TRUE(std::holds_alternative<Manifest>(checked)) << std::get<std::string>(checked);
  EXPECT_EQ(std::get<Manifest>(checked).file_name, "evening.qbk");
  // Renaming the finished file shows that the reported name comes from the path being checked, not
  // from anything stored at write time.
  fs::rename(qbk, target() / "renamed.qbk");
  EXPECT_EQ(std::get<Manifest>(open_and_check_archive(target() / "renamed.qbk")).file_name,
            "renamed.qbk");

  const fs::path inner = dir_.path() / "manifest.json";
  // `extract_entry` answers an optional error text, so false means the entry was extracted.
  ASSERT_FALSE(extract_entry(target() / "renamed.qbk", "manifest.json", inner));
  // The closing brace directly after the line break also pins `file_name` as the last key of the
  // manifest.
  EXPECT_NE(read_text(inner).find("\"file_name\": \"\"\n}"), std::string::npos);
  const fs::path settings = dir_.path() / "settings.db";
  ASSERT_FALSE(extract_entry(target() / "renamed.qbk", "quenzo_settings.db", settings));
  EXPECT_EQ(testing::db_names(settings), std::vector<std::string>{"printer"});
}

TEST_F(QbkArchive, CountsStorageImagesAndSortsCounts) {
  for (const char* file : {"a", "b", "c", "sub/d", "sub/e"}) {
    write_text(root() / "pb_data" / "storage" / "col" / file, "x");
  }
  fs::create_directories(root() / "pb_data" / "storage" / "empty");
  // A link to a counted file: if links were followed, the total would be six instead of five. The
  // empty folder above must not add to it either.
  fs::create_symlink(root() / "pb_data" / "storage" / "col" / "a",
                     root() / "pb_data" / "storage" / "link");
  const Manifest manifest = write(request());
  EXPECT_EQ(manifest.counts, nlohmann::json::parse(R"({"images":5,"orders":3})"));
  const fs::path inner = dir_.path() / "manifest.json";
  ASSERT_FALSE(extract_entry(target() / "evening.qbk", "manifest.json", inner));
  const std::string text = read_text(inner);
  // Checks the text itself, since comparing parsed JSON objects would not reveal key order or
  // indentation.
  EXPECT_NE(text.find("\"counts\": {\n    \"images\": 5,\n    \"orders\": 3\n  },"),
            std::string::npos)
      << text;
  // Without settings database: exactly two entries.
  EXPECT_FALSE(has_entry(target() / "evening.qbk", "quenzo_settings.db"));
}

TEST_F(QbkArchive, CountsThatAreNoObjectStayAsGiven) {
  auto r = request();
  r.counts = nullptr;
  EXPECT_TRUE(write(r).counts.is_null());
  // The first write consumed `pb_1.zip`, so the second needs a new one. This fixture has no
  // `storage` folder, which is why an empty counts object gains `images` with 0, while a null
  // stays null.
  make_zip(backups() / "pb_1.zip", {{"data.db", "rows"}});
  r.counts = nlohmann::json::object();
  EXPECT_EQ(write(r).counts, nlohmann::json::parse(R"({"images":0})"));
}

TEST_F(QbkArchive, EntryTimesAreUtcWhateverTheZone) {
  const char* saved = ::getenv("TZ");
  // Copied into a string because the pointer from `getenv` may no longer be valid once `setenv`
  // changes the variable.
  const std::string saved_tz = saved ? saved : "";
  ::setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: a different day for most of the day
  ::tzset();
  const std::time_t before = std::time(nullptr);
  write(request());
  if (saved) {
    ::setenv("TZ", saved_tz.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();

  // The first local header: time at offset 10, date at 12 (little-endian DOS fields).
  const std::string bytes = read_text(target() / "evening.qbk");
  ASSERT_GT(bytes.size(), 14u);
  // Joins two bytes with the low one first. The cast through `unsigned char` keeps bytes of 0x80
  // and above from being sign-extended into the upper bits.
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  // DOS dates pack the years since 1980 from bit 9, the month from bit 5 and the day below.
  // 2026-03-01 is 46 * 512 + 3 * 32 + 1 = 23649, and 46 + 80 gives the `tm_year` of 126. Times
  // pack hours from bit 11, minutes from bit 5 and seconds halved, so 10:00:00 is 20480.
  const unsigned time = u16(10), date = u16(12);
  std::tm written{};
  written.tm_year = static_cast<int>((date >> 9) + 80);
  written.tm_mon = static_cast<int>(((date >> 5) & 15) - 1);
  written.tm_mday = static_cast<int>(date & 31);
  written.tm_hour = static_cast<int>(time >> 11);
  written.tm_min = static_cast<int>((time >> 5) & 63);
  written.tm_sec = static_cast<int>((time & 31) * 2);
  // `timegm` reads the fields as UTC regardless of the zone, so the result can be compared
  // directly with `before`.
  const std::time_t as_utc = ::timegm(&written);
  // The tolerance covers the two-second steps of DOS times and the duration of the write. An entry
  // stamped in the local zone set above would be off by 14 hours, or 50400 seconds.
  EXPECT_LE(std::abs(as_utc - before), 4) << "entry time is not UTC";
}

TEST_F(QbkArchive, RefusesBadRequestsBeforeWriting) {
  // Each row is one refused request. The empty name and `..` would otherwise resolve to folders
  // that do exist, and the last row has a good source but no target folder.
  const struct {
    std::string backup_file;
    bool target_exists;
    std::string error_start;
  } cases[] = {
      {"", true, "The database backup archive was not found ("},
      {"../pb_1.zip", true, "The database backup archive was not found ("},
      {"..", true, "The database backup archive was not found ("},
      {"missing.zip", true, "The database backup archive was not found ("},
      {"pb_1.zip", false, "backup_folder_missing: The selected backup folder does not exist."},
  };
  for (const auto& c : cases) {
    auto r = request();
    r.backup_file = c.backup_file;
    if (!c.target_exists) r.target_folder = dir_.path() / "nowhere";
    auto outcome = write_qbk_archive(r);
    ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << c.backup_file;
    // `rfind` with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::get<std::string>(outcome).rfind(c.error_start, 0), 0u)
        << std::get<std::string>(outcome);
    // These refusals leave the source archive in place, unlike the refusal for lack of room, which
    // removes it.
    EXPECT_TRUE(fs::exists(backups() / "pb_1.zip"));
    EXPECT_TRUE(fs::is_empty(target()));
  }
  auto missing = request();
  missing.backup_file = "missing.zip";
  EXPECT_EQ(
      std::get<std::string>(write_qbk_archive(missing)),
      "The database backup archive was not found (" + (backups() / "missing.zip").string() + ").");
}

TEST_F(QbkArchive, ReplacesAFileOfTheSameName) {
  // The old content is not a ZIP file, so the check below can pass only if the write replaced it.
  write_text(target() / "evening.qbk", "old");
  write(request());
  EXPECT_TRUE(std::holds_alternative<Manifest>(open_and_check_archive(target() / "evening.qbk")));
}

// ----- validation --------------------------------------------------------------------------

std::size_t open_descriptors() {
  // Listing the folder opens a descriptor of its own, which is counted too. It adds the same
  // amount to every call, so two results can still be compared.
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

TEST_F(QbkArchive, CheckingAnArchiveLeavesNoFileOpen) {
  write(request());
  const auto before = open_descriptors();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(std::holds_alternative<Manifest>(open_and_check_archive(target() / "evening.qbk")));
  EXPECT_EQ(open_descriptors(), before);
}

std::string manifest_text(const std::string& sha, const std::string& app = "Quenzo POS") {
  // `sha` and `app` are pasted in without escaping and must be valid inside a JSON string. The
  // stored `file_name` differs from the names used by the tests, so a check that echoed it would
  // be noticed, and the `unknown` key shows that extra keys are tolerated.
  return R"({"app":")" + app +
         R"(","format_version":2,"app_version":"2.0.1","pb_version":"0.22","created_at":"t",)"
         R"("counts":{},"total_records":1,"pb_backup_sha256":")" +
         sha + R"(","file_name":"other.qbk","unknown":true})";
}

// Archives an interrupted backup left behind: the next backup keeps only the newest few. A
// backup that has no room fails before writing anything, and takes its own archive with it.
TEST_F(QbkArchive, KeepsTheNewestServerArchivesAndChecksTheRoomFirst) {
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 6; ++i) {
    const fs::path left = backups() / ("left_" + std::to_string(i) + ".zip");
    write_text(left, "archive");
    write_text(left.string() + ".attrs", "{}");
    // The time is set after the content is written, since writing would reset it. `left_0` ends up
    // ten hours old and `left_5` five hours old, the newest of the six.
    fs::last_write_time(left, now - std::chrono::hours(10 - i));
  }
  write_text(backups() / "notes.txt", "not an archive");

  test_hooks::pretend_free_bytes(1 << 20);
  auto refused = write_qbk_archive(request());
  test_hooks::pretend_free_bytes(std::nullopt);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused).rfind(
                "backup_no_room: Not enough free disk space for the backup file", 0),
            0u);
  EXPECT_TRUE(fs::is_empty(target()));
  EXPECT_FALSE(fs::exists(backups() / "pb_1.zip"));
  EXPECT_FALSE(fs::exists(backups() / "pb_1.zip.attrs"));

  // The refused backup took `pb_1.zip` and its companion with it, so the fixture's files are laid
  // out again before the second attempt.
  SetUp();
  write(request());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(backups()))
    left.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  // The three newest leftovers stay with their companions, and `left_0` to `left_2` are gone
  // together with theirs. `pb_1.zip` was consumed by the write, and `notes.txt` is untouched
  // because it is not an archive.
  EXPECT_EQ(left, (std::vector<std::string>{"left_3.zip", "left_3.zip.attrs", "left_4.zip",
                                            "left_4.zip.attrs", "left_5.zip", "left_5.zip.attrs",
                                            "notes.txt"}));
}

// A 55 KB backup onto a small stick with 18 MB free: the stick is asked for the file and a
// tenth more, not for the data disk's floor; the data's own disk keeps the floor.
TEST(BackupRoom, ASmallBackupFitsASmallStick) {
  TempDir dir;
  const fs::path root = dir.path() / "data";
  // The folder name matters: the hooks below select this disk by the path fragment
  // `/backup-stick`.
  const fs::path stick = dir.path() / "backup-stick";
  fs::create_directories(stick);
  // Data of 200 KB whose last archive took 55 KB.
  write_text(root / "pb_data" / "data.db", std::string(200 << 10, 'd'));
  write_text(root / "pb_data" / "backups" / "pb_0.zip", std::string(55 << 10, 'z'));
  test_hooks::pretend_stick_disk(true);
  test_hooks::pretend_free_bytes_under("/backup-stick", 18 << 20);
  EXPECT_EQ(check_backup_room(root, stick), std::nullopt);

  // 40 KB free is too little, and the note says for what and with which margin.
  test_hooks::pretend_free_bytes_under("/backup-stick", 40 << 10);
  const auto shortfall = backup_room_shortfall(root, stick);
  ASSERT_TRUE(shortfall);
  EXPECT_EQ(shortfall->disk, BackupDisk::BackupFolder);
  EXPECT_EQ(shortfall->room.bytes, 55u << 10);
  // The estimate is the size of the last archive, 55 * 1024 = 56320 bytes. A tenth more is 5632,
  // so 61952 bytes are needed and the 40960 free fall short. In the message below, 60.5 KB appears
  // as 61 and the 5.5 KB margin as 6.
  EXPECT_EQ(shortfall->room.needed, (55u << 10) + (55u << 10) / 10);
  EXPECT_EQ(check_backup_room(root, stick),
            "backup_no_room: Not enough free disk space for the backup file: about 61 KB are "
            "needed (55 KB for it "
            "and a margin of 6 KB) and 40 KB are free.");

  // The file wrapped: its measured size is checked again at the write.
  test_hooks::pretend_free_bytes_under("/backup-stick", 18 << 20);
  make_zip(root / "pb_data" / "backups" / "pb_1.zip", {{"data.db", std::string(55 << 10, 'r')}});
  ArchiveRequest request;
  request.data_root = root;
  request.target_folder = stick;
  request.out_name = "quenzo-autobackup";
  request.backup_file = "pb_1.zip";
  request.created_at = "2026-03-01 10:00:00.000Z";
  request.pb_version = "0.22.0";
  request.counts = nlohmann::json::object();
  request.app_version = "2.0.1";
  const auto written = write_qbk_archive(request);
  EXPECT_TRUE(std::holds_alternative<Manifest>(written)) << std::get<std::string>(written);

  // The data's disk keeps its floor of 64 MB.
  test_hooks::pretend_free_bytes_under("/backup-stick", 18 << 20);
  // Both disks now report 18 MB. That is enough for the stick, so the shortfall must name the data
  // disk.
  test_hooks::pretend_free_bytes(18 << 20);
  const auto data = backup_room_shortfall(root, stick);
  // The hooks are reset before the assertions, because a failing `ASSERT_TRUE` leaves the test at
  // once and the faked figures would carry over into later tests.
  test_hooks::pretend_free_bytes(std::nullopt);
  test_hooks::pretend_free_bytes_under("", 0);
  test_hooks::pretend_stick_disk(false);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->disk, BackupDisk::Data);
  EXPECT_GE(data->room.needed, 64u << 20);
}

TEST(OpenAndCheckArchive, AnswersTheTextOfTheFirstFailedCheck) {
  TempDir dir;
  // This is not a real ZIP file, and the valid case passes all the same: the check compares the
  // digest of the database entry and does not open it as an archive.
  const std::string database = "PK-the-data-server-archive";
  write_text(dir.path() / "db", database);
  const std::string sha = sha256_file(dir.path() / "db").hex;
  // Digests are compared case-sensitively, so the same digest in capitals must count as a
  // mismatch.
  std::string upper = sha;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  // The number after an entry's content is its compression method, where 0 means stored. Apart
  // from the valid rows, each archive breaks one thing, and the expected text shows which check
  // answers.
  const struct {
    const char* name;
    std::vector<testing::ZipEntry> entries;
    std::string error;  // empty: valid
  } cases[] = {
      {"valid", {{"manifest.json", manifest_text(sha)}, {"pb_backup.zip", database, 0}}, ""},
      {"empty digest skips the comparison",
       {{"manifest.json", manifest_text("")}, {"pb_backup.zip", "anything", 0}},
       ""},
      {"entries in another order",
       {{"pb_backup.zip", database, 0}, {"manifest.json", manifest_text(sha)}},
       ""},
      {"upper-case digest",
       {{"manifest.json", manifest_text(upper)}, {"pb_backup.zip", database, 0}},
       "The backup is corrupted (checksum mismatch)."},
      {"truncated database archive",
       {{"manifest.json", manifest_text(sha)}, {"pb_backup.zip", database.substr(0, 10), 0}},
       "The backup is corrupted (checksum mismatch)."},
      {"no manifest",
       {{"pb_backup.zip", database, 0}},
       "The backup has no manifest \xE2\x80\x94 it is not a Quenzo backup."},
      {"unreadable manifest",
       {{"manifest.json", "{\"app\":"}, {"pb_backup.zip", database, 0}},
       "The backup manifest is unreadable."},
      {"another application",
       {{"manifest.json", manifest_text(sha, "quenzo pos")}, {"pb_backup.zip", database, 0}},
       "This file is not a Quenzo backup."},
      {"no database archive",
       {{"manifest.json", manifest_text(sha)}},
       "The backup is missing its database archive."},
  };
  for (const auto& c : cases) {
    const fs::path file = dir.path() / "case.qbk";
    make_zip(file, c.entries);
    auto outcome = open_and_check_archive(file);
    if (c.error.empty()) {
      ASSERT_TRUE(std::holds_alternative<Manifest>(outcome))
          << c.name << ": " << std::get<std::string>(outcome);
      // Must be the name on disk, not the `other.qbk` written inside the manifest.
      EXPECT_EQ(std::get<Manifest>(outcome).file_name, "case.qbk") << c.name;
      EXPECT_EQ(std::get<Manifest>(outcome).format_version, 2u) << c.name;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << c.name;
      EXPECT_EQ(std::get<std::string>(outcome), c.error) << c.name;
    }
  }

  write_text(dir.path() / "text.qbk", "this is no zip archive at all");
  EXPECT_EQ(std::get<std::string>(open_and_check_archive(dir.path() / "text.qbk")),
            "This file is not a valid backup.");
  // A file that cannot be opened answers with the system's error text, while one that opens but is
  // no ZIP gets the fixed sentence above.
  EXPECT_EQ(std::get<std::string>(open_and_check_archive(dir.path() / "missing.qbk")),
            "Could not open the backup: No such file or directory");
}

// Overwrites a 16- or 32-bit field of the first entry's local header and of its central
// directory record (offsets from each record's start), as another writer would have set it.
void patch_first_entry(const fs::path& file, std::size_t local_offset, std::size_t central_offset,
                       std::uint32_t value, std::size_t width) {
  std::string bytes = read_text(file);
  // Finds the first central directory record by its signature. This is a plain search from the
  // start of the file, so the entries' own bytes must not contain that signature.
  const std::size_t central = bytes.find("PK\x01\x02");
  // A failing `ASSERT` returns from this helper only; the calling test goes on.
  ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
  ASSERT_NE(central, std::string::npos);
  // Writes the value low byte first, as ZIP fields are stored: 0x12345678 becomes 78 56 34 12.
  for (const std::size_t at : {local_offset, central + central_offset})
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  write_text(file, bytes);
}

// A manifest the reader cannot open is no manifest; one that opens and then fails to read
// answers the reader's own text.
TEST(OpenAndCheckArchive, AManifestThatCannotBeOpenedIsNoManifest) {
  TempDir dir;
  const fs::path file = dir.path() / "odd.qbk";
  // The manifest is listed first because the patch changes the first entry. It is stored
  // uncompressed, so its bytes stay readable when only the CRC is wrong.
  const std::vector<testing::ZipEntry> entries = {
      {"manifest.json", manifest_text(""), ZIP_CM_STORE}, {"pb_backup.zip", "database", 0}};

  make_zip(file, entries);
  // The central record has one more two-byte version field before these values, so each central
  // offset is two higher than the local one: 8 and 10 for the method, 6 and 8 for the flags, 14
  // and 16 for the CRC.
  patch_first_entry(file, 8, 10, 9, 2);  // Deflate64, which the reader lacks
  EXPECT_EQ(std::get<std::string>(open_and_check_archive(file)),
            "The backup has no manifest \xE2\x80\x94 it is not a Quenzo backup.");

  // The archive is built afresh before each patch, so each case carries only its own change.
  make_zip(file, entries);
  patch_first_entry(file, 6, 8, 1, 2);  // the encrypted flag
  EXPECT_EQ(std::get<std::string>(open_and_check_archive(file)),
            "The backup has no manifest \xE2\x80\x94 it is not a Quenzo backup.");

  make_zip(file, entries);
  patch_first_entry(file, 14, 16, 0x12345678, 4);  // a CRC the content does not have
  const auto text = std::get<std::string>(open_and_check_archive(file));
  EXPECT_NE(text.find("CRC"), std::string::npos) << text;
}

// Other ZIP writers compress with more than Deflate; bzip2 is the one Debian's libzip can write.
TEST(OpenAndCheckArchive, ReadsBzip2CompressedEntries) {
  // The second argument asks about compressing, which this test needs in order to build the file;
  // without it the test is skipped rather than failed.
  if (!zip_compression_method_supported(ZIP_CM_BZIP2, 1)) GTEST_SKIP() << "libzip without bzip2";
  TempDir dir;
  write_text(dir.path() / "db", "database");
  const std::string sha = sha256_file(dir.path() / "db").hex;
  make_zip(dir.path() / "bz.qbk", {{"manifest.json", manifest_text(sha), ZIP_CM_BZIP2},
                                   {"pb_backup.zip", "database", ZIP_CM_BZIP2}});
  auto outcome = open_and_check_archive(dir.path() / "bz.qbk");
  EXPECT_TRUE(std::holds_alternative<Manifest>(outcome)) << std::get<std::string>(outcome);
}

// ----- unpacking the data server's archive -----------------------------------------------

TEST(UnpackDatabaseArchive, ExtractsRelativeEntriesAndRefusesEscapes) {
  TempDir dir;
  const fs::path zip = dir.path() / "pb.zip";
  // The trailing slash makes `logs/` a folder entry, which must be created even though nothing
  // lies inside it.
  make_zip(zip, {{"data.db", "db"}, {"storage/c/r/a.png", "png"}, {"logs/", "", ZIP_CM_STORE}});
  const fs::path target = dir.path() / "pb_data";
  ASSERT_FALSE(unpack_database_archive(zip, target));
  EXPECT_EQ(read_text(target / "data.db"), "db");
  EXPECT_EQ(read_text(target / "storage/c/r/a.png"), "png");
  EXPECT_TRUE(fs::is_directory(target / "logs"));

  const struct {
    const char* name;
    testing::ZipEntry entry;
  } refused[] = {
      {"parent step", {"../evil.txt", "x"}},
      {"inner parent step", {"storage/../../evil.txt", "x"}},
      {"absolute", {"/tmp/evil.txt", "x"}},
      {"symbolic link", {"link", "/etc/passwd", ZIP_CM_STORE, true}},
  };
  for (const auto& c : refused) {
    // A harmless entry comes first, so the refusal must also work when the archive starts out
    // well.
    make_zip(zip, {{"data.db", "db"}, c.entry});
    // The target lies two levels down so that a step out of it stays inside the temporary folder.
    // Both `../evil.txt` and `storage/../../evil.txt` would land in `into/evil.txt`, which is
    // checked below.
    const fs::path into = dir.path() / "into" / "pb_data";
    const auto error = unpack_database_archive(zip, into);
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->rfind("Could not unpack the database: ", 0), 0u) << *error;
    EXPECT_FALSE(fs::exists(dir.path() / "into" / "evil.txt")) << c.name;
    EXPECT_FALSE(fs::exists(dir.path() / "evil.txt")) << c.name;
    // `is_symlink` looks at the link itself rather than at what it points to, so a link would be
    // noticed whatever its target is.
    EXPECT_FALSE(fs::is_symlink(into / "link")) << c.name;
  }
}

}  // namespace
}  // namespace quenzo::backup
