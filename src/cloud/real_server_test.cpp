// The cloud link end to end: the poller's cycles between the fake online-ordering service and the
// real data server built beside the host.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "src/cloud/config.h"
#include "src/cloud/poller.h"
#include "src/cloud/test_services.h"
#include "src/data_server/superuser_login.h"
#include "src/testing/log_capture.h"
#include "src/testing/loopback_stub.h"

namespace quenzo {
namespace {

using nlohmann::json;

constexpr const char* kApiKey = "K-real-9f3a7c1e55";

// The till's orders arrive with their own collection later; the link reads only these fields.
constexpr const char* kOrdersSchema = R"({"collections": [{
  "id": "pbc_test_orders", "name": "orders", "type": "base",
  "listRule": null, "viewRule": null, "createRule": null, "updateRule": null, "deleteRule": null,
  "fields": [
    {"name": "status", "type": "text"}, {"name": "order_type", "type": "text"},
    {"name": "livreur_id", "type": "text"}, {"name": "livreur_name", "type": "text"},
    {"name": "livreur_phone", "type": "text"}, {"name": "cloud_order_id", "type": "text"},
    {"name": "updated", "type": "autodate", "onCreate": true, "onUpdate": true}]}]})";

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string text_of(const json& row, const char* key) { return row.value(key, std::string()); }

// A data server of its own on a free loopback port, stopped and forgotten however the test ends.
struct RealServer {
  ChildProcess child;
  LaunchContext context;
  std::filesystem::path dir;

  RealServer() {
    dir = std::filesystem::temp_directory_path() / ("qz-cloud-real-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // The shipped schema files plus the orders collection the status push reads.
    const auto migrations = dir / "resources" / "pb_migrations";
    std::filesystem::create_directories(migrations);
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(QZ_TEST_PROGRAM_DIR) / "pb_migrations")) {
      if (entry.path().extension() == ".json")
        std::filesystem::copy_file(entry.path(), migrations / entry.path().filename());
    }
    std::ofstream(migrations / "9000_test_orders.json") << kOrdersSchema;
    {
      testing::LoopbackListener probe;
      set_data_server_port_for_tests(probe.port());
    }
    context.child = &child;
    context.program_dir = QZ_TEST_PROGRAM_DIR;
    context.resource_dir = dir / "resources";
    context.data_root = dir / "root";
    context.credentials = {"pos@quenzo.host", "Xy7pQ2mK9z"};
  }
  ~RealServer() {
    stop_pocketbase(child);
    set_data_server_port_for_tests(8090);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  DataServerAccess access() const { return {context.credentials, context.data_root / "pb_data"}; }
};

TEST(CloudLinkRealServer, MirrorsWithinTwoCyclesPushesStatusAndNeverStoresTheKeyInClear) {
  if (!std::filesystem::exists(std::filesystem::path(QZ_TEST_PROGRAM_DIR) / "pocketbase")) {
    GTEST_SKIP() << "the data server is not built in " << QZ_TEST_PROGRAM_DIR;
  }
  testing::LogCapture log;
  testing::FakeCloudService service;
  RealServer server;
  launch(server.context);
  auto client = std::get<HttpClient>(build_http_client_with_timeout(5));
  ASSERT_TRUE(wait_pocketbase_health(client, 30));
  auto signed_in =
      superuser_login(client, server.context.credentials, server.context.data_root / "pb_data");
  ASSERT_EQ(signed_in.index(), 0u) << std::get<1>(signed_in);
  const std::string token = std::get<0>(signed_in);

  // Enabled on the server terminal before the poller starts.
  const CloudFiles files{server.context.data_root, server.dir / "user-config" / "cloud_key"};
  ServerMode mode;
  mode.value = true;
  ASSERT_EQ(set_cloud_config(&mode, files, service.base_url(), kApiKey, true), std::nullopt);

  // The service lists the same two orders every cycle until they are acknowledged; one id holds
  // a quote and a backslash, which must survive the data server's filters.
  const std::string odd_id = "o'k\\2";
  service.set([&](testing::FakeCloudService& s) {
    s.pending_orders =
        json::array({{{"id", 1001}, {"order_number", "W-1"}, {"order_type", "delivery"}},
                     {{"id", odd_id}, {"order_number", "W-2"}}});
    s.pending_reservations = json::array({{{"id", 77}, {"party", 4}}});
  });

  // Between the two cycles staff take both orders at the till.
  std::optional<std::string> staff_error;
  const auto take_orders = [&]() -> std::optional<std::string> {
    auto staged = pb_list_all_records(client, token, "cloud_orders", "status='pending'");
    if (auto* e = std::get_if<std::string>(&staged)) return *e;
    const auto rows = std::get<Records>(staged);
    if (rows.size() != 2) return "staged " + std::to_string(rows.size()) + " orders after cycle 0";
    for (const auto& row : rows) {
      const bool delivery = text_of(row, "cloud_id") == "1001";
      json order = delivery ? json{{"status", "ready"},
                                   {"order_type", "delivery"},
                                   {"livreur_id", "d1"},
                                   {"livreur_name", "Sam"},
                                   {"livreur_phone", "+33 600"}}
                            : json{{"status", "preparing"}, {"order_type", "dine_in"}};
      order["cloud_order_id"] = text_of(row, "cloud_id");
      if (auto e = pb_create_record(client, token, "orders", order)) return *e;
      auto made = pb_list_records(client, token, "orders",
                                  "status=" + filter_text_literal(text_of(order, "status")));
      if (auto* e = std::get_if<std::string>(&made)) return *e;
      const auto& found = std::get<Records>(made);
      if (found.size() != 1) return std::string("POS order not found");
      if (auto e = pb_patch_record(client, token, "cloud_orders", text_of(row, "id"),
                                   {{"status", "mirrored"}, {"pos_order_id", found[0]["id"]}}))
        return *e;
    }
    return std::nullopt;
  };

  CloudRuntime runtime;
  std::vector<json> events;
  int sleeps = 0;
  CloudPollerHooks hooks;
  hooks.read_config = [&] { return read_cloud_config(files); };
  hooks.is_server = [] { return true; };
  hooks.data_server = [&] { return server.access(); };
  hooks.emit_status = [&](const json& status) { events.push_back(status); };
  hooks.now = [] {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1772701503));
  };
  hooks.sleep = [&](std::chrono::milliseconds, std::stop_token) {
    if (++sleeps == 2) staff_error = take_orders();
    return sleeps <= 2;  // the first delay, then cycles 0 and 1
  };
  run_cloud_poller(runtime, hooks, {});
  ASSERT_EQ(staff_error, std::nullopt);

  // Staged once each although the service listed them twice, with the time as the link writes it.
  auto orders = pb_list_all_records(client, token, "cloud_orders", "id!=''");
  ASSERT_EQ(orders.index(), 0u) << std::get<1>(orders);
  ASSERT_EQ(std::get<Records>(orders).size(), 2u);
  std::map<std::string, json> by_cloud_id;
  for (const auto& row : std::get<Records>(orders)) by_cloud_id[text_of(row, "cloud_id")] = row;
  ASSERT_EQ(by_cloud_id.count("1001"), 1u);
  ASSERT_EQ(by_cloud_id.count(odd_id), 1u);
  EXPECT_EQ(text_of(by_cloud_id["1001"], "cloud_order_number"), "W-1");
  EXPECT_TRUE(text_of(by_cloud_id["1001"], "received_at").starts_with("2026-03-05 09:05:03"));
  EXPECT_EQ(text_of(by_cloud_id["1001"], "last_pushed_status"), "out_for_delivery");
  EXPECT_EQ(text_of(by_cloud_id[odd_id], "last_pushed_status"), "preparing");

  auto reservations = pb_list_all_records(client, token, "cloud_reservations", "id!=''");
  ASSERT_EQ(reservations.index(), 0u) << std::get<1>(reservations);
  ASSERT_EQ(std::get<Records>(reservations).size(), 1u);
  const json reservation = std::get<Records>(reservations)[0];
  EXPECT_EQ(text_of(reservation, "cloud_id"), "77");
  EXPECT_EQ(text_of(reservation, "status"), "pending");
  EXPECT_EQ(reservation["payload"], json::parse(R"({"id": 77, "party": 4})"));

  // The statuses went back to the service, and each taken order was acknowledged.
  service.set([&](testing::FakeCloudService& s) {
    EXPECT_EQ(s.pushed["1001"], std::vector<std::string>{"out_for_delivery"});
    EXPECT_EQ(s.pushed_bodies["1001"].value("delivery_man_name", ""), "Sam");
    EXPECT_EQ(s.pushed_bodies["1001"].value("delivery_man_phone", ""), "+33 600");
    EXPECT_EQ(s.pushed[odd_id], std::vector<std::string>{"preparing"});
    EXPECT_EQ(s.acks["1001"], 1);
    EXPECT_EQ(s.acks[odd_id], 1);
  });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0]["connected"].get<bool>());

  // Every request to the service carried the key; none of the files or log lines holds it.
  for (const auto& request : service.seen()) {
    EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + kApiKey) << request.target;
  }
  stop_pocketbase(server.child);  // the database's last pages are on disk now
  for (const auto& folder : {server.context.data_root, files.key_file.parent_path()}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      EXPECT_EQ(file_bytes(entry.path()).find(kApiKey), std::string::npos) << entry.path();
    }
  }
  // The search covered the sealed settings and the data server's database.
  EXPECT_TRUE(std::filesystem::exists(server.context.data_root / kCloudConfigName));
  EXPECT_TRUE(std::filesystem::exists(server.context.data_root / "pb_data" / "data.db"));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(kApiKey), std::string::npos) << line;
}

}  // namespace
}  // namespace quenzo
