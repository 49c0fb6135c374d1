/*
 * Connects the domains to the server by having each add its routes and hooks to the tables passed
 * in. The steps of a new fiscal exercise go into a registry that the whole process shares, so they
 * are added on the first call only, while routes and hooks are added on every call. Migration
 * steps and scheduled jobs have entry points of their own. A new domain has to be named here for
 * its parts to take effect.
 */
#include "server/ext/extensions.h"

#include <mutex>

#include "server/access/access_routes.h"
#include "server/backup/backup_prepare.h"
#include "server/cash/cash.h"
#include "server/cash_drawer/drawer_open.h"
#include "server/cash_drawer/set_pin.h"
#include "server/catalogue/delete_guard.h"
#include "server/catalogue/exercise_carry.h"
#include "server/catalogue/reorder.h"
#include "server/clear_db/clear_db.h"
#include "server/customers/customers.h"
#include "server/deliveries/deliveries.h"
#include "server/erp/erp.h"
#include "server/exercise/exercise_routes.h"
#include "server/expenses/expenses.h"
#include "server/kiosk/kiosk.h"
#include "server/kitchen/kitchen.h"
#include "server/loyalty/loyalty.h"
#include "server/orders/desk_routes.h"
#include "server/orders/order_audit.h"
#include "server/orders/orders.h"
#include "server/orders/till_rights.h"
#include "server/pos/checkout.h"
#include "server/printing/printing_hooks.h"
#include "server/promotions/claim_usage.h"
#include "server/reports/reports.h"
#include "server/reservations/reservations.h"
#include "server/settings/business_lists.h"
#include "server/settings/cloud_link_grant.h"
#include "server/settings/kiosk_keys.h"
#include "server/settings/settings_rules.h"
#include "server/stock/stock.h"
#include "server/tables/tables.h"
#include "server/waiters/waiters.h"

namespace qz {

// Fills only the two tables it is given, so each server started in the process needs its own call.
void add_extensions(api::Routes& routes, db::Hooks& hooks) {
  // One line per domain; each domain keeps its routes and hooks in its own folder.
  access::add_routes(routes);
  access::add_hooks(hooks);
  cash_drawer::add_set_pin_route(routes);
  promotions::add_routes(routes);
  promotions::add_hooks(hooks);
  backup::add_routes(routes);
  settings::add_hooks(hooks);
  settings::add_cloud_link_routes(routes);
  settings::add_kiosk_key_routes(routes);
  catalogue::add_hooks(hooks);
  catalogue::add_routes(routes);
  exercise::add_routes(routes);
  clear_db::add_routes(routes);
  cash::add_hooks(hooks);
  cash::add_routes(routes);
  customers::add_hooks(hooks);
  customers::add_routes(routes);
  customers::add_payment_routes(routes);
  orders::add_routes(routes);
  kiosk::add_hooks(hooks);
  kiosk::add_routes(routes);
  orders::add_hooks(hooks);
  orders::add_till_rights_hooks(hooks);
  orders::add_cash_routes(routes);
  orders::add_cash_hooks(hooks);
  orders::add_desk_routes(routes);
  orders::add_audit_hooks(hooks);
  loyalty::add_routes(routes);
  loyalty::add_hooks(hooks);
  kitchen::add_hooks(hooks);
  // After the kitchen's: a paid order it has finished is completed there.
  orders::add_pager_hooks(hooks);
  // These hooks write cash_transactions records in turn, so saving an expense also touches the
  // cash ledger.
  expenses::add_hooks(hooks);
  expenses::add_routes(routes);
  cash_drawer::add_open_routes(routes);
  erp::add_hooks(hooks);
  erp::add_catalog_routes(routes);
  erp::add_checkout_routes(routes);
  pos::add_routes(routes);
  reports::add_routes(routes);
  reports::add_hooks(hooks);
  printing::add_hooks(hooks);
  settings::add_business_list_hooks(hooks);
  stock::add_hooks(hooks);
  stock::add_routes(routes);
  tables::add_routes(routes);
  waiters::add_routes(routes);
  waiters::add_hooks(hooks);
  deliveries::add_routes(routes);
  reservations::add_hooks(hooks);

  // The rollover's registry is the process's; tests start several servers in one process.
  static std::once_flag exercise_steps;
  // The registry outlives a single server, so without the flag every further server would hand it
  // the same steps again. call_once also makes a second thread wait until the first has finished
  // adding them.
  std::call_once(exercise_steps, [] {
    exercise::Registry& registry = exercise::registry();
    // Each domain names its own collections and steps here; the rollover takes its blockers,
    // settlements, resets, carried collections and balances from a registry of this type.
    orders::add_exercise_steps(registry);
    cash::add_exercise_steps(registry);
    customers::add_exercise_steps(registry);
    loyalty::add_exercise_steps(registry);
    promotions::add_exercise_steps(registry);
    kitchen::add_exercise_steps(registry);
    catalogue::add_exercise_steps(registry);
    expenses::add_exercise_steps(registry);
    reports::add_exercise_steps(registry);
    erp::add_exercise_steps(registry);
    stock::add_exercise_steps(registry);
    tables::add_exercise_steps(registry);
    waiters::add_exercise_steps(registry);
    // Comes last because it is also given the exercise registry, which by now holds the steps of
    // all the domains above.
    clear_db::add_categories(clear_db::registry(), registry);
  });
}

// Takes no table to fill, unlike the other two functions: each domain called here registers its
// steps by itself.
void add_migration_steps() {
  access::add_migration_steps();
  erp::add_migration_steps();
}

// Loyalty is the one domain that adds jobs here; another domain with scheduled work would be
// called beside it.
void add_jobs(jobs::Scheduler& jobs) { loyalty::add_jobs(jobs); }

}  // namespace qz
