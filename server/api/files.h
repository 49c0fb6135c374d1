// Uploaded files of file fields: staging with the record write and serving them back.
#pragma once

#include "server/api/context.h"

namespace qz::api {

struct StagedFiles {
  std::map<std::string, json> values;  // file field -> final value
  std::vector<Uploaded> uploads;       // with `filename` set to the stored name
  std::vector<std::string> removed;    // stored names no longer referenced
};

// Takes the file fields out of `values` and works out their new values; throws 400 for an
// unknown field, a type outside the field's list or a file over its size.
StagedFiles stage_uploads(db::WriteContext& ctx, const db::Store& store,
                          const schema::Collection& c, const std::vector<Uploaded>& files,
                          json& values, const json* current);
// Writes the staged files beside the record and stores the field values into `record`.
void commit_uploads(db::WriteContext& ctx, const db::Store& store, const schema::Collection& c,
                    json& record, const StagedFiles& staged);

std::string stored_file_name(const std::string& original);

}  // namespace qz::api
