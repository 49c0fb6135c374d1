// Reading loosely typed record values the way the pages write them.
#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace qz::api {

// A text, or the empty text for anything else.
inline std::string text_field(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A number, or a numeric text; anything else is 0.
inline double number_field(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      std::size_t used = 0;
      double v = std::stod(it->get<std::string>(), &used);
      return std::isfinite(v) ? v : 0;
    } catch (...) {
    }
  }
  return 0;
}

// A list, or a list held as JSON text (lists sent inside a JSON field are stored as text).
inline nlohmann::json list_field(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return nlohmann::json::array();
  nlohmann::json v = *it;
  if (v.is_string()) v = nlohmann::json::parse(v.get<std::string>(), nullptr, false);
  return v.is_array() ? v : nlohmann::json::array();
}

// Money kept to the cent, as the totals are computed in minor units.
inline double cents(double amount) { return std::round(amount * 100) / 100; }

}  // namespace qz::api
