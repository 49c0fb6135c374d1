// Writes a payment route makes for its caller. The route has checked the caller's right and
// writes the movements in the same transaction, so the money hooks let its order writes through;
// any other member's write of a payment figure, a movement or a payment is refused.
#pragma once

namespace qz::access {

// Held by a payment route while it writes; hooks run on the writer's thread inside the route.
class PaymentRoute {
 public:
  PaymentRoute();
  ~PaymentRoute();
  PaymentRoute(const PaymentRoute&) = delete;
  PaymentRoute& operator=(const PaymentRoute&) = delete;
};

bool inside_payment_route();

}  // namespace qz::access
