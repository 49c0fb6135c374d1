// The till's checkout, whole or not at all, in one write transaction:
//   POST /api/pos/checkout {checkoutId, orderId, create?, order, tenders, tip, term, dueDate,
//                           registerId, customerId, promotionIds, sessionId, texts}
//     -> {order, duplicate, claims, table}
// It writes the order's final state (a new one numbered inside the write), counts each
// promotion, records one sale movement per tender in the cash ledger, the customer's payments
// and the unpaid rest on the customer's account, books the order's points redemption (409
// `points_unavailable` when the points are gone) and frees or keeps its table. A repeat of one
// `checkoutId` answers the stored order and moves nothing.
#pragma once

#include "server/api/routes.h"

namespace qz::pos {

// The checkout and the held-order payment (pay_held.h).
void add_routes(api::Routes& routes);

}  // namespace qz::pos
