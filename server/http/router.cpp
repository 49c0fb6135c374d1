/*
 * Keeps routes as pattern segments and compares them one by one with the segments of a request
 * path. Patterns and paths go through the same splitter, so both follow the same slash rules.
 */
#include "server/http/router.h"

namespace qz::http {

std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Empty parts are dropped: "/api//health/" gives "api" and "health".
    if (!part.empty()) out.emplace_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

void Router::add(std::string method, std::string pattern, Handler handler, Runs runs) {
  routes_.push_back({std::move(method), split_path(pattern), std::move(handler), runs});
}

const Route* Router::match(Request& request) const {
  // Segments are split before decoding, so an encoded "/" never creates a segment.
  auto raw = split_path(request.path);
  // Routes are tried in the order they were added, and the first match wins.
  for (const auto& route : routes_) {
    if (route.method != request.method || route.segments.size() != raw.size()) continue;
    std::map<std::string, std::string> params;
    bool ok = true;
    for (std::size_t i = 0; i < raw.size() && ok; ++i) {
      const auto& seg = route.segments[i];
      if (seg.size() > 2 && seg.front() == '{' && seg.back() == '}')
        params[seg.substr(1, seg.size() - 2)] = percent_decode(raw[i], false);
      else
        ok = seg == raw[i];
    }
    if (ok) {
      request.params = std::move(params);
      // This points into `routes_`, so a later add() may invalidate it.
      return &route;
    }
  }
  return nullptr;
}

}  // namespace qz::http
