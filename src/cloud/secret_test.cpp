/*
 * Checks sealing and opening against real key files in a temporary folder, including a wrong,
 * missing or damaged user key. Each test gets the folder empty, since it is removed after the
 * previous one.
 */
#include "src/cloud/secret.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace quenzo {
namespace {

class CloudSecretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ =
        std::filesystem::temp_directory_path() / ("qz-cloud-secret-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(CloudSecretTest, SealedKeyOpensOnlyWithItsOwnUserKey) {
  const auto mine = dir_ / "a" / "cloud_key";
  const auto other = dir_ / "b" / "cloud_key";
  auto sealed = seal_api_key("k-123", mine);
  ASSERT_EQ(sealed.index(), 0u);
  const std::string text = std::get<0>(sealed);
  EXPECT_TRUE(is_sealed_key(text));
  EXPECT_EQ(text.find("k-123"), std::string::npos);
  EXPECT_EQ(open_sealed_key(text, mine), "k-123");
  // Sealing twice gives another text (fresh nonce) under the same user key.
  EXPECT_NE(std::get<0>(seal_api_key("k-123", mine)), text);

  EXPECT_EQ(open_sealed_key(text, other), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(other));  // opening never creates a key
  // Sealing under the other path creates a key there, so the next check meets a different key
  // instead of a missing file.
  ASSERT_EQ(seal_api_key("x", other).index(), 0u);
  EXPECT_EQ(open_sealed_key(text, other), std::nullopt);

  std::string damaged = text;
  // Always changes the character: an 'A' becomes 'B', anything else 'A'. The 45 sealed bytes
  // encode without padding, so the third character from the end carries ciphertext bits and the
  // tag no longer fits.
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(open_sealed_key(damaged, mine), std::nullopt);
  // The prefix alone decodes to no bytes, too few for a nonce and tag; the next line has no prefix
  // at all.
  EXPECT_EQ(open_sealed_key("qzsb1:", mine), std::nullopt);
  EXPECT_EQ(open_sealed_key("k-123", mine), std::nullopt);
}

TEST_F(CloudSecretTest, DamagedUserKeyIsNeitherUsedNorReplaced) {
  const auto file = dir_ / "cloud_key";
  std::ofstream(file) << "short";
  auto sealed = seal_api_key("k", file);
  ASSERT_EQ(sealed.index(), 1u);
  EXPECT_TRUE(std::get<1>(sealed).starts_with("the cloud key file is damaged"));
  // Still the 5 bytes of "short", so sealing did not write over the file.
  EXPECT_EQ(std::filesystem::file_size(file), 5u);
}

}  // namespace
}  // namespace quenzo
