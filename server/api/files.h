// Uploaded files of file fields: staging with the record write and serving them back.
#pragma once

#include "server/api/context.h"

namespace qz::api {

struct StagedFiles {
  json values = json::object();   // file field -> final value, for the record write and its hooks
  std::vector<Uploaded> uploads;  // with `filename` set to the stored name
  std::map<std::string, std::vector<std::string>> removed;  // field -> names no longer held
};

// Takes the file fields out of `values` and works out their new values; throws 400 for an
// unknown field, a type outside the field's list or a file over its size. Nothing is stored yet.
StagedFiles stage_uploads(db::WriteContext& ctx, const db::Store& store,
                          const schema::Collection& c, const std::vector<Uploaded>& files,
                          json& values, const json* current);
// After the record write (which stored `staged.values`, so its hooks could refuse them): writes
// the uploaded files the stored record holds and drops the replaced ones once committed.
void commit_uploads(db::WriteContext& ctx, const db::Store& store, const schema::Collection& c,
                    const json& record, const StagedFiles& staged);

std::string stored_file_name(const std::string& original);

// The picture type the bytes begin with ("image/jpeg", "image/png", "image/webp"), else empty.
std::string picture_type_of(std::string_view data);

}  // namespace qz::api
