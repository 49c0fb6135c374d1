// The order desk's money routes: refund, payment edit, balance settlement and the held-order
// recovery. Each checks the caller's rights and PIN on the reader, then books everything in one
// write job of its own, so a refusal found inside it leaves nothing behind:
//   POST /api/refund/order                  {orderId, registerId, reason, pin, confirmNegative}
//   POST /api/orders/edit-payment           {orderId, payments, tip, isTerm, dueDate,
//                                            expectedAmountPaid, pin, runToken?}
//   POST /api/orders/settle-balance         {orderId, registerId}
//   POST /api/orders/recover-held/summary   {}
//   POST /api/orders/recover-held/start     {action, registerId, ..., pin} -> {auditId, runToken}
//   POST /api/orders/recover-held/finish    {..., startAuditId, runToken, aborted}
// and the desk's counters in one pass over the orders, under the caller's list rule:
//   POST /api/orders/counts                 {filter, counts: {name: condition}} -> {name: n}
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/api/route_answers.h"
#include "server/api/routes.h"
#include "server/records/records.h"
#include "server/schema/collection.h"

namespace qz::orders {

void add_desk_routes(api::Routes& routes);

void add_refund_route(api::Routes& routes);
void add_edit_payment_routes(api::Routes& routes);
void add_recovery_routes(api::Routes& routes);
void add_count_route(api::Routes& routes);

// Runs `fn` as a write job of its own; an answer of 400 or above (or a thrown ApiError) rolls its
// changes back and is answered as it stands.
http::Response write_or_refuse(const db::Store& store,
                               const std::function<http::Response(db::WriteContext&)>& fn);

// The caller's security PIN: nothing when right; else 403 `not_set_code` (the route's word for a
// member without a PIN), 403 invalid_pin, or 429 pin_locked with retryAfterSeconds.
std::optional<http::Response> refuse_pin(api::RouteContext& rc, const std::string& pin,
                                         const char* not_set_code);

// Whether `token` is a recovery run that `user_id` started and has not finished.
bool open_recovery_run(db::Connection& conn, const std::string& user_id, const std::string& token);

// SHA-256 of the text, in hexadecimal.
std::string sha256_hex(const std::string& text);

// A stored money field in cents (0 when absent or not a number).
int64_t cents_of(const nlohmann::json& record, const char* key);

using records::collection;

// The signed-in member's name for cash rows and edit marks.
std::string caller_name(const api::RouteContext& rc, const char* fallback);

}  // namespace qz::orders
