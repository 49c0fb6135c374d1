/*
 * Sends HTTP requests over one libcurl easy handle per client. A builder initialises libcurl once
 * per process and creates the handle; send then sets every option afresh, runs the transfer and
 * returns either the response or an error text. While the transfer runs, libcurl calls back into
 * the three functions at the top, which fill the response, enforce the body limit and watch the
 * stop token. The pointers they get lead to locals of send or to the client itself, so they count
 * only during that call.
 */
#include "src/core/http_clients.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace quenzo {
namespace {

// Tells send, through over, that the limit ended the transfer and not some other write error.
struct BodySink {
  std::string* body;
  std::size_t limit;  // 0: none
  bool over = false;
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* out) {
  auto* sink = static_cast<BodySink*>(out);
  const std::size_t n = size * count;
  // Checked before appending, so the body never grows past the limit; a body of exactly limit
  // bytes passes.
  if (sink->limit != 0 && sink->body->size() + n > sink->limit) {
    // Anything but n ends the transfer with a write error.
    sink->over = true;
    return 0;
  }
  sink->body->append(data, n);
  return n;
}

int check_stop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero answer makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
  return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

// libcurl passes one whole header line per call, without a terminating zero. "X-A: b\r\n" is
// stored as "X-A" and "b"; the blank line that ends the headers has no colon and adds nothing.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* out) {
  const std::string_view line(data, size * count);
  const auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.remove_suffix(1);
    static_cast<HttpHeaders*>(out)->emplace_back(std::string(line.substr(0, colon)),
                                                 std::string(value));
  } else if (line.starts_with("HTTP/")) {
    // A new status line (after a 100 Continue) starts a new set of headers.
    static_cast<HttpHeaders*>(out)->clear();
  }
  return size * count;
}

}  // namespace

std::string header_value(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    // The sizes must match first, because std::equal reads as many characters of name as key has.
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](unsigned char a, unsigned char b) {
          return std::tolower(a) == std::tolower(b);
        }))
      return value;
  }
  return {};
}

struct HttpClient::Handle {
  CURL* curl = nullptr;
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

HttpClient::HttpClient(std::unique_ptr<Handle> handle, std::chrono::seconds timeout)
    : handle_(std::move(handle)), timeout_(timeout) {}
// Defaulted here and not in the header, since deleting a Handle needs its full definition.
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

std::variant<HttpResponse, std::string> HttpClient::send(const HttpRequest& request) {
  if (stop_.stop_requested()) return std::string(kCancelledText);
  // handle_ is null after a move, so a moved-from client must not send.
  CURL* curl = handle_->curl;
  // Clears the options of the previous request, some of which point to locals that are gone. Open
  // connections survive the reset and can be used again.
  curl_easy_reset(curl);
  HttpResponse response;
  BodySink sink{&response.body, body_limit_};
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) {
    // curl_slist_append copies the text, so the temporary string may go.
    headers = curl_slist_append(headers, fmt::format("{}: {}", name, value).c_str());
  }
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout_.count()));
  // Without NOBODY libcurl would wait for a body that an answer to HEAD doesn't have.
  if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  // A POST or PUT without a body still says so (Content-Length: 0).
  if (!request.body.empty() || (request.method != "GET" && request.method != "HEAD")) {
    // libcurl doesn't copy these bytes, so request must stay unchanged until the transfer ends.
    // The explicit size lets the body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  if (stop_.stop_possible()) {
    // libcurl calls the progress function only when NOPROGRESS is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_stop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop_);
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  // The handle outlives detail, so it must not keep a pointer to it.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  if (rc != CURLE_OK) {
    // Comes first because rc is then just a general write error, whose text wouldn't mention the
    // limit.
    if (sink.over) return fmt::format("answer larger than {} bytes", body_limit_);
    if (rc == CURLE_ABORTED_BY_CALLBACK) return std::string(kCancelledText);
    return detail[0] ? std::string(detail) : std::string(curl_easy_strerror(rc));
  }
  // A status such as 404 or 500 still counts as a response; judging it is left to the caller.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

std::variant<HttpClient, std::string> build_http_client() {
  return build_http_client_with_timeout(kDefaultHttpTimeoutSeconds);
}

std::variant<HttpClient, std::string> build_http_client_with_timeout(std::uint64_t seconds) {
  static std::once_flag once;
  // Keeps the result of the one initialisation, so that after a failure every later build reports
  // the same error.
  static CURLcode global = CURLE_OK;
  std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global != CURLE_OK) {
    return fmt::format("Failed to build HTTP client: {}", curl_easy_strerror(global));
  }
  auto handle = std::make_unique<HttpClient::Handle>();
  handle->curl = curl_easy_init();
  if (!handle->curl) return std::string("Failed to build HTTP client: libcurl could not start");
  return HttpClient(std::move(handle), std::chrono::seconds(static_cast<long long>(seconds)));
}

}  // namespace quenzo
