// One online booking is one reservation: a non-empty `cloud_reservation_id` already held by
// another reservation is refused with the field error `validation_not_unique`, checked inside
// the write so two terminals taking the same booking in at once store it once. A caller without
// the right to create reservations gets the rule's refusal, taken booking or not.
#pragma once

#include "server/db/hooks.h"

namespace qz::reservations {

void add_hooks(db::Hooks& hooks);

}  // namespace qz::reservations
