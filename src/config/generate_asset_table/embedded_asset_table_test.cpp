/*
 * Checks the compiled-in table against the pages folder in both directions: each regular file is
 * looked up by its key and compared, then the counts must agree. A last test sends one request
 * through the serving code.
 */
#include "src/config/embedded_asset_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "src/config/serve_asset_request.h"

namespace quenzo::config {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings untouched. A file that cannot be opened reads as empty.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The compiled-in table must hold the pages it was generated from, byte for byte.
TEST(EmbeddedAssetTable, HoldsEveryFileOfThePages) {
  const fs::path pages = QUENZO_PAGES_DIR;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(pages)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // generic_string uses "/" on every platform, so pos/index.html under the folder becomes the
    // key "/pos/index.html".
    const std::string key = "/" + entry.path().lexically_relative(pages).generic_string();
    auto body = embedded_asset_table().get(key);
    // Stops the test here, since the next line dereferences the result.
    ASSERT_TRUE(body.has_value()) << key;
    EXPECT_EQ(*body, read_file(entry.path())) << key;
  }
  // With every file found, equal counts mean the table holds no extra entries.
  EXPECT_EQ(embedded_asset_table().entries().size(), files);
}

TEST(EmbeddedAssetTable, ServesTheStartPage) {
  auto answer =
      serve_asset_request(embedded_asset_table(), "quenzo://app/index.html", "quenzo://app", {});
  EXPECT_EQ(answer.status, 200);
  // Serving passes .html bodies through to_lossy_utf8, so this equality also needs the page to be
  // valid UTF-8.
  EXPECT_EQ(answer.body, read_file(fs::path(QUENZO_PAGES_DIR) / "index.html"));
}

}  // namespace
}  // namespace quenzo::config
