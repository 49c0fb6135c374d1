/*
 * Runs the backup writer and its HTTP route against a real store in a test harness. The fixture
 * seeds records through the API and drops files straight into the storage folder. The tests then
 * call the writer and read back what it left on disk: the ZIP's entries, the database inside it
 * and the contents of backups/. The last test reaches the same work through the route and checks
 * who is refused.
 */
#include "server/backup/backup_writer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <map>
#include <sstream>

#include "server/api/api_test_support.h"
#include "server/backup/backup_prepare.h"
#include "server/core/ids.h"

namespace qz::backup {
namespace {

namespace fs = std::filesystem;
using api::json;
using api::testing::ApiHarness;

// Binary mode keeps the bytes as they are on disk, so a key file can be compared exactly with its
// archived copy.
std::string read_file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every entry of a ZIP file with its content.
std::map<std::string, std::string> unzip(const fs::path& file) {
  int code = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &code);
  // An EXPECT and an early return, because gtest's ASSERT macros only work in functions returning
  // void. An archive that can't be opened gives an empty map, which then fails the caller's
  // comparison.
  EXPECT_NE(zip, nullptr) << file;
  std::map<std::string, std::string> entries;
  if (!zip) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    // st.size is the uncompressed size, so one read into a string of that length takes the whole
    // entry.
    std::string content(st.size, '\0');
    zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, content.data(), st.size);
    zip_fclose(f);
    // The name belongs to the open archive, so it is copied into the map before the archive is
    // closed. The map also sorts by name, which frees the tests from the order of entries in the
    // ZIP.
    entries[st.name] = content;
  }
  // Closes the archive without writing anything back.
  zip_discard(zip);
  return entries;
}

// gtest builds a new fixture for each test, so every test starts from its own harness with three
// products, one order and three stored files, and may add to the folder freely.
class BackupWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    token = api.superuser_token();
    for (const char* name : {"products", "orders"})
      api.create_collection({{"name", name}, {"fields", {{{"name", "title"}, {"type", "text"}}}}});
    for (int i = 0; i < 3; ++i)
      api.call_json("POST", "/api/collections/products/records",
                    {{"title", "p" + std::to_string(i)}}, token);
    api.call_json("POST", "/api/collections/orders/records", {{"title", "o1"}}, token);
    const fs::path storage = api.store().storage_dir();
    for (const char* file : {"col1/rec1/a.png", "col1/rec2/b.png", "col2/rec3/thumbs/c.jpg"}) {
      fs::create_directories((storage / file).parent_path());
      // Each file's content is its own relative path, so a test can tell from the bytes that the
      // right file landed under the right entry.
      std::ofstream(storage / file) << file;
    }
    // Stale files the archive must leave out.
    std::ofstream(api.store().dir() / "backups" / "old.zip") << "old";
    std::ofstream(api.store().dir() / "other.db-journal") << "j";
  }

  ApiHarness api;
  std::string token;
};

TEST_F(BackupWriter, ArchivesTheDataFolderAsRestoreUnpacksIt) {
  const BackupArchive archive = write_backup(api.store());
  const fs::path dir = api.store().dir();
  const fs::path file = dir / "backups" / archive.file_name;
  ASSERT_TRUE(fs::is_regular_file(file));
  // rfind with position 0 can only match at the start, which makes this a prefix check.
  EXPECT_EQ(archive.file_name.rfind("pb_backup_", 0), 0u);
  // 24 characters is the length of a form like 2025-01-01T00:00:00.000Z, where index 10 holds the
  // T between date and time.
  EXPECT_EQ(archive.created_at.size(), 24u);
  EXPECT_EQ(archive.created_at[10], 'T');
  // The file under thumbs/ counts as an image too, giving 3. Images stay out of the total below,
  // which is 3 products + 1 order = 4.
  EXPECT_EQ(archive.counts, json::parse(R"({"products":3,"customers":0,"inventory":0,"orders":1,
                                            "settings":0,"images":3})"));
  // Records of the system collections (the superuser) are not counted.
  EXPECT_EQ(archive.total, 4);

  const auto entries = unzip(file);
  std::vector<std::string> names;
  for (const auto& [name, content] : entries) names.push_back(name);
  // Comparing the whole list, not just looking for wanted names, is what proves that old.zip and
  // other.db-journal were left out.
  EXPECT_EQ(names, (std::vector<std::string>{".quenzo_identity_key", ".token_secret", "data.db",
                                             "storage/col1/rec1/a.png", "storage/col1/rec2/b.png",
                                             "storage/col2/rec3/thumbs/c.jpg"}));
  EXPECT_EQ(entries.at(".token_secret"), read_file_text(dir / ".token_secret"));
  EXPECT_EQ(entries.at("storage/col2/rec3/thumbs/c.jpg"), "col2/rec3/thumbs/c.jpg");

  // The snapshot holds the records still in the live WAL, and stands alone.
  const fs::path copy = dir / "restored.db";
  // The temporary stream is flushed and closed at the end of this statement, before the connection
  // below opens the file.
  std::ofstream(copy, std::ios::binary) << entries.at("data.db");
  db::Connection snapshot(copy, true);
  auto st = snapshot.prepare("SELECT COUNT(*) FROM products");
  st.step();
  EXPECT_EQ(st.integer(0), 3);
  auto check = snapshot.prepare("PRAGMA integrity_check");
  check.step();
  EXPECT_EQ(check.text(0), "ok");

  // Nothing but the finished archive (and what was there before) is left in backups/.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir / "backups")) left.push_back(e.path().filename());
  // Directory iteration has no defined order. Once sorted, old.zip comes before the new archive
  // because o sorts before p.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"old.zip", archive.file_name}));
}

TEST_F(BackupWriter, TwoBackupsInOneSecondGetTwoNames) {
  EXPECT_NE(write_backup(api.store()).file_name, write_backup(api.store()).file_name);
}

TEST_F(BackupWriter, ClearsWhatACrashedBackupLeftButNotARunningOne) {
  const fs::path backups = api.store().dir() / "backups";
  // Both folders get the same content, so the age set below is the only thing that tells them
  // apart.
  for (const char* name : {".staging-crashed", ".staging-running"}) {
    fs::create_directories(backups / name / "data");
    std::ofstream(backups / name / "data" / "data.db") << "partial";
  }
  // Done after the folders are filled, since adding an entry to a folder renews its write time.
  fs::last_write_time(backups / ".staging-crashed",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  write_backup(api.store());
  EXPECT_FALSE(fs::exists(backups / ".staging-crashed"));
  EXPECT_TRUE(fs::exists(backups / ".staging-running"));
}

TEST_F(BackupWriter, TheRouteAnswersOnlyCallersWithTheRight) {
  api::Routes routes(api.router(), api.store());
  add_routes(routes);
  api.create_collection({{"name", "users"}, {"type", "auth"}, {"fields", json::array()}});
  api.call_json("POST", "/api/collections/users/records",
                {{"email", "till@quenzo.test"},
                 {"password", "password-123"},
                 {"passwordConfirm", "password-123"}},
                token);
  const std::string member =
      api.call_json("POST", "/api/collections/users/auth-with-password",
                    {{"identity", "till@quenzo.test"}, {"password", "password-123"}})["token"];
  // The member is signed in but holds no special right, so the second case shows that a valid
  // token alone is not enough.
  const struct {
    const char* who;
    std::string token;
    int status;
  } cases[] = {
      {"nobody", "", 403}, {"member without the right", member, 403}, {"superuser", token, 200}};
  for (const auto& c : cases) {
    const json answer =
        api.call_json("POST", "/api/admin/backup/prepare", json::object(), c.token, c.status);
    // A refusal must carry exactly this body, and it has no archive to look at, so the remaining
    // checks are skipped.
    if (c.status != 200) {
      EXPECT_EQ(answer, json::parse(R"({"error":"forbidden"})")) << c.who;
      continue;
    }
    EXPECT_TRUE(fs::is_regular_file(api.store().dir() / "backups" /
                                    answer["backupFile"].get<std::string>()));
    EXPECT_EQ(answer["pbVersion"], kDataServerVersion);
    // 3 products + 1 order + 1 member = 5.
    EXPECT_EQ(answer["total"], 5);  // the member is a record too
    EXPECT_EQ(answer["counts"]["products"], 3);
  }
}

}  // namespace
}  // namespace qz::backup
