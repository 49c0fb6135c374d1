// The order's audit trail (`order_audit_logs`): one entry per create, delete and update that
// changes the lines or an audited field, written in the order write's own transaction with the
// signed-in caller as actor. Routes that change an order as the server write their own entry,
// with the richer details they know, inside a RouteAudit scope.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/api/routes.h"
#include "server/db/hooks.h"

namespace qz::orders {

// The order's fields an entry keeps in `before` and `snapshot`.
nlohmann::json audit_snapshot(const nlohmann::json& order);

// One entry of the trail; empty fields are stored empty.
struct AuditEntry {
  std::string order_id;
  std::string order_number;
  std::string action_type;
  std::string summary;
  double financial_delta = 0;
  nlohmann::json before = nullptr;
  nlohmann::json snapshot = nullptr;
  double customer_balance_change = 0;
  nlohmann::json payment_before = nullptr;
  nlohmann::json payment_after = nullptr;
  nlohmann::json register_changes = nullptr;
  nlohmann::json metadata = nullptr;
  std::string terminal;
};

// Writes the entry as the server and answers its id; the actor is the signed-in caller (`auth`),
// "System" for the server's own writes.
std::string write_audit(db::WriteContext& ctx, const db::Store& store, const nlohmann::json& auth,
                        AuditEntry entry);

// While alive, order writes on this thread leave the trail to the route that opened it.
class RouteAudit {
 public:
  RouteAudit();
  ~RouteAudit();
  RouteAudit(const RouteAudit&) = delete;
  RouteAudit& operator=(const RouteAudit&) = delete;
  static bool active();
};

// The terminal named by an `updatedBy` stamp ("name:clientId:origin"); empty without one.
std::string terminal_of(const std::string& updated_by);

// The hook's reading of an update: the action type, or empty when nothing audited changed.
std::string classify_update(const nlohmann::json& before, const nlohmann::json& after);

void add_audit_hooks(db::Hooks& hooks);

}  // namespace qz::orders
