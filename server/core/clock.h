// The API's date form: "YYYY-MM-DD HH:MM:SS.sssZ", UTC.
#pragma once

#include <chrono>
#include <string>

namespace qz {

std::string format_datetime(std::chrono::system_clock::time_point t);
inline std::string now_datetime() { return format_datetime(std::chrono::system_clock::now()); }
// The same instant in ISO form, "YYYY-MM-DDTHH:MM:SS.sssZ".
inline std::string now_iso() {
  std::string now = now_datetime();
  if (now.size() > 10 && now[10] == ' ') now[10] = 'T';
  return now;
}
inline long long unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace qz
