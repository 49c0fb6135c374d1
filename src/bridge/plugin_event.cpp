/*
 * Connects the pages' commands to the event hub. The page comes from the call's context and not
 * from its arguments, so a page can add or remove listeners only for itself. Each handler passes
 * the event name through event_name before it is used.
 */
#include "src/bridge/plugin_event.h"

#include <stdexcept>

namespace quenzo::bridge {
namespace {

const std::string& event_name(const Args& args) {
  const auto& event = args.text("event");
  if (!EventHub::valid_event_name(event)) {
    // The exception's text becomes the error of the reply, as for "bad name!".
    throw std::invalid_argument(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  return event;
}

}  // namespace

void register_event_plugin(BridgeHost& host) {
  register_command(host.registry, plugin_command("event", "listen"), Kind::Inline,
                   {{"event", ArgKind::Text}},
                   [&host](const Args& args, const CallContext& caller) {
                     return Reply::success(host.events->listen(caller.page, event_name(args)));
                   });
  register_command(host.registry, plugin_command("event", "unlisten"), Kind::Inline,
                   {{"event", ArgKind::Text}, {"eventId", ArgKind::U32}},
                   [&host](const Args& args, const CallContext& caller) {
                     // A name and id that match no listener of the page remove nothing, and the
                     // reply is still a success.
                     host.events->unlisten(caller.page, event_name(args), args.u32("eventId"));
                     return Reply::success();
                   });
  register_command(host.registry, plugin_command("event", "emit"), Kind::Inline,
                   {{"event", ArgKind::Text}, {"payload", ArgKind::OptionalJson}},
                   [&host](const Args& args, const CallContext&) {
                     // The caller is not passed on, so a page that listens for the event it emits
                     // is not left out.
                     host.emit_event(event_name(args), args.value("payload"));
                     return Reply::success();
                   });
}

}  // namespace quenzo::bridge
