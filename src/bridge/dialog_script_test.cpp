/*
 * Checks that DialogScript hands out entries in order, from a list in place or from a file that
 * grows between questions. The exception type matters: std::logic_error means the answers ran out,
 * std::runtime_error that the script is malformed.
 */
#include "src/bridge/dialog_script.h"

#include <gtest/gtest.h>

#include "src/bridge/test_host.h"
#include "src/core/atomic_file.h"

namespace quenzo::bridge {
namespace {

const FileFilter kBackups{"Quenzo Backup", {"qbk"}};

TEST(DialogScript, AnswersInPlaceListInOrder) {
  DialogScript dialogs(R"(["/media/usb", true, null, "/media/usb/evening.qbk"])");
  EXPECT_EQ(dialogs.pick_folder(""), std::filesystem::path("/media/usb"));
  EXPECT_TRUE(dialogs.confirm("Confirm Exit", "Are you sure you want to exit?"));
  EXPECT_EQ(dialogs.pick_file("", kBackups), std::nullopt);
  EXPECT_EQ(dialogs.pick_file("", kBackups), std::filesystem::path("/media/usb/evening.qbk"));
  EXPECT_THROW(dialogs.pick_file("", kBackups), std::logic_error);
}

// The test learns the backup's name only after the first picker was answered.
TEST(DialogScript, FileTakesAnswersAddedAfterTheStart) {
  testing::TempTree tree;
  const auto script = tree.root() / "answers.json";
  DialogScript dialogs(script.string());
  // The file does not exist yet and counts as an empty list, so this fails for lack of an answer.
  EXPECT_THROW(dialogs.pick_folder(""), std::logic_error);

  ASSERT_FALSE(write_file_atomic(script, R"(["/media/usb"])"));
  EXPECT_EQ(dialogs.pick_folder(""), std::filesystem::path("/media/usb"));
  // The first entry is repeated because it was already taken: reading resumes at index 1 and
  // queues the path and the false.
  ASSERT_FALSE(write_file_atomic(script, R"(["/media/usb", "/media/usb/b.qbk", false])"));
  EXPECT_EQ(dialogs.pick_file("", kBackups), std::filesystem::path("/media/usb/b.qbk"));
  EXPECT_FALSE(dialogs.confirm("Confirm Exit", "Are you sure you want to exit?"));
  EXPECT_THROW(dialogs.pick_folder(""), std::logic_error);
}

TEST(DialogScript, RefusesScriptsThatAreNotAListOfAnswers) {
  for (const std::string source : {R"([)", R"({"answers": []})", R"(["/media/usb", 3])"}) {
    testing::TempTree tree;
    const auto script = tree.root() / "answers.json";
    ASSERT_FALSE(write_file_atomic(script, source));
    DialogScript dialogs(script.string());
    // In the third script the folder answer is valid, yet the 3 behind it fails the question,
    // since new entries are all queued before one is answered.
    EXPECT_THROW(dialogs.pick_folder(""), std::runtime_error) << source;
  }
}

}  // namespace
}  // namespace quenzo::bridge
