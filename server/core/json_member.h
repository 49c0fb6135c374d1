// Reading a member of a request body or a stored record without throwing on a missing key.
#pragma once

#include <nlohmann/json.hpp>

namespace qz {

// The member under `key`, or null when it is absent or `object` is not an object.
inline const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  static const nlohmann::json none;
  auto it = object.is_object() ? object.find(key) : object.end();
  return it == object.end() ? none : *it;
}

}  // namespace qz
