/*
 * Drives the updater commands through TestHost against loopback servers. A feed server gives check
 * a canned answer, and the rid from that reply goes into the download call, as a page would send
 * it. The cases cover a feed with no update, a refused install, an unknown handle, and a complete
 * signed download that is judged by its events and its staged files.
 */
#include "src/bridge/updater_commands.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "src/bridge/test_host.h"
#include "src/testing/base64.h"
#include "src/testing/loopback_stub.h"

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;
using quenzo::testing::CannedHttpServer;
using quenzo::testing::http_response;

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using quenzo::testing::base64;

std::string loopback(std::uint16_t port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

// The port and the key are captured by value, so the source stays usable for as long as the
// handlers keep it. Version 2.0.1 is older than the 2.0.2 the feeds offer, and loopback http is
// allowed because the test addresses are not https.
UpdaterSource loopback_source(std::uint16_t feed_port, std::string pubkey) {
  return [feed_port, pubkey]() -> std::variant<backup::UpdaterSettings, std::string> {
    backup::UpdaterSettings s;
    s.endpoints = {loopback(feed_port, "/latest.json")};
    s.pubkey = pubkey;
    s.current_version = "2.0.1";
    s.allow_loopback_http = true;
    return s;
  };
}

// The feed answers 204 when there is no update, and check must turn that into a success with a
// null value.
TEST(UpdaterCommands, NoContentChecksAsNothing) {
  testing::TestHost t;
  CannedHttpServer feed(http_response(204, ""));
  register_updater_commands(t.host, loopback_source(feed.port(), ""));
  const Reply reply = t.call("plugin:updater|check");
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_TRUE(reply.value.is_null());
}

// Looking for an update needs no key: check succeeds and hands out a rid, and the refusal comes
// only with download_and_install.
TEST(UpdaterCommands, WithoutAKeyEveryInstallIsRefused) {
  testing::TestHost t;
  CannedHttpServer feed(http_response(
      200, R"({"version":"2.0.2","notes":"Faster tickets","url":"http://127.0.0.1:1/p",)"
           R"("signature":"s"})"));
  register_updater_commands(t.host, loopback_source(feed.port(), ""));
  const Reply checked = t.call("plugin:updater|check");
  ASSERT_TRUE(checked.ok) << checked.error;
  EXPECT_EQ(checked.value["version"], "2.0.2");
  EXPECT_EQ(checked.value["currentVersion"], "2.0.1");
  EXPECT_EQ(checked.value["body"], "Faster tickets");
  // The feed names no date, which has to arrive as null rather than as an empty string.
  EXPECT_TRUE(checked.value["date"].is_null());

  // The first handle is 1, so this builds {"rid":1}; the 99 used below was never handed out.
  const std::string rid = R"({"rid":)" + checked.value["rid"].dump() + "}";
  const Reply refused = t.call("plugin:updater|download_and_install", rid);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error,
            "update_failed: no update public key is configured, so no update can be installed");
  EXPECT_EQ(t.call("plugin:updater|download", R"({"rid":99})").error,
            "update_failed: no update with the handle 99; check for updates first");
}

TEST(UpdaterCommands, DownloadAndInstallSendsProgressAndStages) {
  if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "no minisign";
  testing::TestHost t;
  const fs::path keys = t.tree.make_dir("keys");
  const std::string package(150 * 1024, 'p');
  std::ofstream(keys / "package", std::ios::binary) << package;
  // Makes a throwaway key pair without a password (-W), so no prompt can block the run, then signs
  // the package. minisign writes the signature beside it as package.minisig.
  ASSERT_EQ(
      std::system(("minisign -G -W -p " + (keys / "k.pub").string() + " -s " +
                   (keys / "k.key").string() + " >/dev/null && minisign -S -s " +
                   (keys / "k.key").string() + " -m " + (keys / "package").string() + " >/dev/null")
                      .c_str()),
      0);
  // The Content-Length header is what lets the Started event carry a total.
  CannedHttpServer package_server("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                  std::to_string(package.size()) + "\r\n\r\n" + package);
  CannedHttpServer feed(
      http_response(200, R"({"version":"2.0.2","platforms":{"linux-x86_64":{"url":")" +
                             loopback(package_server.port(), "/package") + R"(","signature":")" +
                             base64(read_text(keys / "package.minisig")) + R"("}}})"));
  register_updater_commands(t.host,
                            loopback_source(feed.port(), base64(read_text(keys / "k.pub"))));

  std::vector<json> events;
  const auto page = t.host.events->add_page(
      [&events](const std::string&, const json& payload) { events.push_back(payload); });
  t.host.events->listen(page, "updater-download");

  const Reply checked = t.call("plugin:updater|check");
  ASSERT_TRUE(checked.ok) << checked.error;
  const Reply installed = t.call("plugin:updater|download_and_install",
                                 R"({"rid":)" + checked.value["rid"].dump() + "}");
  ASSERT_TRUE(installed.ok) << installed.error;

  // Started, at least one Progress, and Finished. An assertion rather than an expectation, because
  // front and back below need a vector that is not empty.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()["event"], "Started");
  EXPECT_EQ(events.front()["data"]["contentLength"], package.size());
  EXPECT_EQ(events.back()["event"], "Finished");
  std::uint64_t received = 0;
  // Covers the events between the first and the last, whose kinds are checked above.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    received += events[i]["data"]["chunkLength"].get<std::uint64_t>();
  }
  // The chunk sizes must add up to 150 * 1024 = 153600 bytes, however the transfer was split.
  EXPECT_EQ(received, package.size());
  EXPECT_EQ(read_text(t.data() / "update_staging" / "package"), package);
  EXPECT_TRUE(fs::exists(t.data() / "update_staging" / "pending.json"));
}

}  // namespace
}  // namespace quenzo::bridge
