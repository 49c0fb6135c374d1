// What the domain routes share: how a body text is read and how a refusal reads.
#pragma once

#include <string>

#include "server/api/routes.h"
#include "server/core/api_error.h"

namespace qz::api {

// A text member of the body: empty when absent or null, refused when of another kind.
inline std::string body_text(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return "";
  if (!it->is_string()) throw coded_error(400, "invalid_request", "Must be text.", key);
  return it->get<std::string>();
}

// Refuses a body that is not a JSON object, before any of its members is read.
inline void require_object(const nlohmann::json& body) {
  if (!body.is_object()) throw coded_error(400, "invalid_request", "The body must be JSON.");
}

// {"error": code, "message": ...}: the pages look the code up, people read the message.
inline http::Response refusal(int status, const std::string& code, const std::string& message) {
  return http::Response::json(status, {{"error", code}, {"message", message}});
}

}  // namespace qz::api
