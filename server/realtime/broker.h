// Realtime subscriptions over Server-Sent Events, in the protocol the SDK's `subscribe` speaks:
// GET /api/realtime opens the stream (PB_CONNECT carries the client id), POST /api/realtime sets
// the client's topics. Record changes are delivered after their commit, in commit order, to the
// subscriptions whose list/view rule lets the bound auth see the record.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/db/store.h"
#include "server/http/router.h"

namespace qz::realtime {

struct Subscription;

struct Limits {
  std::size_t max_subscriptions = 1000;  // per client
  std::size_t max_topic = 2500;          // characters, options included
  std::size_t max_queue = 1024;          // frames a client may fall behind before it is dropped
};

class Broker {
 public:
  explicit Broker(db::Store& store, Limits limits = {});
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;

  void add_routes(http::Router& r);
  std::size_t client_count() const;

  struct Client;

 private:
  using Delivery = std::vector<std::pair<std::shared_ptr<Client>, std::string>>;
  // Frames for every subscription that may see `change`, judged on `conn`.
  Delivery collect(db::Connection& conn, const db::RecordChange& change);
  // The bound auth record as stored now (so rights changes apply at once), or null once its
  // tokens are revoked.
  static nlohmann::json still_signed_in(db::Connection& conn, const schema::Schema& s,
                                        const nlohmann::json& bound);
  static std::optional<std::string> judge(db::Connection& conn, const schema::Schema& s,
                                          const schema::Collection& c,
                                          const db::RecordChange& change,
                                          const nlohmann::json& auth, const Subscription& sub);
  void forget(const std::string& id);

  db::Store& store_;
  Limits limits_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Client>> clients_;
};

}  // namespace qz::realtime
