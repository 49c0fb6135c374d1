#pragma once
// One page call in, exactly one reply out: the permission check of plug-in commands, the lookup by
// exact name, the taking of the arguments, then the body inline or as a task.

#include <functional>
#include <string_view>

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

// Called once per call, on the event-loop thread for inline commands and refusals, on a worker
// thread for tasks.
using ReplyFn = std::function<void(Reply)>;

void dispatch(BridgeHost& host, std::string_view name, std::string_view args_json,
              const CallContext& caller, ReplyFn reply);

}  // namespace quenzo::bridge
