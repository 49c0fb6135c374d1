// Stock: ingredients move only through movements, applied to `stock` and `cost` by SQL in the
// movement's own write; receipts, counts, corrections, supplier payments and recipes are written
// by the routes below, one transaction each.
//   POST /api/inventory/receive              {idempotencyKey, receipt, payment} -> {receiptId}
//   POST /api/inventory/adjust               {ingredientId, target, expectedStock, reason}
//   POST /api/inventory/counts/finalize      {date, note, items}               -> {count}
//   POST /api/inventory/receipts/edit        {id, items, supplierId, ...}      -> {receipt}
//   POST /api/inventory/receipts/cancel      {id}                              -> {receipt}
//   GET  /api/inventory/receipts/next-reference                                -> {nextReference}
//   POST /api/suppliers/payments/record      {supplierId, amount, ...}         -> {payment}
//   POST /api/suppliers/payments/void        {id}                   -> {payment, changed}
//   POST /api/recipes/replace                {productId, links}                -> {links}
// A stale stock answers 409 `stock_changed` with `stocks` (ingredient id -> stock held now).
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::stock {

void add_hooks(db::Hooks& hooks);
void add_routes(api::Routes& routes);

// What a new fiscal exercise resets, carries and reopens of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::stock
