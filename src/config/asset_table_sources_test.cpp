/*
 * Takes a real folder through the whole build step: files are written to disk, collected, built
 * into a table and rendered as sources, which are then checked as text without being compiled. The
 * fixture gives each test a folder of its own below the temporary directory. Separate cases cover
 * input that must be refused and the escaping of string literals.
 */
#include "src/config/asset_table_sources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>

namespace quenzo::config {
namespace {

namespace fs = std::filesystem;

class PagesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture running at the same time do
    // not share a folder.
    root_ = fs::temp_directory_path() /
            ("quenzo-pages-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, which would otherwise be collected as
    // extra files.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void put(const std::string& relative, const std::string& content) {
    fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  fs::path root_;
};

TEST_F(PagesFolder, GeneratesATableOfEveryFile) {
  const std::map<std::string, std::string> pages = {
      {"/index.html", "<!DOCTYPE html><p>root</p>"},
      {"/404.html", "<p>not found</p>"},
      {"/404/index.html", "<p>not found</p>"},
      {"/pos/index.html", "<p>till</p>"},
      {"/assets/index-abc.js", "console.log(1)"},
      {"/hero/01.jpg", std::string("\xFF\xD8\xFF\xE0 photo", 10)},
      {"/fonts/a b.woff2", "wOF2"},
      {"/empty.txt", ""},
  };
  // The leading "/" must go: appending an absolute path to root_ would replace root_ instead of
  // extending it.
  for (const auto& [key, content] : pages) put(key.substr(1), content);
  // A folder without files has no key of its own; if it got one, the comparison of the maps below
  // would fail.
  fs::create_directories(root_ / "empty-folder");

  std::vector<AssetFile> files = collect_asset_files(root_);
  std::map<std::string, std::string> collected;
  // Going through a map makes the comparison independent of the order in which the folder is read.
  for (const auto& f : files) collected[f.key] = f.content;
  EXPECT_EQ(collected, pages);

  BuiltAssetTable built = build_asset_table(std::move(files));
  EXPECT_EQ(built.streams().size(), pages.size() - 1);  // the two not-found pages share one
  AssetTable table = built.table();
  for (const auto& [key, content] : pages) EXPECT_EQ(table.get(key), content) << key;
  EXPECT_EQ(table.find("/404.html")->data, table.find("/404/index.html")->data);
  EXPECT_FALSE(table.get("/missing.js").has_value());
  EXPECT_FALSE(table.get("/empty-folder").has_value());

  // Nothing is written to this path; it is only quoted in the assembler text, and its space shows
  // that the name stays in one piece.
  const fs::path streams_file = "/build dir/asset_streams.bin";
  AssetTableSources sources = render_asset_table_sources(built, streams_file);
  // Equal sums mean that the streams are joined without padding and that a shared stream is stored
  // once.
  std::size_t stored = 0;
  for (const auto& s : built.streams()) stored += s.size();
  EXPECT_EQ(sources.streams.size(), stored);
  EXPECT_NE(sources.assembly.find(".incbin \"/build dir/asset_streams.bin\""), std::string::npos);
  EXPECT_NE(sources.assembly.find(".note.GNU-stack"), std::string::npos);
  for (const auto& [key, content] : pages) {
    const std::string entry_start = "{" + cpp_string_literal(key) + "sv, quenzo_asset_streams + ";
    EXPECT_NE(sources.table.find(entry_start), std::string::npos) << key;
  }
  EXPECT_NE(sources.table.find("embedded_asset_table()"), std::string::npos);

  // Each entry's offset and size must frame its stream within the concatenated bytes.
  for (std::size_t slot = 0; slot < built.keys().size(); ++slot) {
    const std::string& stream = built.streams()[built.stream_of_slot()[slot]];
    const std::string prefix =
        "{" + cpp_string_literal(built.keys()[slot]) + "sv, quenzo_asset_streams + ";
    std::size_t at = sources.table.find(prefix) + prefix.size();
    // stoul stops at the first character that is no digit, so text such as "120, 35" after the
    // prefix gives offset 120, and the search for ", " then leads to size 35.
    std::size_t offset = std::stoul(sources.table.substr(at));
    std::size_t size = std::stoul(sources.table.substr(sources.table.find(", ", at) + 2));
    EXPECT_EQ(sources.streams.substr(offset, size), stream) << built.keys()[slot];
  }
}

TEST_F(PagesFolder, RefusesWhatCannotBeKeyed) {
  EXPECT_THROW(collect_asset_files(root_ / "missing"), std::runtime_error);
  put("ok.txt", "x");
  // The byte 0xFF occurs nowhere in UTF-8. One such name makes the whole collection fail, even
  // next to a good file.
  put("bad\xFFname.txt", "x");
  EXPECT_THROW(collect_asset_files(root_), std::runtime_error);
}

TEST(CppStringLiteral, EscapesWhatTheCompilerWouldRead) {
  struct Case {
    std::string bytes;
    std::string literal;
  };
  // Octal escapes end after three digits, so the "1" after \251 stays separate, whereas a hex
  // escape would go on to swallow it; the input literal is split for that reason. The split "a?"
  // "?=" keeps a trigraph out of this source, and the expected \? does the same for the generated
  // one.
  const Case cases[] = {
      {"/index.html", R"("/index.html")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\xC3\xA9"
       "1",
       R"("\303\2511")"},  // a digit after an escape stays a digit
      {std::string("\n\0", 2), R"("\012\000")"},
      {"a?"
       "?=",
       R"("a\?\?=")"},
  };
  for (const auto& c : cases) EXPECT_EQ(cpp_string_literal(c.bytes), c.literal);
}

}  // namespace
}  // namespace quenzo::config
