// Relations of kept records to records a clear deleted: emptied, so no kept record points at a
// row that is gone (a kept order's customer after the customers were cleared).
#pragma once

#include <set>
#include <string>

#include "server/db/sqlite.h"
#include "server/schema/collection.h"

namespace qz::clear_db {

// Every relation field of every collection that targets one of `cleared` (collection names)
// loses the ids that no longer exist there.
void drop_dangling_relations(db::Connection& conn, const schema::Schema& s,
                             const std::set<std::string>& cleared);

}  // namespace qz::clear_db
