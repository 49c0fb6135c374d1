// Writes the server makes itself, without a member's request behind them: faster than the
// records layer's create and update, for the rows that need none of its checks.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/db/store.h"
#include "server/db/writer.h"
#include "server/schema/collection.h"

namespace qz::records {

// A row written into a collection that has no hooks, no files and no relation to check (a
// trail, a log): its values prepared as a create prepares them, inserted with one kept
// statement, and its event made from the values bound. No rule check and no read back: the
// record answered (and published after the commit) is what reading it back would answer.
nlohmann::json insert_as_server(db::WriteContext& ctx, const db::Store& store,
                                const schema::Collection& c, const nlohmann::json& fields);

// A create's values as prepare_values makes them for a superuser, from the server's own `fields`:
// one pass over the fields for plain values, the client's path for anything else.
nlohmann::json prepare_server_values(const schema::Schema& s, const schema::Collection& c,
                                     const nlohmann::json& fields);

// An update's `updated` stamp: now, or a millisecond past `stored` when the clock has not moved
// beyond it, so that a writer naming the `updated` it read (`if_updated`) never matches a later
// write.
std::string next_updated(const std::string& stored);

}  // namespace qz::records
