/*
 * Runs ScriptedDialogs through answered and unanswered questions, then reads back its log. One
 * script mixes both queues: the box takes the false, while the two pickers share the path and the
 * cancel.
 */
#include "src/bridge/dialog_service.h"

#include <gtest/gtest.h>

namespace quenzo::bridge {
namespace {

TEST(ScriptedDialogs, AnswersInOrderAndNeverWaitsForAPerson) {
  ScriptedDialogs dialogs;
  dialogs.answer_confirm(false);
  dialogs.answer_path("/backups/quenzo-autobackup.qbk");
  dialogs.answer_path(std::nullopt);

  EXPECT_FALSE(dialogs.confirm("Confirm Exit", "Are you sure you want to exit?"));
  EXPECT_EQ(dialogs.pick_file("Restore", {"Quenzo Backup", {"qbk"}}),
            std::filesystem::path("/backups/quenzo-autobackup.qbk"));
  EXPECT_EQ(dialogs.pick_folder("Backup folder"), std::nullopt);
  // Unscripted: a failure at once, never a blocked test run.
  EXPECT_THROW(dialogs.confirm("Confirm Exit", "Are you sure you want to exit?"), std::logic_error);
  EXPECT_THROW(dialogs.pick_folder("Backup folder"), std::logic_error);

  // Three answered questions and two that threw make five, because a question is logged before its
  // answer is looked up.
  const auto asked = dialogs.asked();
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_EQ(asked[0].kind, "confirm");
  EXPECT_EQ(asked[0].text, "Are you sure you want to exit?");
  EXPECT_EQ(asked[1].text, "Quenzo Backup");
  EXPECT_EQ(asked[2].kind, "pick_folder");
}

}  // namespace
}  // namespace quenzo::bridge
