// The API's date form: "YYYY-MM-DD HH:MM:SS.sssZ", UTC.
#pragma once

#include <chrono>
#include <string>

namespace qz {

std::string format_datetime(std::chrono::system_clock::time_point t);
inline std::string now_datetime() { return format_datetime(std::chrono::system_clock::now()); }
inline long long unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace qz
