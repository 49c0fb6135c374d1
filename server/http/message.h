// Requests and answers as the API handlers see them, independent of the socket layer.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "server/core/api_error.h"
#include "server/http/event_stream.h"

namespace qz::http {

struct Request {
  std::string method;                          // upper case
  std::string path;                            // without the query
  std::map<std::string, std::string> query;    // decoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::map<std::string, std::string> params;   // from the route pattern, decoded
  std::string body;
  std::string client_ip;
  bool from_loopback = false;

  std::string header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
  std::string query_value(const std::string& key, const std::string& fallback = "") const {
    auto it = query.find(key);
    return it == query.end() ? fallback : it->second;
  }
};

struct Response {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  // Set for an event stream: `body` is ignored and the connection stays with the stream.
  std::shared_ptr<EventStream> stream;

  static Response json(int status, const nlohmann::json& value) {
    return Response{status,
                    value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json",
                    {},
                    nullptr};
  }
  static Response error(const ApiError& e) { return json(e.status, e.body()); }
  static Response no_content() { return Response{204, "", "", {}, nullptr}; }
};

std::string percent_decode(std::string_view text, bool plus_as_space);
std::map<std::string, std::string> parse_query(std::string_view query);

}  // namespace qz::http
