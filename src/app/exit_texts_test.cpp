/*
 * Checks that the close box reads in English at first, takes a valid pair of texts, and drops back
 * to English as a pair when either text is unfit.
 */
#include "src/app/exit_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace quenzo {
namespace {

TEST(ExitTexts, EnglishUntilThePageSendsItsLanguage) {
  ExitTexts texts;
  EXPECT_EQ(texts.current().title, "Confirm Exit");
  EXPECT_EQ(texts.current().question, "Are you sure you want to exit?");

  // Arabic letters are UTF-8 bytes of 0x80 and up, so this also holds the control character check
  // to unsigned bytes; as signed values they would fall below 0x20 and be refused.
  EXPECT_TRUE(texts.set("تأكيد الخروج", "هل أنت متأكد أنك تريد الخروج؟"));
  EXPECT_EQ(texts.current().title, "تأكيد الخروج");
  EXPECT_EQ(texts.current().question, "هل أنت متأكد أنك تريد الخروج؟");
}

TEST(ExitTexts, WhatCannotStandAsABoxLineFallsBackToEnglish) {
  // Each case spoils one text and leaves the other valid; the 301 bytes are one past the limit of
  // 300.
  const struct {
    const char* name;
    std::string title;
    std::string question;
  } cases[] = {
      {"empty title", "", "Voulez-vous vraiment quitter ?"},
      {"blank question", "Confirmer la sortie", "   "},
      {"line break", "Confirmer\nla sortie", "Voulez-vous vraiment quitter ?"},
      {"escape", "Confirmer la sortie", "Voulez-vous\x1b[2J vraiment quitter ?"},
      {"too long", "Confirmer la sortie", std::string(301, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExitTexts texts;
    // A valid pair goes in first, so the English found below proves a reset and not merely the
    // starting value.
    ASSERT_TRUE(texts.set("Confirmer la sortie", "Voulez-vous vraiment quitter ?"));
    EXPECT_FALSE(texts.set(c.title, c.question));
    EXPECT_EQ(texts.current().title, "Confirm Exit");
    EXPECT_EQ(texts.current().question, "Are you sure you want to exit?");
  }
}

}  // namespace
}  // namespace quenzo
