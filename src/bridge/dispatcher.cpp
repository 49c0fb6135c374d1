#include "src/bridge/dispatcher.h"

#include <fmt/format.h>

#include <exception>
#include <memory>

#include "src/bridge/permission_set.h"

namespace quenzo::bridge {
namespace {

Reply run_body(const Command& command, const Args& args, const CallContext& caller) {
  // A body's failure reaches the page as its message text and nothing else.
  try {
    return command.body(args, caller);
  } catch (const std::exception& error) {
    return Reply::failure(error.what());
  } catch (...) {
    return Reply::failure(fmt::format("command {} failed", command.name));
  }
}

}  // namespace

void dispatch(BridgeHost& host, std::string_view name, std::string_view args_json,
              const CallContext& caller, ReplyFn reply) {
  // The permission check comes before any look-up, so a plug-in command the window is not granted
  // is refused alike whether or not the plug-in has it.
  if (!caller.app_origin || (name.starts_with("plugin:") && !main_window_allows(name, caller))) {
    reply(Reply::failure(fmt::format("Command {} not allowed by ACL", name)));
    return;
  }
  const Command* command = host.registry.find(name);
  if (!command) {
    reply(Reply::failure(fmt::format("Command {} not found", name)));
    return;
  }
  // Tasks take their arguments on the worker too: a large byte array is no work for the
  // event loop.
  const auto run = [command, caller](std::string_view text) {
    auto taken = take_args(command->name, command->params, text);
    if (!taken.args) return Reply::failure(std::move(taken.refusal));
    return run_body(*command, *taken.args, caller);
  };
  if (command->kind == Kind::Inline) {
    reply(run(args_json));
    return;
  }
  host.run_task(command->lane, [run, text = std::string(args_json), reply = std::move(reply)] {
    reply(run(text));
  });
}

}  // namespace quenzo::bridge
