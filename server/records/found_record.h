// An update of a record its caller has already read, for the routes that read it first.
#pragma once

#include <nlohmann/json.hpp>

#include "server/records/records.h"

namespace qz::records {

// update_record for a record read just before on the writer's connection (`current`, as
// find_record answered it), so that it is not read a second time.
WriteResult update_found_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                                const Collection& c, const json& current, const json& body,
                                const Requester& who, const json& file_values = json::object());

}  // namespace qz::records
