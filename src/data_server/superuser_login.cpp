#include "src/data_server/superuser_login.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "src/core/hex.h"
#include "src/data_server/launcher.h"

namespace quenzo {
namespace {

// Turns two hex digits of either case into one byte: "aF" gives 10 * 16 + 15 = 175. An odd length
// or any other character gives nothing; an empty text gives an empty string, which the key's
// length check turns away.
std::optional<std::string> from_hex(const std::string& text) {
  if (text.size() % 2) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

}  // namespace

std::string local_data_server_url() {
  return "http://127.0.0.1:" + std::to_string(data_server_port());
}

std::string status_with_reason(long status) {
  static const std::map<long, const char*> kReasons = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  const auto it = kReasons.find(status);
  return std::to_string(status) + " " +
         (it == kReasons.end() ? "<unknown status code>" : it->second);
}

// The proof is an HMAC-SHA256 under the folder's key over a fresh random challenge, so an earlier
// proof does not fit and a server needs the same key to answer. The key itself is not sent.
std::optional<std::string> prove_data_server_identity(HttpClient& client,
                                                      const std::filesystem::path& data_folder) {
  std::ifstream in(data_folder / ".quenzo_identity_key");
  std::stringstream text;
  text << in.rdbuf();
  std::string key_hex = text.str();
  // A line end after the key would make the hex invalid, so trailing white space is cut.
  while (!key_hex.empty() && std::isspace(static_cast<unsigned char>(key_hex.back())))
    key_hex.pop_back();
  const auto key = from_hex(key_hex);
  // The stream is false when the file could not be opened. A key needs at least 16 bytes, that is
  // 32 hex digits, so an empty file is turned away here too.
  if (!in || !key || key->size() < 16) return "this terminal's data server key is missing";

  unsigned char nonce[32];
  if (::getrandom(nonce, sizeof nonce, 0) != static_cast<ssize_t>(sizeof nonce))
    return "no random challenge could be made";
  // The challenge travels as 64 hex digits, and it is this text, not the 32 raw bytes, that goes
  // into the HMAC.
  const std::string challenge = to_hex(nonce, sizeof nonce);
  auto answer = client.send({"POST",
                             local_data_server_url() + "/api/quenzo/identify",
                             {{"Accept", "application/json"}, {"Content-Type", "application/json"}},
                             nlohmann::json{{"challenge", challenge}}.dump()});
  if (auto* error = std::get_if<std::string>(&answer)) return "identity check failed: " + *error;
  const auto& response = std::get<HttpResponse>(answer);
  if (response.status < 200 || response.status > 299)
    return "identity check returned HTTP " + status_with_reason(response.status);
  const auto body = nlohmann::json::parse(response.body, nullptr, false);
  if (!body.is_object() || !body.contains("proof") || !body["proof"].is_string())
    return "identity check answered no proof";

  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int mac_len = 0;
  HMAC(EVP_sha256(), key->data(), static_cast<int>(key->size()),
       reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), mac, &mac_len);
  const std::string expected = to_hex(mac, mac_len);
  const std::string proof = body["proof"];
  // SHA-256 gives 32 bytes, so 64 hex digits are expected. The length is compared first because
  // CRYPTO_memcmp reads that many bytes from both texts; its time does not depend on where they
  // differ. Texts are compared, so the case of the digits must match that of to_hex().
  if (proof.size() != expected.size() ||
      CRYPTO_memcmp(proof.data(), expected.data(), expected.size()) != 0)
    return "the server on 127.0.0.1 does not hold this terminal's data folder";
  return std::nullopt;
}

std::variant<std::string, std::string> superuser_login(HttpClient& client,
                                                       const SuperuserCredentials& credentials,
                                                       const std::filesystem::path& data_folder) {
  using Result = std::variant<std::string, std::string>;
  // This must stay ahead of the sign-in request: that request carries the password, and a return
  // here means it was not sent.
  if (auto refused = prove_data_server_identity(client, data_folder)) {
    // Both alternatives are std::string, so the result has to be built by index; a plain string
    // would not say which one is meant.
    return Result(std::in_place_index<1>, "superuser auth refused: " + *refused);
  }
  const nlohmann::ordered_json body = {{"identity", credentials.identity},
                                       {"password", credentials.password}};
  auto answer =
      client.send({"POST",
                   local_data_server_url() + "/api/collections/_superusers/auth-with-password",
                   {{"Accept", "application/json"}, {"Content-Type", "application/json"}},
                   body.dump()});
  if (auto* error = std::get_if<std::string>(&answer)) {
    return Result(std::in_place_index<1>, "superuser auth request failed: " + *error);
  }
  const auto& response = std::get<HttpResponse>(answer);
  if (response.status < 200 || response.status > 299) {
    return Result(std::in_place_index<1>,
                  "superuser auth returned HTTP " + status_with_reason(response.status));
  }
  nlohmann::json parsed;
  try {
    // Parsed with exceptions, unlike the identity answer, so that the parser's own message reaches
    // the caller.
    parsed = nlohmann::json::parse(response.body);
  } catch (const std::exception& e) {
    return Result(std::in_place_index<1>, std::string("superuser auth parse error: ") + e.what());
  }
  // An empty token still counts as a token and is returned as success.
  if (parsed.is_object() && parsed.contains("token") && parsed["token"].is_string()) {
    return Result(std::in_place_index<0>, parsed["token"].get<std::string>());
  }
  return Result(std::in_place_index<1>, "superuser auth response missing token");
}

bool wait_pocketbase_health(HttpClient& client, std::uint64_t deadline_seconds) {
  const auto start = std::chrono::steady_clock::now();
  const std::string url = local_data_server_url() + "/api/health";
  for (;;) {
    // Whole seconds, rounded down, on a clock that does not jump with the system time. A deadline
    // of 0 returns before any request; a deadline of 1 with quick answers allows tries at about 0
    // and 0.5 seconds. The deadline is checked only between tries, so a slow one can run past it.
    const auto waited =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    if (static_cast<std::uint64_t>(waited) >= deadline_seconds) return false;
    auto answer = client.send({"GET", url, {}, {}});
    if (auto* response = std::get_if<HttpResponse>(&answer)) {
      if (response->status >= 200 && response->status <= 299) return true;
    } else if (std::get<std::string>(answer) == kCancelledText) {
      return false;  // the application is closing: no further attempt
    }
    // Reached after a status outside 200 to 299 or an error other than cancellation, such as a
    // server not yet listening.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
}

}  // namespace quenzo
