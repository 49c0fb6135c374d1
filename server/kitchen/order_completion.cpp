#include "server/kitchen/order_completion.h"

#include <string>

#include "server/api/fields.h"

namespace qz::kitchen {

namespace {

using api::text_field;

bool closed(const std::string& status) {
  return status == "completed" || status == "cancelled" || status == "refunded";
}

// A kitchen state: the order has been sent and not yet finished by anyone.
bool in_kitchen(const std::string& status) {
  return status == "sent_to_kitchen" || status == "in_preparation" || status == "preparing" ||
         status == "ready" || status == "served";
}

// The guest collects it: a number to be called or a pager in hand, or an order taken away.
bool handed_over(const nlohmann::json& order) {
  if (!text_field(order, "queue_number").empty()) return true;
  if (text_field(order, "pager_status") == "assigned" && !text_field(order, "pager_number").empty())
    return true;
  return text_field(order, "order_type") == "takeaway" || text_field(order, "source") == "KIOSK";
}

}  // namespace

bool completes_order(const nlohmann::json& order, KitchenSetUp kitchen) {
  std::string status = text_field(order, "status");
  if (closed(status) || !in_kitchen(status)) return false;
  if (text_field(order, "payment_status") != "paid") return false;
  if (kitchen == KitchenSetUp::PrintersOnly) return true;
  if (handed_over(order) || text_field(order, "order_type") == "delivery") return false;
  return status == "ready" || status == "served";
}

}  // namespace qz::kitchen
