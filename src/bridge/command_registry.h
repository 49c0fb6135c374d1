#pragma once
// The table of every command the pages may call by name: the application commands and the
// plug-in commands ("plugin:{plugin}|{command}"). Filled once at start-up before the window
// opens; read-only afterwards, so lookups need no lock.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "src/bridge/command_args.h"
#include "src/bridge/reply.h"

namespace quenzo::bridge {

// Inline commands run on the event-loop thread inside the dispatch; tasks run on the worker pool
// and reply when their body ends.
enum class Kind { Inline, Task };

// The bounded set of threads a task runs on. Blocking device calls have lanes of their own, so
// a printer that does not answer delays printers only, never the display or the spooler, and
// neither of them the rest of the application.
enum class Lane { General, Printer, Display, Spooler };

// Who is calling: the window's label, whether the page is on the application's own origin, and
// the page (document) that listens for events.
struct CallContext {
  std::string window_label = "main";
  bool app_origin = true;
  std::uint64_t page = 0;
};

using Body = std::function<Reply(const Args& args, const CallContext& caller)>;

struct Command {
  std::string name;
  Kind kind = Kind::Inline;
  std::vector<Param> params;
  Body body;
  Lane lane = Lane::General;  // tasks only
};

class CommandRegistry {
 public:
  // A name registered twice is a programming error and throws std::logic_error.
  void add(Command command);
  const Command* find(std::string_view name) const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

void register_command(CommandRegistry& registry, std::string name, Kind kind,
                      std::vector<Param> params, Body body);
// A task on its own lane.
void register_task(CommandRegistry& registry, std::string name, Lane lane,
                   std::vector<Param> params, Body body);

inline std::string plugin_command(std::string_view plugin, std::string_view command) {
  return "plugin:" + std::string(plugin) + "|" + std::string(command);
}

}  // namespace quenzo::bridge
