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

  static Reply success(json value = nullptr) { return Reply{true, std::move(value), {}}; }
  static Reply failure(std::string text) { return Reply{false, nullptr, std::move(text)}; }
};

}  // namespace quenzo::bridge
