#pragma once
// What one command call answers: a JSON value, or an English failure text the page receives as
// the plain rejection of its call.

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace quenzo::bridge {

using json = nlohmann::json;

struct Reply {
  bool ok = true;
  json value;         // on success; null for a command that answers nothing
  std::string error;  // on failure
  // On success, when set: the exact JSON text the page receives, for an answer whose members
  // keep an order (value holds the same members, with sorted keys).
  std::string ordered_text;

  static Reply success(json value = nullptr) { return Reply{true, std::move(value), {}, {}}; }
  static Reply success_in_order(const nlohmann::ordered_json& value) {
    return Reply{true, json(value), {}, json_text(value)};
  }
  static Reply failure(std::string text) { return Reply{false, nullptr, std::move(text), {}}; }

  // The JSON text of a successful answer, as the page receives it.
  std::string success_text() const {
    return ordered_text.empty() ? json_text(value) : ordered_text;
  }

  template <class J>
  static std::string json_text(const J& value) {
    return value.dump(-1, ' ', false, J::error_handler_t::replace);
  }
};

}  // namespace quenzo::bridge
