#pragma once
// Delivery of the host's events (backup-progress, cloud-status, log://log and what the pages emit)
// to every page that listens for them. A page is one document: a reload drops its listeners.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

namespace quenzo::bridge {

using json = nlohmann::json;

class EventHub {
 public:
  // Called with the event's name and payload; marshals to the page's thread itself.
  using Deliver = std::function<void(const std::string& event, const json& payload)>;

  std::uint64_t add_page(Deliver deliver);
  void remove_page(std::uint64_t page);
  // The page's document was replaced: its listeners are gone.
  void forget_listeners(std::uint64_t page);

  // Answers the listener id the page passes back to unlisten.
  std::uint32_t listen(std::uint64_t page, const std::string& event);
  void unlisten(std::uint64_t page, const std::string& event, std::uint32_t id);

  // Sends once to every page with at least one listener for event; a page that cannot be
  // reached is skipped.
  void emit_event(const std::string& event, const json& payload);

  // Event names the pages may use: letters, digits, '-', '/', ':' and '_'.
  static bool valid_event_name(const std::string& event);

 private:
  struct Page {
    Deliver deliver;
    std::set<std::pair<std::string, std::uint32_t>> listeners;
  };
  std::mutex mutex_;
  std::map<std::uint64_t, Page> pages_;
  std::uint64_t next_page_ = 1;
  std::uint32_t next_listener_ = 1;
};

}  // namespace quenzo::bridge
