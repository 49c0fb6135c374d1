// Code that runs inside a record write's transaction: before hooks may change the values or
// refuse the write by throwing ApiError (status, message and `data` reach the client as thrown);
// after hooks may write other collections through the same WriteContext.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/db/writer.h"

namespace qz::db {

class Store;

enum class HookEvent {
  BeforeCreate,
  AfterCreate,
  BeforeUpdate,
  AfterUpdate,
  BeforeDelete,
  AfterDelete
};

struct HookContext {
  WriteContext& ctx;
  const std::string& collection;
  // Before create/update: the values about to be stored (changeable), file fields holding the
  // names they will hold once the uploads and removals are applied; a refusal stores no file.
  // After: the stored record. Delete: the record being deleted.
  nlohmann::json& record;
  const nlohmann::json& current;  // the stored record before an update; null otherwise
  const nlohmann::json& auth;     // the caller's auth record, or null
  // Create/update: the request body as sent (to tell a field left out from one sent blank).
  const nlohmann::json* body = nullptr;
  // The store being written, for the schema and for publishing the changes a hook writes itself.
  const Store* store = nullptr;
  bool superuser() const {
    return auth.is_object() && auth.value("collectionName", "") == "_superusers";
  }
};

class Hooks {
 public:
  using Fn = std::function<void(HookContext&)>;
  // Registered before the server listens; run in registration order.
  void on(const std::string& collection, HookEvent event, Fn fn) {
    hooks_[{collection, event}].push_back(std::move(fn));
  }
  void run(HookEvent event, HookContext& hc) const {
    auto it = hooks_.find({hc.collection, event});
    if (it == hooks_.end()) return;
    for (const auto& fn : it->second) fn(hc);
  }

 private:
  std::map<std::pair<std::string, HookEvent>, std::vector<Fn>> hooks_;
};

}  // namespace qz::db
