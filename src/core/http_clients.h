#pragma once
// The host's one HTTP client (libcurl, TLS included), with a fixed whole-request time-out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quenzo {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
};

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;
  std::string body;
};

// The value of the first header of that name (letter case ignored); "" when there is none.
std::string header_value(const HttpHeaders& headers, std::string_view name);

class HttpClient {
 public:
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  std::chrono::seconds timeout() const { return timeout_; }

  // From now on a request in flight ends (within about a second) once stop is requested, and
  // no new one starts: send answers kCancelledText.
  void cancel_on(std::stop_token stop) { stop_ = std::move(stop); }
  // An answer whose body grows past bytes ends there: send answers "answer larger than {} bytes".
  void limit_body(std::size_t bytes) { body_limit_ = bytes; }

  // The response (any status), or libcurl's description of why there is none.
  std::variant<HttpResponse, std::string> send(const HttpRequest& request);

 private:
  struct Handle;
  HttpClient(std::unique_ptr<Handle> handle, std::chrono::seconds timeout);
  friend std::variant<HttpClient, std::string> build_http_client_with_timeout(std::uint64_t);

  std::unique_ptr<Handle> handle_;
  std::chrono::seconds timeout_;
  std::stop_token stop_;
  std::size_t body_limit_ = 0;  // 0: no limit
};

inline constexpr const char* kCancelledText = "request cancelled: the application is closing";

inline constexpr std::uint64_t kDefaultHttpTimeoutSeconds = 15;

// A client with a request time-out of 15 s, or "Failed to build HTTP client: {}".
std::variant<HttpClient, std::string> build_http_client();
std::variant<HttpClient, std::string> build_http_client_with_timeout(std::uint64_t seconds);

}  // namespace quenzo
