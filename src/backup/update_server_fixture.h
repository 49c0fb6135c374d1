// The update tests' loopback stand-in for the release server.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "src/backup/test_support.h"
#include "src/backup/update_feed.h"
#include "src/core/http_clients.h"
#include "src/testing/base64.h"

namespace quenzo::backup {

// A loopback stand-in for the release server, with packages signed by keys that Debian's
// minisign makes for the test.
class UpdateServer : public ::testing::Test {
 protected:
  // The order matters: keys first, then the handlers, then the port, and the listening thread
  // last, so that routes and port_ are settled before requests are served. A skip returns before
  // the thread starts, which TearDown has to cope with.
  void SetUp() override {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "no minisign";
    for (const char* name : {"test", "other"}) {
      // -W creates the key without a password, so minisign does not stop to ask for one.
      run("minisign -G -W -p " + key(name, "pub") + " -s " + key(name, "key") + " >/dev/null");
    }
    server_.Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      // The handler runs on a server thread while offer may replace feed_ from the test thread.
      std::lock_guard lock(mutex_);
      if (feed_.empty()) {
        res.status = 204;
        return;
      }
      res.set_content(feed_, "application/json");
    });
    server_.Get("/package.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
      ++downloads_;
      res.set_content(package_, "application/gzip");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void TearDown() override {
    server_.stop();
    // After a skipped SetUp there is no thread, and joining one that was never started would
    // throw.
    if (thread_.joinable()) thread_.join();
  }

  std::string key(const std::string& name, const std::string& ext) const {
    return (dir_.path() / (name + "." + ext)).string();
  }
  void run(const std::string& command) const {
    // A failed assertion leaves only this helper: the test is marked as failed, but the caller
    // carries on.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string pubkey(const std::string& name) const {
    return quenzo::testing::base64(testing::read_text(key(name, "pub")));
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Offers `version` with the package signed by `signer`, in the feed's `platforms` form.
  void offer(const std::string& version, const std::string& signer) {
    const std::filesystem::path file = dir_.path() / "package.tar.gz";
    testing::write_text(file, package_);
    run("minisign -S -s " + key(signer, "key") + " -m " + file.string() + " -x " + file.string() +
        ".minisig -t 'quenzo " + version + "' >/dev/null");
    // Encoding the whole signature file turns its several lines into one that fits in a JSON
    // string.
    const std::string sig = quenzo::testing::base64(testing::read_text(file.string() + ".minisig"));
    // Signing is finished by now, so the lock covers only the replacement of the feed.
    std::lock_guard lock(mutex_);
    feed_ = R"({"version":")" + version + R"(","notes":"n","platforms":{"linux-x86_64":{"url":")" +
            url("/package.tar.gz") + R"(","signature":")" + sig + R"("}}})";
  }

  HttpClient client() {
    auto built = build_http_client();
    return std::move(std::get<HttpClient>(built));
  }

  testing::TempDir dir_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::string feed_;
  // Large enough to reach the client in several chunks, which the progress test relies on.
  std::string package_ = std::string(200 * 1024, 'q');
  std::atomic<int> downloads_{0};
};

}  // namespace quenzo::backup
