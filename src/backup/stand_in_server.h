/*
 * Runs a real HTTP server on its own thread, so that client code under test goes through actual
 * requests. The constructor registers the routes, binds a free port and returns once the server is
 * listening; the destructor stops it and joins the thread. Public fields choose what some routes
 * answer, and the calls to the two recording routes are kept in a list behind a mutex. A test sets
 * the fields before the request that reads them, since they are not covered by that mutex.
 */
#pragma once
// Test support: a stand-in data server on loopback answering health, the identity proof, the
// superuser sign-in, the prepare route (which writes an archive into pb_data/backups as the real
// server does), the restore-grant consumption and the review switch.

#include <fmt/format.h>
#include <httplib.h>
#include <openssl/hmac.h>

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "src/backup/test_support.h"

namespace quenzo::backup::testing {

class StandInServer {
 public:
  explicit StandInServer(std::filesystem::path pb_data) : pb_data_(std::move(pb_data)) {
    // The key file holds 64 hex digits, which spell the same 32 bytes of 0xbb that the identify
    // route uses as its HMAC key. Change one and the other must follow, or the proof no longer
    // matches the file.
    write_text(pb_data_ / ".quenzo_identity_key", std::string(64, 'b'));
    server_.Get("/api/health", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"code":200})", "application/json");
    });
    server_.Post("/api/quenzo/identify", [](const httplib::Request& req, httplib::Response& res) {
      const auto challenge = nlohmann::json::parse(req.body)["challenge"].get<std::string>();
      const std::string key(32, '\xbb');
      unsigned char mac[EVP_MAX_MD_SIZE];
      unsigned int length = 0;
      HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), mac,
           &length);
      std::string hex;
      // Two lower-case digits per byte, so the 32-byte SHA-256 result becomes 64 characters.
      for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", mac[i]);
      res.set_content(nlohmann::json{{"proof", hex}}.dump(), "application/json");
    });
    server_.Post("/api/collections/_superusers/auth-with-password",
                 [](const httplib::Request&, httplib::Response& res) {
                   res.set_content(R"({"token":"tok-123"})", "application/json");
                 });
    server_.Post(
        "/api/admin/backup/prepare", [this](const httplib::Request& req, httplib::Response& res) {
          // Noted before the status check, so the header can be inspected even when the route is
          // set to fail.
          authorization = req.get_header_value("Authorization");
          if (prepare_status != 200) {
            res.status = prepare_status;
            return;
          }
          // Stored without compression, so archived_rows lies in the archive byte for byte. The
          // file name has to agree with backupFile in prepare_body.
          make_zip(pb_data_ / "backups" / "pb_1.zip", {{"data.db", archived_rows, ZIP_CM_STORE}});
          res.set_content(prepare_body, "application/json");
        });
    server_.Post("/api/admin/backup/restore-grant/consume",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   // A caller sending the bare sign-in token is recorded as "consume tok-123".
                   record("consume " + req.get_header_value("Authorization"));
                   res.status = grant_status;
                   res.set_content(grant_body, "application/json");
                 });
    server_.Post("/api/admin/review-mode",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   record("review-mode " + req.get_header_value("Authorization") + " " + req.body);
                   res.set_content(req.body, "application/json");
                 });
    // Binding happens before the thread starts, so port() is valid as soon as the constructor
    // returns.
    port_ = static_cast<std::uint16_t>(server_.bind_to_any_port("127.0.0.1"));
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~StandInServer() {
    // stop() makes listen_after_bind return; without it the join would wait forever.
    server_.stop();
    thread_.join();
  }
  std::uint16_t port() const { return port_; }
  // The consume and review-mode calls received, in order.
  std::vector<std::string> admin_calls() const {
    // Returns a copy, so the caller can go through it while handlers append further calls.
    std::lock_guard lock(mutex_);
    return calls_;
  }

  int prepare_status = 200;
  std::string prepare_body =
      R"({"backupFile":"pb_1.zip","createdAt":"2026-03-01T10:00:00Z","pbVersion":"0.22",)"
      R"("counts":{"orders":2},"total":12.5})";
  std::string archived_rows = "rows";  // the data.db the archive holds
  std::string authorization;
  int grant_status = 200;
  std::string grant_body = R"({"memberId":"m1"})";

 private:
  void record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  std::filesystem::path pb_data_;
  httplib::Server server_;
  std::uint16_t port_ = 0;
  std::thread thread_;
  // Mutable because the const admin_calls() has to lock it as well.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace quenzo::backup::testing
