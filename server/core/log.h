// The data server's one logger. Standard output stays quiet unless debug logging is on: the host
// copies every line the server prints into its own small log.
#pragma once

#include <string_view>

namespace qz::log {

void set_debug(bool on);
bool debug_enabled();
void debug(std::string_view message);
void error(std::string_view message);

}  // namespace qz::log
