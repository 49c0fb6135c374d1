#pragma once
// The plug-in commands the window `main` may call, compiled in. Checked on every plug-in call
// before the plug-in is looked up; application commands are not part of it.

#include <algorithm>
#include <array>
#include <string_view>

#include "src/bridge/command_registry.h"

namespace quenzo::bridge {

// Full names, in ascending byte order. Left out although the wider grant would allow them, since
// a page that can be fed outside text (an online order) must not run or kill programs or delete
// files, and no page calls them: shell spawn/kill, fs remove/rename/truncate/ftruncate. Dialogs
// are the host's own, not the pages'. process restart is granted: restore, review and update end
// in a relaunch. The printer and updater commands answer "not found" until their plug-ins
// register.
inline constexpr auto kMainWindowGrants = std::to_array<std::string_view>({
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|shell_version",
    "plugin:app|version",
    "plugin:event|emit",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:fs|write_file",
    "plugin:fs|write_text_file",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:printer|get_printers",
    "plugin:printer|print_html",
    "plugin:printer|print_pdf",
    "plugin:printer|print_pdf_or_choose",
    "plugin:process|restart",
    "plugin:shell|open",
    "plugin:sql|execute",
    "plugin:sql|load",
    "plugin:sql|select",
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|download_and_install",
    "plugin:updater|install",
});
static_assert(std::is_sorted(kMainWindowGrants.begin(), kMainWindowGrants.end()));

// Where the fs plug-in may write: "$X" is the folder itself, "$X/*" an entry directly inside it.
inline constexpr std::array<std::string_view, 4> kFsWriteScope = {"$TEMP", "$TEMP/*", "$DOWNLOAD",
                                                                  "$DOWNLOAD/*"};

// True when name is granted, the caller is the window `main` and its page is on the
// application's own origin.
bool main_window_allows(std::string_view name, const CallContext& caller);

}  // namespace quenzo::bridge
