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

  nlohmann::json body() const { return {{"status", status}, {"message", what()}, {"data", data}}; }
};

inline ApiError not_found() { return ApiError(404, kNotFoundMessage); }
inline ApiError bad_request(std::string message, nlohmann::json data = nlohmann::json::object()) {
  return ApiError(400, std::move(message), std::move(data));
}
inline nlohmann::json field_error(std::string code, std::string message) {
  return {{"code", std::move(code)}, {"message", std::move(message)}};
}

}  // namespace qz
