/*
 * Pages and their listeners live in one map guarded by one mutex. A page is added first and then
 * listens with the id it got; calls with an id that is not in the map change no page. Emitting
 * collects the matching pages' deliver functions under the lock and calls them after it is
 * released.
 */
#include "src/bridge/event_hub.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace quenzo::bridge {

std::uint64_t EventHub::add_page(Deliver deliver) {
  std::lock_guard lock(mutex_);
  const auto id = next_page_++;
  pages_[id].deliver = std::move(deliver);
  return id;
}

void EventHub::remove_page(std::uint64_t page) {
  std::lock_guard lock(mutex_);
  pages_.erase(page);
}

void EventHub::forget_listeners(std::uint64_t page) {
  std::lock_guard lock(mutex_);
  if (auto it = pages_.find(page); it != pages_.end()) it->second.listeners.clear();
}

std::uint32_t EventHub::listen(std::uint64_t page, const std::string& event) {
  std::lock_guard lock(mutex_);
  const auto id = next_listener_++;
  // An unknown page still uses up and receives an id, but nothing is stored for it.
  if (auto it = pages_.find(page); it != pages_.end()) it->second.listeners.emplace(event, id);
  return id;
}

void EventHub::unlisten(std::uint64_t page, const std::string& event, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  if (auto it = pages_.find(page); it != pages_.end()) it->second.listeners.erase({event, id});
}

void EventHub::emit_event(const std::string& event, const json& payload) {
  // Copies, so a deliver stays callable even when its page is removed before the loop below
  // reaches it.
  std::vector<Deliver> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, page] : pages_) {
      const bool listening = std::any_of(page.listeners.begin(), page.listeners.end(),
                                         [&](const auto& l) { return l.first == event; });
      if (listening) targets.push_back(page.deliver);
    }
  }
  // Delivered outside the lock: a page's deliver may post work that calls back into the hub.
  for (const auto& deliver : targets) {
    // An exception from one page must not keep the event from the pages after it.
    try {
      deliver(event, payload);
    } catch (...) {
    }
  }
}

bool EventHub::valid_event_name(const std::string& event) {
  // The parameter is unsigned char because std::isalnum is undefined for negative values, which
  // bytes above 127 can be as plain char.
  return !event.empty() && std::all_of(event.begin(), event.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

}  // namespace quenzo::bridge
