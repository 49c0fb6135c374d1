/*
 * Makes two kinds of HTTP call: to the online-ordering service, with a new client per call and the
 * link's key in the headers, and to the local data server, with a client and token the caller
 * passes in. cloud_call hands back any status as an answer, while the record functions turn a
 * status outside 200 to 299 into an error text. The list functions share list_page and differ in
 * page number, order and size. open_data_server yields the token the record functions need, so it
 * comes first.
 */
#include "src/cloud/rest.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "src/cloud/url.h"
#include "src/data_server/superuser_login.h"

namespace quenzo {
namespace {

// Both the size asked for and the measure of a short page in pb_list_all_records; the two must
// stay equal or that loop ends too early or asks for more than it needs.
constexpr int kPageSize = 200;

// The token goes out bare, without the "Bearer " prefix that cloud_call puts before its key.
HttpHeaders data_server_headers(const std::string& token, bool with_body) {
  HttpHeaders headers = {{"Authorization", token}, {"Accept", "application/json"}};
  if (with_body) headers.emplace_back("Content-Type", "application/json");
  return headers;
}

std::string records_url(std::string_view collection) {
  return fmt::format("{}/api/collections/{}/records", local_data_server_url(),
                     percent_encode_segment(collection));
}

bool success(long status) { return status >= 200 && status <= 299; }

// By default dump() throws on text that is not valid UTF-8; the replace handler writes U+FFFD
// instead, so a stray byte in a field cannot abort a request.
std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct Page {
  Records items;
  // Stays 1 when the answer gives no integer totalPages, which ends pb_list_all_records after its
  // first page.
  std::int64_t total_pages = 1;
};

// Page numbers start at 1; page 0 leaves both sort and page out of the query, so a sort passed
// with it has no effect. The filter is wrapped in parentheses and then percent-encoded here, so
// callers pass it raw, as in status='pending'.
std::variant<Page, std::string> list_page(HttpClient& client, const std::string& token,
                                          std::string_view collection, std::string_view filter,
                                          int page, std::string_view sort = "id",
                                          int per_page = kPageSize) {
  std::string url = fmt::format("{}?filter={}&perPage={}", records_url(collection),
                                percent_encode_segment(fmt::format("({})", filter)), per_page);
  if (page > 0) {
    url += fmt::format("&sort={}&page={}", percent_encode_segment(sort), page);
  }
  auto answer = client.send({"GET", url, data_server_headers(token, false), {}});
  if (auto* error = std::get_if<std::string>(&answer)) {
    return fmt::format("pb list {} failed: {}", collection, *error);
  }
  const auto& response = std::get<HttpResponse>(answer);
  if (!success(response.status)) {
    return fmt::format("pb list {} HTTP {}", collection, status_with_reason(response.status));
  }
  nlohmann::json body;
  try {
    body = nlohmann::json::parse(response.body);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  Page result;
  // JSON without an "items" array is not an error: it gives an empty page.
  if (body.is_object()) {
    const auto items = body.find("items");
    if (items != body.end() && items->is_array()) {
      for (auto& item : *items) result.items.push_back(std::move(item));
    }
    const auto pages = body.find("totalPages");
    if (pages != body.end() && pages->is_number_integer()) result.total_pages = *pages;
  }
  return result;
}

}  // namespace

std::variant<CloudAnswer, std::string> cloud_call(const CloudConfig& config,
                                                  std::string_view method, std::string_view path,
                                                  const std::optional<nlohmann::json>& body,
                                                  std::stop_token stop) {
  using Result = std::variant<CloudAnswer, std::string>;
  auto client = build_http_client();
  if (auto* error = std::get_if<std::string>(&client))
    return Result(std::in_place_index<1>, *error);
  // The stop token and the size limit are set on the client, which serves this one call only, so
  // neither carries over to other requests.
  std::get<HttpClient>(client).cancel_on(std::move(stop));
  std::get<HttpClient>(client).limit_body(kCloudAnswerLimit);
  // The comparison is case-sensitive: "get" is refused.
  if (method != "GET" && method != "POST") {
    return Result(std::in_place_index<1>, fmt::format("unsupported method {}", method));
  }
  // Must stay ahead of the send, since the request carries the key in two headers.
  if (auto refused = cloud_base_refusal(config.base_url)) {
    return Result(std::in_place_index<1>, *refused);
  }
  // Base and path are joined as they are, so the path has to bring its own leading slash.
  HttpRequest request{std::string(method),
                      config.base_url + std::string(path),
                      {{"Authorization", "Bearer " + config.api_key},
                       {"X-Api-Key", config.api_key},
                       {"Accept", "application/json"}},
                      {}};
  // No value means no body and no Content-Type; an optional holding JSON null still sends the text
  // null.
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = json_text(*body);
  }
  auto answer = std::get<HttpClient>(client).send(request);
  if (auto* error = std::get_if<std::string>(&answer)) {
    return Result(std::in_place_index<1>, fmt::format("cloud call failed: {}", *error));
  }
  const auto& response = std::get<HttpResponse>(answer);
  CloudAnswer result{static_cast<std::uint16_t>(response.status), nullptr};
  if (!response.body.empty()) {
    // With exceptions off, a parse failure gives a discarded value, which becomes null. A 502 with
    // an HTML page is thus still an answer: status 502, body null.
    result.body = nlohmann::json::parse(response.body, nullptr, false);
    if (result.body.is_discarded()) result.body = nullptr;
  }
  return Result(std::in_place_index<0>, std::move(result));
}

std::variant<Records, std::string> pb_list_records(HttpClient& client, const std::string& token,
                                                   std::string_view collection,
                                                   std::string_view filter) {
  auto page = list_page(client, token, collection, filter, 0);
  if (auto* error = std::get_if<std::string>(&page)) return *error;
  return std::move(std::get<Page>(page).items);
}

std::variant<Records, std::string> pb_list_sorted_records(HttpClient& client,
                                                          const std::string& token,
                                                          std::string_view collection,
                                                          std::string_view filter,
                                                          std::string_view sort, int limit) {
  // Page 1, not 0, so that the sort is sent. The clamp turns a limit of 0 or less into 1, and 500
  // into 200.
  auto page =
      list_page(client, token, collection, filter, 1, sort, std::clamp(limit, 1, kPageSize));
  if (auto* error = std::get_if<std::string>(&page)) return *error;
  return std::move(std::get<Page>(page).items);
}

// An error on a later page drops the records already gathered, so a caller gets the whole list or
// none of it.
std::variant<Records, std::string> pb_list_all_records(HttpClient& client, const std::string& token,
                                                       std::string_view collection,
                                                       std::string_view filter) {
  Records all;
  for (int number = 1;; ++number) {
    auto page = list_page(client, token, collection, filter, number);
    if (auto* error = std::get_if<std::string>(&page)) return *error;
    auto& items = std::get<Page>(page).items;
    // Either test ends the loop. With 450 matches the third page holds 50 and is short; with 400
    // the second page is full, but 2 >= totalPages saves a request for an empty third.
    const bool last =
        static_cast<int>(items.size()) < kPageSize || number >= std::get<Page>(page).total_pages;
    for (auto& item : items) all.push_back(std::move(item));
    if (last) return all;
  }
}

std::optional<std::string> pb_create_record(HttpClient& client, const std::string& token,
                                            std::string_view collection,
                                            const nlohmann::json& fields) {
  auto answer = client.send(
      {"POST", records_url(collection), data_server_headers(token, true), json_text(fields)});
  if (auto* error = std::get_if<std::string>(&answer)) {
    return fmt::format("pb create {} failed: {}", collection, *error);
  }
  const auto& response = std::get<HttpResponse>(answer);
  if (!success(response.status)) {
    // Unlike the list and patch errors, this one also carries the answer's body.
    return fmt::format("pb create {} HTTP {}: {}", collection, status_with_reason(response.status),
                       response.body);
  }
  return std::nullopt;
}

std::optional<std::string> pb_patch_record(HttpClient& client, const std::string& token,
                                           std::string_view collection, std::string_view id,
                                           const nlohmann::json& fields) {
  // The id is encoded so that it stays a single path segment whatever characters it holds.
  auto answer = client.send({"PATCH", records_url(collection) + "/" + percent_encode_segment(id),
                             data_server_headers(token, true), json_text(fields)});
  if (auto* error = std::get_if<std::string>(&answer)) {
    return fmt::format("pb patch {} failed: {}", collection, *error);
  }
  const auto& response = std::get<HttpResponse>(answer);
  if (!success(response.status)) {
    return fmt::format("pb patch {} HTTP {}", collection, status_with_reason(response.status));
  }
  return std::nullopt;
}

std::string filter_text_literal(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    // Escaping in a single pass keeps added backslashes from being escaped again: o'k\2 becomes
    // 'o\'k\\2', quotes included.
    if (c == '\\' || c == '\'') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

// The number 1001 and the text "1001" give the same result, so ids compare equal whichever form
// the service uses. Empty means there is no usable id.
std::string json_id_text(const nlohmann::json* id) {
  if (!id) return {};
  if (id->is_string()) return id->get<std::string>();
  if (id->is_number()) return id->dump();
  return {};
}

std::string json_id_text(const nlohmann::json& object_with_id) {
  if (!object_with_id.is_object()) return {};
  const auto it = object_with_id.find("id");
  return it == object_with_id.end() ? std::string() : json_id_text(&*it);
}

std::string utc_timestamp_text(std::chrono::system_clock::time_point now) {
  // floor rounds toward the past, so half a second before 1970 counts as -1 and is then raised to
  // 0.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
  const std::time_t t = seconds < 0 ? 0 : static_cast<std::time_t>(seconds);
  std::tm tm{};
  // gmtime_r fills the local tm, where gmtime would use a buffer shared between threads.
  gmtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, so 126 and 2 print as 2026-03. Zero padding to
  // fixed widths makes text order match time order for four-digit years.
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string utc_timestamp_text() { return utc_timestamp_text(std::chrono::system_clock::now()); }

// Both alternatives are strings, so only the index tells them apart: 0 is the token, 1 the error.
// Reading or building the result by type would not compile.
std::variant<std::string, std::string> open_data_server(HttpClient& client,
                                                        const DataServerAccess& access) {
  if (!wait_pocketbase_health(client, 3)) {
    return std::variant<std::string, std::string>(std::in_place_index<1>, "pb not healthy");
  }
  return superuser_login(client, access.credentials, access.data_folder);
}

}  // namespace quenzo
