// What the exercise and backup-safety routes share: rights, the PIN, the active exercise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/api/routes.h"

namespace qz::exercise {

using api::json;
using http::Response;

// An answer {"error": code, ...extra} with `status`.
Response refusal(int status, const std::string& code, const json& extra = json::object());

// 403 forbidden unless the caller holds `permission` (superusers hold every right).
std::optional<Response> refuse_without(api::RouteContext& rc, std::string_view permission);

// The caller's security PIN, checked with the shared attempt limit: nothing when right, else
// 403 invalid_pin / no_pin_configured or 429 pin_locked with retryAfterSeconds.
std::optional<Response> refuse_pin(api::RouteContext& rc, const json& pin);

// Text of a body member, trimmed; "" when missing or not text.
std::string text_of(const json& body, const char* key);

// The active exercise, if any.
std::optional<json> active_exercise(db::Connection& conn, const schema::Schema& s);

// The exercise's name; the one seeded at installation has none and goes by the year it opened.
std::string exercise_name(const json& exercise);

}  // namespace qz::exercise
