/*
 * Keeps one command per name; the pointer find answers refers to the entry in the table, which
 * later additions do not move.
 */
#include "src/bridge/command_registry.h"

#include <stdexcept>

namespace quenzo::bridge {

void CommandRegistry::add(Command command) {
  // Copied before the move below: the name is needed as the key and again for the error text, when
  // command has already been given away.
  const std::string name = command.name;
  if (!commands_.emplace(name, std::move(command)).second) {
    throw std::logic_error("command registered twice: " + name);
  }
}

const Command* CommandRegistry::find(std::string_view name) const {
  const auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

void register_command(CommandRegistry& registry, std::string name, Kind kind,
                      std::vector<Param> params, Body body) {
  registry.add(Command{std::move(name), kind, std::move(params), std::move(body)});
}

void register_task(CommandRegistry& registry, std::string name, Lane lane,
                   std::vector<Param> params, Body body) {
  registry.add(Command{std::move(name), Kind::Task, std::move(params), std::move(body), lane});
}

}  // namespace quenzo::bridge
