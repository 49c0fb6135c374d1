// When the server itself makes an order `completed`. The pages complete an order at its hand-over
// (the pickup board's Handoff, a scan or Handoff All), at its delivery, and at the till's
// checkout of what needs no kitchen; this rule adds the moments no page writes:
// - takeaway, kiosk and any order whose guest holds a pager or a queue number wait for their
//   hand-over, paid or not: they stay on the pickup and queue boards, their cards in recall and
//   their pager assigned;
// - delivery waits for its delivery;
// - any other (dine-in) order is completed once it is paid and the kitchen has it `ready`, or it
//   is `served`;
// - where the kitchen works from printers alone, orders never become ready, so a paid order is
//   completed at payment.
#pragma once

#include <nlohmann/json.hpp>

namespace qz::kitchen {

enum class KitchenSetUp { Display, PrintersOnly };

// Whether the order, as the write stores it, is to be completed by the server.
bool completes_order(const nlohmann::json& order, KitchenSetUp kitchen);

}  // namespace qz::kitchen
