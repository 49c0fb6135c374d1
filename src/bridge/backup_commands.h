#pragma once
// The backup, restore, automatic-backup, review-record and folder-copy commands, and the hook
// the confirmed close calls on the server terminal.

#include <functional>

#include "src/backup/auto_backup.h"
#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_backup_commands(BridgeHost& host);

// The exit flow of this application: role from the host's state, dialogs through host.dialogs,
// the window hidden and the exit requested on the GUI thread through post_to_main.
backup::ExitFlow app_exit_flow(BridgeHost& host, std::function<void()> hide_window,
                               std::function<void()> exit_app);

}  // namespace quenzo::bridge
