/*
 * Builds tables in memory and reads them back through the lookup side, so hashing, slot placement
 * and compression are checked against their counterparts. Further cases cover near-miss keys,
 * empty tables, shared streams, damaged streams and the window size each stream declares. The
 * tables are views, so each built table has to outlive the table and entries taken from it.
 */
#include "src/config/asset_table.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>

#include "src/config/asset_table_builder.h"

namespace quenzo::config {
namespace {

// A fixed seed gives the same bytes on each run. Such bytes hardly compress, which sends
// compress_asset down its early return.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(gen() & 0xff);
  return out;
}

TEST(AssetTable, AnswersEveryFileItWasBuiltFrom) {
  // The awkward inputs are an empty file, a key with non-ASCII bytes, one with quotes and a
  // backslash, and content with NUL bytes, which needs the explicit length 5 to survive.
  const std::vector<AssetFile> files = {
      {"/index.html", "<!DOCTYPE html><html></html>"},
      {"/empty.txt", ""},
      {"/pos/index.html", "<html><body>till</body></html>"},
      {"/hero/01.jpg", random_bytes(70000, 1)},
      {"/\xC3\xA9t\xC3\xA9 menu.txt", "accented name"},
      {"/odd \"quote\" \\ name.bin", std::string("a\0b\0c", 5)},
  };
  BuiltAssetTable built = build_asset_table(files);
  AssetTable table = built.table();
  EXPECT_EQ(table.entries().size(), files.size());
  for (const auto& file : files) {
    auto body = table.get(file.key);
    ASSERT_TRUE(body.has_value()) << file.key;
    EXPECT_EQ(*body, file.content) << file.key;
  }
}

TEST(AssetTable, KeysAreExactBytes) {
  BuiltAssetTable built = build_asset_table({{"/index.html", "root"}, {"/pos/index.html", "p"}});
  AssetTable table = built.table();
  // The hash sends even an unknown key to some occupied slot, so it is the comparison with the
  // stored key that must turn these away.
  for (const char* key : {"/Index.html", "/index.htm", "/index.html/", "index.html", "", "/",
                          "/pos/index.htmlx", "/pos"}) {
    EXPECT_EQ(table.find(key), nullptr) << key;
    EXPECT_FALSE(table.get(key).has_value()) << key;
  }
}

TEST(AssetTable, EmptyTableAnswersNothing) {
  // Neither table has displacements, and find must return before it takes a remainder by a bucket
  // count of zero.
  EXPECT_FALSE(AssetTable().get("/index.html").has_value());
  BuiltAssetTable built = build_asset_table({});
  EXPECT_FALSE(built.table().get("/index.html").has_value());
  EXPECT_FALSE(built.table().get("").has_value());
}

TEST(AssetTable, IdenticalFilesShareOneStream) {
  BuiltAssetTable built = build_asset_table({{"/404.html", "not found"},
                                             {"/404/index.html", "not found"},
                                             {"/_not-found/index.html", "not found"},
                                             {"/index.html", "root"}});
  EXPECT_EQ(built.streams().size(), 2u);
  AssetTable table = built.table();
  const AssetEntry* a = table.find("/404.html");
  const AssetEntry* b = table.find("/404/index.html");
  const AssetEntry* c = table.find("/_not-found/index.html");
  // Stops the test here if a key is missing, as the lines below dereference all three.
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->data, b->data);
  EXPECT_EQ(a->data, c->data);
  EXPECT_NE(a->data, table.find("/index.html")->data);
}

TEST(AssetTable, StreamsThatDoNotDecodeCountAsAbsent) {
  const std::string page = "<html>" + std::string(5000, 'x') + "</html>";
  const std::string good = compress_asset(page, 5);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The truncated and empty streams run out of input before the stream ends. The trailing bytes
  // follow a stream that decodes completely, and the 3 left over are what gets it refused.
  const Case cases[] = {
      {"garbage", "this is no brotli stream"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"trailing bytes", good + "xyz"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    BuiltAssetTable built = build_asset_table({{"/index.html", page}});
    // The table holds one file, so its stream has index 0.
    built.replace_stream(0, c.bytes);
    // find looks at keys alone and still answers the entry; the damage shows only when get decodes
    // it.
    EXPECT_NE(built.table().find("/index.html"), nullptr) << c.name;
    EXPECT_FALSE(built.table().get("/index.html").has_value()) << c.name;
  }
}

TEST(AssetTable, StreamsDeclareA22BitWindow) {
  // Larger than the window, so the decoder wraps its ring buffer.
  const std::string big = random_bytes(5 << 20, 2);
  BuiltAssetTable built = build_asset_table(
      {{"/a.txt", ""}, {"/b.txt", "b"}, {"/c.js", std::string(100000, 'c')}, {"/big.bin", big}}, 5);
  for (const auto& stream : built.streams()) {
    ASSERT_FALSE(stream.empty());
    // WBITS: a set bit, then 3 bits that read 5 (17 + 5 = 22).
    EXPECT_EQ(static_cast<unsigned char>(stream[0]) & 0x0f, 0x0b);
  }
  EXPECT_EQ(built.table().get("/big.bin"), big);
}

TEST(AssetTable, KeyGivenTwiceIsRefused) {
  // The contents differ, but the key alone decides.
  EXPECT_THROW(build_asset_table({{"/a", "1"}, {"/a", "2"}}), std::invalid_argument);
}

TEST(PerfectHash, GivesEveryKeyASlotOfItsOwn) {
  // One key is the smallest table, with a single bucket and slot; 5000 keys spread over 2501
  // buckets.
  for (std::size_t n : {1u, 2u, 3u, 647u, 5000u}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back("/chunks/" + std::to_string(i) + ".js");
    PerfectHash hash = choose_perfect_hash(keys);
    std::set<std::size_t> slots(hash.slot_of_key.begin(), hash.slot_of_key.end());
    EXPECT_EQ(slots.size(), n);
    // n distinct slots that all lie below n leave no slot empty.
    EXPECT_LT(*slots.rbegin(), n);
    // Repeats the steps of AssetTable::find, so the slot chosen while building is shown to be the
    // one a lookup computes.
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t h = asset_key_hash(keys[i], hash.seed);
      std::size_t bucket = asset_bucket(h, hash.displacements.size());
      EXPECT_EQ(asset_slot(h, hash.displacements[bucket], n), hash.slot_of_key[i]);
    }
  }
}

}  // namespace
}  // namespace quenzo::config
