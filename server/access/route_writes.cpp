/*
 * Counts the payment routes open on this thread, so nested ones work too.
 */
#include "server/access/route_writes.h"

namespace qz::access {

namespace {
thread_local int depth = 0;
}  // namespace

PaymentRoute::PaymentRoute() { ++depth; }
PaymentRoute::~PaymentRoute() { --depth; }

bool inside_payment_route() { return depth > 0; }

}  // namespace qz::access
