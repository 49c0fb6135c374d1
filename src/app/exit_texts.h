#pragma once
// The close box's title and question in the user's language. The page sends them whenever its
// language changes; until it has, or when what it sent cannot stand as a box's text, the box
// reads in English.

#include <mutex>
#include <string>
#include <string_view>

namespace quenzo {

inline constexpr std::string_view kExitTitle = "Confirm Exit";
inline constexpr std::string_view kExitQuestion = "Are you sure you want to exit?";

class ExitTexts {
 public:
  struct Texts {
    std::string title;
    std::string question;
  };

  // Keeps both texts when each is a short line of printable text; otherwise keeps the English
  // and answers false. Called from any thread.
  bool set(std::string title, std::string question);
  Texts current() const;

 private:
  mutable std::mutex mutex_;
  Texts texts_{std::string(kExitTitle), std::string(kExitQuestion)};
};

}  // namespace quenzo
