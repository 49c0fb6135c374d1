#include "src/app/exit_texts.h"

namespace quenzo {
namespace {

// A box's line: not blank, no control characters (a page could not mean a line break or an
// escape there), and short enough for a title bar.
bool fits_a_box(std::string_view text) {
  constexpr std::size_t kMaxBytes = 300;
  if (text.empty() || text.size() > kMaxBytes) return false;
  bool blank = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte != ' ') blank = false;
  }
  return !blank;
}

}  // namespace

bool ExitTexts::set(std::string title, std::string question) {
  const bool fit = fits_a_box(title) && fits_a_box(question);
  std::lock_guard lock(mutex_);
  texts_ = fit ? Texts{std::move(title), std::move(question)}
               : Texts{std::string(kExitTitle), std::string(kExitQuestion)};
  return fit;
}

ExitTexts::Texts ExitTexts::current() const {
  std::lock_guard lock(mutex_);
  return texts_;
}

}  // namespace quenzo
