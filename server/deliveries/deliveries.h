// Collecting a delivery order's money when the driver comes back, whole or not at all, in one
// write transaction:
//   POST /api/deliveries/collect {orderId, tenders, tip, term, dueDate, registerId,
//                                 expectedAmountPaid} -> {order, paymentStatus}
// Tenders and tip add to what the order already holds. One sale movement per tender goes into
// the cash ledger, a customer's order gets its payments and its account moves by what stays
// owed. `expectedAmountPaid` is the amount paid the page saw: when it moved meanwhile (another
// terminal collected) the route answers `stale_order`; paid, cancelled and refunded orders are
// `not_collectable`.
#pragma once

#include "server/api/routes.h"

namespace qz::deliveries {

void add_routes(api::Routes& routes);

}  // namespace qz::deliveries
