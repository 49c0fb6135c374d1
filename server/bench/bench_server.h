// The data server of a loopback benchmark: a store in a temporary folder with every migration,
// and the real routes and hooks over it on 127.0.0.1.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/core/ids.h"
#include "server/db/store.h"
#include "server/ext/extensions.h"
#include "server/http/server.h"
#include "server/records/migrations.h"

namespace qz::bench {

// One run's folder, removed at the end. The seeded administrator's file goes there, never to
// ~/.config.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("qz-" + name + "-bench-" + random_hex(6))) {
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// Every schema file of `migrations` and the domains' steps, as the server applies them at start.
inline void migrate(db::Store& store, const std::filesystem::path& migrations) {
  add_migration_steps();
  records::apply_migrations(store, migrations);
}

// The server's routes and hooks over `store`, served on a loopback port from construction until
// `stop` (or destruction).
class LoopbackServer {
 public:
  explicit LoopbackServer(db::Store& store, http::Limits limits = {}) {
    api::add_all_routes(router_, store);
    routes_.emplace(router_, store);
    add_extensions(*routes_, store.hooks());
    server_.emplace(router_, limits);
    port_ = server_->listen("127.0.0.1", 0);
    serving_ = std::thread([this] { server_->run(); });
  }
  ~LoopbackServer() { stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  unsigned short port() const { return port_; }

  void stop() {
    if (!serving_.joinable()) return;
    server_->stop();
    serving_.join();
  }

 private:
  http::Router router_;
  std::optional<api::Routes> routes_;
  std::optional<http::Server> server_;
  unsigned short port_ = 0;
  std::thread serving_;
};

}  // namespace qz::bench
