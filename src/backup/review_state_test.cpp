/*
 * Drives the review record functions against a fresh folder in each test and checks both the file
 * on disk and the answer read back from it. The first test covers writing, reading, malformed
 * files and removal, the second the step from an unopened to an opened review. The setters report
 * failure through their return value, so ASSERT_FALSE on a call means that it succeeded.
 */
#include "src/backup/review_state.h"

#include <gtest/gtest.h>

#include "src/backup/test_support.h"

namespace quenzo::backup {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

TEST(ReviewState, AnswersOnlyAReviewUnderWay) {
  TempDir dir;
  EXPECT_TRUE(get_review_state(dir.path()).is_null());
  clear_review_state(dir.path());  // no file: nothing to do, no failure

  ASSERT_FALSE(set_review_state(dir.path(), {true, "  2025  ", "/b/return.qbk"}));
  // The whole file is compared, so key order, indentation and the untrimmed spaces in the name are
  // all pinned.
  EXPECT_EQ(read_text(dir.path() / "exercise_review.json"),
            "{\n  \"reviewing\": true,\n  \"exercise_name\": \"  2025  \",\n"
            "  \"return_qbk_path\": \"/b/return.qbk\",\n  \"opened\": false\n}");
  EXPECT_EQ(get_review_state(dir.path()).dump(),
            R"({"reviewing":true,"exercise_name":"  2025  ","return_qbk_path":"/b/return.qbk",)"
            R"("opened":false})");

  // A record with reviewing false stays on disk but reads as null, the same answer as no file.
  ASSERT_FALSE(set_review_state(dir.path(), {false, "2025", "/b"}));
  EXPECT_TRUE(get_review_state(dir.path()).is_null());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "exercise_review.json"));

  // Missing text fields read as empty strings, while a field of the wrong type turns the whole
  // answer into null.
  const struct {
    const char* text;
    const char* answer;
  } files[] = {
      // A record from before the opened mark names a review whose archive is in place.
      {R"({"reviewing":true})",
       R"({"reviewing":true,"exercise_name":"","return_qbk_path":"","opened":true})"},
      {R"({"reviewing":true,"opened":"yes"})", "null"},
      {R"({"reviewing":"true","exercise_name":"x"})", "null"},
      {R"({"reviewing":true,"exercise_name":5})", "null"},
      {"garbage", "null"},
  };
  for (const auto& f : files) {
    write_text(dir.path() / "exercise_review.json", f.text);
    EXPECT_EQ(get_review_state(dir.path()).dump(), f.answer) << f.text;
  }
  clear_review_state(dir.path());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "exercise_review.json"));

  // The parent folder does not exist, so the write has to fail and the message has to start with
  // the fixed prefix.
  const auto error = set_review_state(dir.path() / "missing", {true, "", ""});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->rfind("write review state: ", 0), 0u);
}

TEST(ReviewState, TheArchiveIsMarkedOpenedOnceInPlace) {
  TempDir dir;
  EXPECT_FALSE(review_opened(dir.path()));
  // Marking without a record reports no error and must not create a file.
  EXPECT_FALSE(mark_review_opened(dir.path()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "exercise_review.json"));

  ASSERT_FALSE(set_review_state(dir.path(), {true, "2025", "/b/return.qbk"}));
  EXPECT_FALSE(review_opened(dir.path()));
  ASSERT_FALSE(mark_review_opened(dir.path()));
  EXPECT_TRUE(review_opened(dir.path()));
  EXPECT_EQ(get_review_state(dir.path()).dump(),
            R"({"reviewing":true,"exercise_name":"2025","return_qbk_path":"/b/return.qbk",)"
            R"("opened":true})");
}

}  // namespace
}  // namespace quenzo::backup
