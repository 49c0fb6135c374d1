/*
 * Runs apply_migrations against a real store in a temporary folder and checks order, one-time
 * application, seeding and failure. Each test writes its files through the fixture's write helper,
 * opens a store beside them, and judges the result by the report, the schema or a stored record.
 * The store is a local of the test body, so it is closed before TearDown deletes the folder.
 */
#include "server/records/migrations.h"

#include <gtest/gtest.h>

#include "server/core/atomic_file.h"
#include "server/core/ids.h"
#include "server/records/records.h"

namespace qz::records {
namespace {

using nlohmann::json;

class Migrations : public ::testing::Test {
 protected:
  // Must stay declared before `files`, which is built from it; the random part keeps parallel runs
  // apart.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qz-migrations-" + random_hex(6));
  std::filesystem::path files = dir / "m";
  void SetUp() override { std::filesystem::create_directories(files); }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string& name, const json& doc) {
    write_file_atomic(files / name, doc.dump());
  }
};

TEST_F(Migrations, AppliesInNameOrderOnceAndSeedsOnlyMissingRecords) {
  // Written first yet applied second: its seed needs the collection that 0001 creates.
  write("0002_seed.json", {{"records",
                            {{{"collection", "settings"},
                              {"record", {{"id", "main00000000001"}, {"shop", "Chez Q"}}}}}}});
  write("0001_settings.json",
        {{"collections",
          {{{"name", "settings"}, {"fields", {{{"name", "shop"}, {"type", "text"}}}}}}}});
  {
    db::Store store(dir / "pb");
    auto report = apply_migrations(store, files);
    EXPECT_EQ(report.applied, (std::vector<std::string>{"0001_settings.json", "0002_seed.json"}));
    store.reader().run("UPDATE settings SET shop = 'Renamed' WHERE id = 'main00000000001'");
    EXPECT_TRUE(apply_migrations(store, files).applied.empty());
  }
  db::Store store(dir / "pb");
  // A new file name, so it is applied and counted, though its seed finds the id already stored and
  // changes nothing.
  write("0003_again.json", {{"records",
                             {{{"collection", "settings"},
                               {"record", {{"id", "main00000000001"}, {"shop", "Chez Q"}}}}}}});
  EXPECT_EQ(apply_migrations(store, files).applied.size(), 1u);
  auto rec =
      records::find_record(store.reader(), *store.schema()->find("settings"), "main00000000001");
  ASSERT_TRUE(rec);
  EXPECT_EQ((*rec)["shop"], "Renamed");  // a seed never overwrites what users changed
}

TEST_F(Migrations, AFailingFileLeavesNoTraceAndNamesItself) {
  write("0001_ok.json", {{"collections", {{{"name", "a"}}}}});
  // Collection "b" is saved before the seed for an unknown collection throws, so its absence below
  // shows the rollback.
  write("0002_bad.json", {{"collections", {{{"name", "b"}}}},
                          {"records", {{{"collection", "nope"}, {"record", {{"id", "x1234"}}}}}}});
  db::Store store(dir / "pb");
  try {
    apply_migrations(store, files);
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("0002_bad.json"), std::string::npos);
  }
  EXPECT_TRUE(store.schema()->find("a"));
  EXPECT_FALSE(store.schema()->find("b"));
  EXPECT_TRUE(apply_migrations(store, dir / "missing").applied.empty());
}

}  // namespace
}  // namespace qz::records
