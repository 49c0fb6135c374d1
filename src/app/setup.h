#pragma once
// The setup step: runs once on the main thread when the window exists, before the pages load.

#include <functional>
#include <string_view>

#include "src/app/state.h"

namespace quenzo {

struct SetupHooks {
  // Asks the main window's page to clear its local storage; false when there is no such window.
  std::function<bool()> clear_page_storage;
};

// Logged before a server terminal's launch sequence starts at boot (the dash is U+2014).
inline constexpr std::string_view kServerModeLaunchLine =
    "[Main] Server mode \xE2\x80\x94 calling PocketBase launch sequence...";

// Never fails: each step logs and swallows its own errors.
void setup_app(AppState& state, const SetupHooks& hooks);

}  // namespace quenzo
