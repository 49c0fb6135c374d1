// What an order owes belongs to the payment routes. A member's own write of an order (not a
// payment route's, not a superuser's) leaves the payment figures as the server derives them, and
// a page's write of an existing order names the `updated` it read, so that a stale copy never
// undoes another terminal's payment or kitchen state.
#pragma once

#include "server/db/hooks.h"

namespace qz::orders {

// 409 `order_changed` when the body's `if_updated` is not the stored `updated`; nothing to check
// when it is left out (routes and atomic modifiers send none).
void refuse_stale_write(const db::HookContext& hc);

// 403 `forbidden` when a member's create or update sets `amount_paid`, `payment_status`,
// `payment_method`, `is_term_payment`, `due_date`, `tip` once anything is paid, or the customer
// of an order whose rest sits on that customer's account, to anything but the server's value.
// The balance is the server's: total + tip - paid, derived again when the total or the tip moves.
void keep_payment_figures(db::HookContext& hc);

}  // namespace qz::orders
