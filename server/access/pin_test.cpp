/*
 * Tests the PIN format, the hashes and the attempt limit against a small `users` table in a
 * temporary database. Each PinTest gets its own file with ann (PIN 2468) and bob (no PIN), but the
 * limiter behind check_pin lives as long as the process, so failures counted for a member carry
 * over between tests.
 */
#include "server/access/pin.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "server/core/api_error.h"
#include "server/core/ids.h"

namespace qz::access {
namespace {

class PinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps tests that run at the same time off each other's file.
    file_ = std::filesystem::temp_directory_path() / ("qz-pin-" + random_id(8) + ".db");
    conn_ = std::make_unique<db::Connection>(file_);
    conn_->exec("CREATE TABLE users (id TEXT PRIMARY KEY, pin_hash TEXT)");
    conn_->run("INSERT INTO users VALUES ('ann', ?), ('bob', '')", {hash_pin("2468")});
  }
  void TearDown() override {
    // Closes the database before its file is removed.
    conn_.reset();
    std::filesystem::remove(file_);
  }
  std::filesystem::path file_;
  std::unique_ptr<db::Connection> conn_;
};

TEST(PinFormat, FourToEightDigits) {
  for (const char* ok : {"0000", "12345678"}) EXPECT_TRUE(valid_pin(ok)) << ok;
  // The last entry is four Arabic digits in eight bytes: it passes the length check and fails on
  // the digits.
  for (const char* bad : {"", "123", "123456789", "12a4", " 1234", "١٢٣٤"})
    EXPECT_FALSE(valid_pin(bad)) << bad;
}

TEST(PinFormat, HashIsArgon2idAndSalted) {
  // The salt is random, so equal PINs give different hashes.
  std::string a = hash_pin("1234"), b = hash_pin("1234");
  EXPECT_TRUE(a.starts_with("$argon2id$"));
  EXPECT_NE(a, b);
  EXPECT_TRUE(verify_pin_hash("1234", a));
  EXPECT_FALSE(verify_pin_hash("1235", a));
  EXPECT_FALSE(verify_pin_hash("1234", ""));
}

TEST_F(PinTest, RightWrongAndMissing) {
  EXPECT_EQ(check_pin(*conn_, "ann", "2468").outcome, PinOutcome::Ok);
  EXPECT_EQ(check_pin(*conn_, "ann", "1111").outcome, PinOutcome::Wrong);
  EXPECT_EQ(check_pin(*conn_, "bob", "2468").outcome, PinOutcome::NotSet);
  EXPECT_EQ(check_pin(*conn_, "nobody", "2468").outcome, PinOutcome::NotSet);
  try {
    require_pin(*conn_, "bob", "2468");
    FAIL() << "no PIN accepted";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.data["error"], "no_pin_configured");
  }
}

TEST_F(PinTest, FiveFailuresLockEvenTheRightPin) {
  // A member of its own, so the lock does not reach ann or bob in other tests.
  conn_->run("INSERT INTO users VALUES ('cat', ?)", {hash_pin("1357")});
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(check_pin(*conn_, "cat", "0000").outcome, PinOutcome::Wrong);
  PinCheck fifth = check_pin(*conn_, "cat", "0000");
  EXPECT_EQ(fifth.outcome, PinOutcome::Locked);
  // The lock lasts 300 seconds; 200 leaves room for a slow run.
  EXPECT_GT(fifth.retry_after_seconds, 200);
  EXPECT_EQ(check_pin(*conn_, "cat", "1357").outcome, PinOutcome::Locked);
  auto [status, body] = pin_refusal(check_pin(*conn_, "cat", "1357"));
  EXPECT_EQ(status, 429);
  EXPECT_EQ(body["error"], "pin_locked");
  // Another member is not affected.
  EXPECT_EQ(check_pin(*conn_, "ann", "2468").outcome, PinOutcome::Ok);
}

}  // namespace
}  // namespace qz::access
