#pragma once
// Test stand-ins on 127.0.0.1 for the cloud link's two peers: the online-ordering service and
// this terminal's data server (records, filters on one text field, identity proof, superuser).

#include <fmt/format.h>
#include <httplib.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "src/cloud/rest.h"
#include "src/data_server/launcher.h"

namespace quenzo::testing {

using nlohmann::json;

// One request as the server received it, copied so that it outlives the connection.
struct SeenRequest {
  std::string method;
  std::string target;  // as sent, still percent-encoded
  std::map<std::string, std::string> headers;
  std::string body;

  // A missing header and an empty one both read as "". The lookup is case-sensitive, unlike the
  // one in httplib, so the name must be spelt as the client sent it.
  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// An HTTP server on a free loopback port whose every request goes to one handler.
class LoopbackHttp {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
  };
  using Handler = std::function<Answer(const httplib::Request&)>;

  // Returns only once the server is running, so a test can send its first request right away.
  explicit LoopbackHttp(Handler handler) : handler_(std::move(handler)) {
    const auto all = [this](const httplib::Request& request, httplib::Response& response) {
      {
        // Recorded before the handler runs, so a client that has its answer will find its request
        // in seen(). The lock ends with this block and is not held while the handler works.
        std::lock_guard lock(mutex_);
        SeenRequest seen{request.method, request.target, {}, request.body};
        // A header sent more than once keeps only its last value here.
        for (const auto& [name, value] : request.headers) seen.headers[name] = value;
        seen_.push_back(std::move(seen));
      }
      const Answer answer = handler_(request);
      response.status = answer.status;
      if (!answer.body.empty()) response.set_content(answer.body, answer.content_type.c_str());
    };
    server_.Get(".*", all);
    server_.Post(".*", all);
    server_.Put(".*", all);
    server_.Patch(".*", all);
    server_.Delete(".*", all);
    server_.Options(".*", all);
    // Binding happens on the constructing thread, so the port is known before the listening thread
    // starts.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackHttp() {
    // Stopping makes listen_after_bind return, which lets the join finish; destroying a thread
    // that was not joined would end the process.
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  std::string url() const { return fmt::format("http://127.0.0.1:{}", port_); }
  // A copy taken under the lock, because the server's threads may append while the test looks at
  // it.
  std::vector<SeenRequest> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Lets a test drop the requests of its setup and look only at what follows.
  void forget() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

 private:
  Handler handler_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

// The online-ordering service as the cloud link uses it, mounted under /api/v1/pos.
class FakeCloudService {
 public:
  static constexpr const char* kPrefix = "/api/v1/pos";

  // The handler captures this. http_ is the last member, so the fields the handler reads are built
  // before the first request can arrive.
  FakeCloudService() : http_([this](const httplib::Request& r) { return answer(r); }) {}

  std::string base_url() const { return http_.url() + kPrefix; }
  std::vector<SeenRequest> seen() const { return http_.seen(); }
  // Method and target as sent, for example "POST /api/v1/pos/orders/7/ack"; ids keep their
  // percent-encoding.
  std::vector<std::string> seen_targets() const {
    std::vector<std::string> out;
    for (const auto& r : http_.seen()) out.push_back(r.method + " " + r.target);
    return out;
  }
  void forget() { http_.forget(); }

  // What the next requests get; change under lock from the test thread.
  void set(const std::function<void(FakeCloudService&)>& change) {
    // answer() takes the same mutex, so a change must not call set() again or wait for a request
    // to this service: either would block forever.
    std::lock_guard lock(mutex_);
    change(*this);
  }

  // From here to acks, answer() reads or writes the fields on a server thread, so a test touches
  // them inside set() while requests may be running.
  int heartbeat_status = 200;
  json heartbeat = {{"restaurant", {{"status", "open"}, {"online_ordering_enabled", true}}},
                    {"pending_orders", 2},
                    {"pending_reservations", 1}};
  json pending_orders = json::array();
  json pending_reservations = json::array();
  int status_push_answer = 200;
  // An entry here wins over status_push_answer for that one order, so a single push can fail among
  // others that succeed.
  std::map<std::string, int> status_push_answer_for;       // order id -> its own answer
  std::map<std::string, std::string> held_status;          // the service's word per order id
  std::map<std::string, std::vector<std::string>> pushed;  // order id -> words taken or refused
  std::map<std::string, json> pushed_bodies;
  std::map<std::string, int> acks;  // order id -> acknowledgements

 private:
  // The fixed paths come first: "/orders/pending" would otherwise match the single-order pattern
  // with "pending" as its id.
  LoopbackHttp::Answer answer(const httplib::Request& r) {
    std::lock_guard lock(mutex_);
    std::string path = r.path;  // decoded by the server
    if (!path.starts_with(kPrefix)) return {404, "{}"};
    path = path.substr(std::string(kPrefix).size());
    std::smatch m;
    if (path == "/heartbeat") return {heartbeat_status, heartbeat.dump()};
    if (path == "/orders/pending") return {200, json{{"orders", pending_orders}}.dump()};
    if (path == "/reservations/pending")
      return {200, json{{"reservations", pending_reservations}}.dump()};
    // The ack and status patterns accept a "/" inside the id, since the path is already decoded:
    // "/orders/a%2Fb/ack" arrives as "/orders/a/b/ack" and counts for "a/b". The single-order
    // pattern takes no slash.
    static const std::regex ack("^/orders/(.+)/ack$"), status("^/orders/(.+)/status$"),
        one("^/orders/([^/]+)$");
    if (r.method == "POST" && std::regex_match(path, m, ack)) {
      ++acks[m[1]];
      return {200, "{}"};
    }
    if (r.method == "POST" && std::regex_match(path, m, status)) {
      const json body = json::parse(r.body, nullptr, false);
      // Noted whatever the answer will be, so a test can count the retries of a refused push.
      pushed[m[1]].push_back(body.value("status", ""));
      pushed_bodies[m[1]] = body;
      const auto own = status_push_answer_for.find(m[1]);
      const int answer = own != status_push_answer_for.end() ? own->second : status_push_answer;
      // Only an accepted push changes the word that a later GET of the order returns; after a
      // refusal the service still holds the old one.
      if (answer == 200) held_status[m[1]] = body.value("status", "");
      return {answer, "{}"};
    }
    if (r.method == "GET" && std::regex_match(path, m, one)) {
      // An order without a held word answers with an empty status, not with 404.
      return {200, json{{"status", held_status[m[1]]}}.dump()};
    }
    return {404, "{}"};
  }

  std::mutex mutex_;
  LoopbackHttp http_;  // last: its thread stops before the fields it reads go
};

// This terminal's data server, in memory: health, the identity proof, the superuser sign-in
// and the record operations with filters of the form (field='text').
class StandInDataServer {
 public:
  // Handed out by the sign-in and then expected as the whole Authorization value, with no scheme
  // word in front.
  static constexpr const char* kToken = "superuser-token";

  // key_hex: the contents of pb_data/.quenzo_identity_key that the host checks the proof with.
  StandInDataServer(std::string key_hex, std::string identity, std::string password)
      : key_hex_(std::move(key_hex)),
        identity_(std::move(identity)),
        password_(std::move(password)),
        http_([this](const httplib::Request& r) { return answer(r); }) {}

  int port() const { return http_.port(); }
  std::vector<SeenRequest> seen() const { return http_.seen(); }

  // The mutex is not recursive: a change must edit collections directly, because put() and rows()
  // would lock it again and hang.
  void set(const std::function<void(StandInDataServer&)>& change) {
    std::lock_guard lock(mutex_);
    change(*this);
  }
  // Returns a copy; a collection that was never written reads as empty.
  std::vector<json> rows(const std::string& collection) {
    std::lock_guard lock(mutex_);
    return collections[collection];
  }
  // Adds a record as a page would (id given or made), stamping `updated`.
  json put(const std::string& collection, json record) {
    std::lock_guard lock(mutex_);
    const bool fresh = !record.contains("id");
    // The counter is shared with the POST route, so made ids do not collide with each other: the
    // first is "r00001", the next "r00002".
    if (fresh) record["id"] = fmt::format("r{:05}", ++next_id_);
    record["updated"] = stamp();
    auto& list = collections[collection];
    for (auto& existing : list) {
      // A made id needs no search for an existing row and goes straight to the append.
      if (fresh) break;
      if (existing["id"] == record["id"]) {
        // Replaces the whole row, so fields left out of the new record are gone; PATCH merges
        // instead.
        existing = record;
        return record;
      }
    }
    list.push_back(record);
    return record;
  }

  // Affects only the health route; the other routes go on answering when it is false.
  bool healthy = true;
  std::set<std::string> failing_lists;  // collections whose list answers 500
  std::map<std::string, std::vector<json>> collections;

 private:
  // After the fixed clocks the tests give the poller, so every write counts as a change.
  std::string stamp() { return fmt::format("2030-01-01 00:00:00.{:06}Z", ++clock_); }

  using Match = std::function<bool(const json&)>;

  // Undoes the filter's escaping: a backslash is dropped and the character after it kept, so
  // "a\'b" becomes "a'b".
  static std::string unquote(const std::string& raw) {
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value.push_back(raw[i]);
    }
    return value;
  }

  // (field='text'), or the status push's changed orders:
  // (cloud_order_id!='') or (cloud_order_id!='' && (updated>'U' || (updated='U' && id>'I'))).
  static std::optional<Match> parse_filter(const std::string& f) {
    // The quoted value may hold backslash pairs, so an escaped quote does not end it early.
    static const std::regex equal(R"(^\((\w+)='((?:[^'\\]|\\.)*)'\)$)");
    static const std::regex online(R"(^\(cloud_order_id!=''\)$)");
    static const std::regex changed(
        R"(^\(cloud_order_id!='' && \(updated>'([^']*)' \|\| \(updated='([^']*)' && id>'([^']*)'\)\)\)$)");
    // A missing or non-string field reads as "", so a row without cloud_order_id counts as not
    // being an online order.
    const auto text = [](const json& row, const char* key) {
      const auto it = row.find(key);
      return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    std::smatch m;
    if (std::regex_match(f, m, equal)) {
      const std::string field = m[1];
      // Copied out of the match, which only points into the filter text; the returned function
      // outlives both.
      const std::string value = unquote(m[2]);
      return Match([field, value](const json& row) {
        const auto it = row.find(field);
        return it != row.end() && it->is_string() && *it == value;
      });
    }
    if (std::regex_match(f, online)) {
      return Match([text](const json& row) { return !text(row, "cloud_order_id").empty(); });
    }
    // The filter names its time twice, and both must be the same for it to describe one position
    // in the list.
    if (std::regex_match(f, m, changed) && m[1] == m[2]) {
      const std::string at = m[1];
      const std::string id = m[3];
      // Rows strictly after the position (time, id). With id 'r00002', a row of the same time
      // passes as r00003 but not as r00002, and a later time passes with any id. Comparing as text
      // works because the stamps have a fixed width.
      return Match([text, at, id](const json& row) {
        const std::string updated = text(row, "updated");
        return !text(row, "cloud_order_id").empty() &&
               (updated > at || (updated == at && text(row, "id") > id));
      });
    }
    // An unknown form is turned into a 400 by the list route, so a mistyped filter shows up in the
    // test instead of matching nothing.
    return std::nullopt;
  }

  // Health, identity proof and sign-in are answered before the token check, since a client has no
  // token yet at that point; every other path needs it.
  LoopbackHttp::Answer answer(const httplib::Request& r) {
    std::lock_guard lock(mutex_);
    if (r.path == "/api/health") return {healthy ? 200 : 503, "{}"};
    if (r.path == "/api/quenzo/identify") {
      // The proof is the hex HMAC-SHA256 of the challenge, keyed with the bytes that key_hex_
      // spells: 64 hex digits make a 32-byte key, and the proof is again 64 digits.
      const auto challenge = json::parse(r.body).value("challenge", "");
      std::string key;
      for (std::size_t i = 0; i + 1 < key_hex_.size(); i += 2)
        key.push_back(static_cast<char>(std::stoi(key_hex_.substr(i, 2), nullptr, 16)));
      unsigned char mac[64];
      unsigned int len = 0;
      HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), mac, &len);
      std::string hex;
      for (unsigned i = 0; i < len; ++i) hex += fmt::format("{:02x}", mac[i]);
      return {200, json{{"proof", hex}}.dump()};
    }
    if (r.path == "/api/collections/_superusers/auth-with-password") {
      const auto body = json::parse(r.body);
      if (body.value("identity", "") != identity_ || body.value("password", "") != password_)
        return {400, R"({"message":"Failed to authenticate."})"};
      return {200, json{{"token", kToken}}.dump()};
    }
    if (r.get_header_value("Authorization") != kToken) return {403, "{}"};
    static const std::regex records("^/api/collections/([^/]+)/records(?:/([^/]+))?$");
    std::smatch m;
    const std::string path = r.path;
    if (!std::regex_match(path, m, records)) return {404, "{}"};
    const std::string collection = m[1];
    // Empty when the path ends at "/records", which is how list and create are told from the calls
    // on one record.
    const std::string id = m[2];
    auto& list = collections[collection];
    if (r.method == "GET" && id.empty()) {
      if (failing_lists.count(collection)) return {500, R"({"message":"down"})"};
      const auto filter = parse_filter(r.get_param_value("filter"));
      if (!filter) return {400, R"({"message":"bad filter"})"};
      std::vector<json> matching;
      for (const auto& row : list) {
        if ((*filter)(row)) matching.push_back(row);
      }
      // Same order as the changed-orders filter uses, so a client can take the last row as its
      // next position without skipping any. Another sort value orders by id, and none keeps the
      // order of insertion.
      if (r.get_param_value("sort") == "updated,id") {
        std::sort(matching.begin(), matching.end(), [](const json& a, const json& b) {
          return std::make_pair(a["updated"], a["id"]) < std::make_pair(b["updated"], b["id"]);
        });
      } else if (r.has_param("sort")) {
        std::sort(matching.begin(), matching.end(),
                  [](const json& a, const json& b) { return a["id"] < b["id"]; });
      }
      // A list request has to carry perPage, as stoi throws on an empty text; page defaults to 1.
      const int per_page = std::stoi(r.get_param_value("perPage"));
      const int page = r.has_param("page") ? std::stoi(r.get_param_value("page")) : 1;
      json items = json::array();
      // Pages count from 1: with 5 rows and perPage 2, page 2 holds rows 2 and 3, counted from 0.
      for (int i = (page - 1) * per_page;
           i < static_cast<int>(matching.size()) && i < page * per_page; ++i)
        items.push_back(matching[i]);
      // Rounds up: 5 rows at 2 per page are (5 + 2 - 1) / 2 = 3 pages, and no rows are 0 pages.
      const int total_pages = (static_cast<int>(matching.size()) + per_page - 1) / per_page;
      return {200, json{{"items", items}, {"page", page}, {"totalPages", total_pages}}.dump()};
    }
    if (r.method == "POST" && id.empty()) {
      json record = json::parse(r.body);
      for (const auto& row : list) {
        // Plays a unique index on cloud_id within the collection. A row without the field counts
        // as "", so a new record with an empty cloud_id clashes with it; a record without the
        // field is not checked.
        if (record.contains("cloud_id") && row.value("cloud_id", "") == record["cloud_id"])
          return {400, R"({"data":{"cloud_id":{"code":"validation_not_unique"}}})"};
      }
      // Overwrites an id sent in the body; only put() lets the caller choose one.
      record["id"] = fmt::format("r{:05}", ++next_id_);
      record["updated"] = stamp();
      list.push_back(record);
      return {200, record.dump()};
    }
    for (auto& row : list) {
      if (row["id"] != id) continue;
      if (r.method == "GET") return {200, row.dump()};
      if (r.method == "PATCH") {
        // Merges the sent fields into the row. The stamp comes afterwards, so an "updated" in the
        // body does not last.
        row.update(json::parse(r.body));
        row["updated"] = stamp();
        return {200, row.dump()};
      }
    }
    return {404, R"({"message":"The requested resource wasn't found."})"};
  }

  std::string key_hex_;
  std::string identity_;
  std::string password_;
  int next_id_ = 0;
  int clock_ = 0;
  std::mutex mutex_;
  LoopbackHttp http_;
};

// Both stand-ins wired up: a pb_data folder with its identity key, the data server's port moved
// to the stand-in, and a link configured for the fake service.
class CloudBench {
 public:
  static constexpr const char* kKeyHex =
      "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

  CloudBench() : data_server(kKeyHex, "pos@quenzo.host", "pw-0123456789") {
    static int counter = 0;
    // The process id separates test processes and the counter separates benches within one.
    dir = std::filesystem::temp_directory_path() /
          fmt::format("qz-cloud-bench-{}-{}", ::getpid(), ++counter);
    std::filesystem::create_directories(dir / "pb_data");
    std::ofstream(dir / "pb_data" / ".quenzo_identity_key") << kKeyHex;
    set_data_server_port_for_tests(static_cast<std::uint16_t>(data_server.port()));
    config = {service.base_url(), "K-secret", true};
  }
  ~CloudBench() {
    set_data_server_port_for_tests(8090);
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  DataServerAccess access() const {
    return {{"pos@quenzo.host", "pw-0123456789"}, dir / "pb_data"};
  }

  std::filesystem::path dir;
  FakeCloudService service;
  StandInDataServer data_server;
  CloudConfig config;
};

}  // namespace quenzo::testing
