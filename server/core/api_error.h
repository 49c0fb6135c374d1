// Errors answered to clients in the HTTP API's error shape.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace qz {

inline constexpr const char* kNotFoundMessage = "The requested resource wasn't found.";

struct ApiError : std::runtime_error {
  int status;
  nlohmann::json data;
  ApiError(int status, std::string message, nlohmann::json data = nlohmann::json::object())
      : std::runtime_error(std::move(message)), status(status), data(std::move(data)) {}

  // A coded refusal also carries its code at the top, where the SDK's users find a route's code.
  nlohmann::json body() const {
    nlohmann::json out = {{"status", status}, {"message", what()}, {"data", data}};
    if (data.is_object() && data.contains("error") && data["error"].is_string())
      out["error"] = data["error"];
    return out;
  }
};

inline ApiError not_found() { return ApiError(404, kNotFoundMessage); }
inline ApiError bad_request(std::string message, nlohmann::json data = nlohmann::json::object()) {
  return ApiError(400, std::move(message), std::move(data));
}
inline nlohmann::json field_error(std::string code, std::string message) {
  return {{"code", std::move(code)}, {"message", std::move(message)}};
}
// A refusal the pages tell apart by its code, found in `data` as both `error` and `code`; `field`
// also names the field at fault with the usual field error.
inline ApiError coded_error(int status, const std::string& code, std::string message,
                            const std::string& field = "") {
  nlohmann::json data = {{"error", code}, {"code", code}};
  if (!field.empty()) data[field] = field_error(code, message);
  return ApiError(status, std::move(message), std::move(data));
}

}  // namespace qz
