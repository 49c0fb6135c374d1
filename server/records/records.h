// Records of a collection: reading, rules, expand and fields, and the writes.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/db/sqlite.h"
#include "server/db/store.h"
#include "server/schema/collection.h"

namespace qz::records {

using nlohmann::json;
using schema::Collection;
using schema::Schema;

// Who asks, and what the rules may read of the request.
struct Requester {
  json auth = nullptr;  // full auth record with collectionId/collectionName, or null
  json body = json::object();
  json query = json::object();
  json headers = json::object();
  std::string method;
  // What rules read as @request.auth.rights: the member's rights (see set_rights_resolver).
  json rights = nullptr;
  bool superuser() const {
    return auth.is_object() && auth.value("collectionName", "") == schema::kSuperusers;
  }
};

query::RequestInfo request_info(const Requester& r);

// The server writing on its own behalf (past every rule), as jobs and domain routes do. Made
// once: a sale's every ledger row and hook names it.
inline const Requester& server_requester() {
  static const Requester root = [] {
    Requester r;
    r.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
    return r;
  }();
  return root;
}

// --- reading ---
// The store's collection `name`, for the server's own routes and hooks: one that is missing is
// the server's fault (500), never the caller's.
const Collection& collection(const db::Store& store, const char* name);
// A stored row as JSON, hidden fields included.
json row_to_json(const Collection& c, const db::Statement& st);
// A stored number as answered: whole numbers without a fraction.
json number_value(double d);
std::optional<json> find_record(db::Connection& conn, const Collection& c, const std::string& id);
// What a client may see of a record: hidden fields and a private email left out, then the
// collection's own visibility (see set_visibility).
json public_record(const Collection& c, json full, const Requester& who);

// Per-collection trimming of what a caller may see of a record, after the hidden fields are gone.
// Registered before the server listens.
using Visibility = std::function<void(json& record, const Requester& who)>;
void set_visibility(const std::string& collection, Visibility fn);
bool has_visibility(const std::string& collection);

// Fields of a collection that a caller's own `filter` and `sort` may not name, because the answer
// leaves them out for this caller (a filter would probe them row by row). Rules are not bound by
// it. Registered before the server listens.
using Unfilterable =
    std::function<std::vector<std::string>(const Collection& c, const Requester& who)>;
void set_unfilterable(const std::string& collection, Unfilterable fn);
// Those fields, with the address of every auth collection (superusers: none).
std::vector<std::string> unfilterable_fields(const Collection& c, const Requester& who);

// Collections whose create, sent again with the id of a record already stored, answers that
// record as the caller may view it: a till that lost the answer to its create retries it.
// Registered before the server listens.
void set_create_replays(const std::string& collection);
bool create_replays(const std::string& collection);

// Whether an auth record may sign in, refresh or use its tokens (an inactive member may not).
using SignInGate = std::function<bool(const Collection& c, const json& record)>;
void set_sign_in_gate(SignInGate gate);
bool sign_in_allowed(const Collection& c, const json& record);

// The rights of a caller as a list of permission ids and legacy keys, so that rules can say
// `@request.auth.rights ?= "orders.edit"`; null when no resolver is registered.
// `reads` names the tables it reads beside the auth record, so that a cached sign-in is dropped
// when they change.
using RightsResolver = std::function<json(db::Connection& conn, const json& auth)>;
void set_rights_resolver(RightsResolver fn, std::vector<std::string> reads);
json resolve_rights(db::Connection& conn, const json& auth);
const std::vector<std::string>& rights_reads();

// The rule as a WHERE fragment over alias `r`; nullopt = locked (superusers only).
// Superusers get "1=1". Throws ApiError 400 when the rule does not translate.
std::optional<query::SqlFragment> rule_condition(const Schema& s, const Collection& c,
                                                 schema::RuleKind kind, const Requester& who);
bool record_passes(db::Connection& conn, const Schema& s, const Collection& c,
                   const std::string& id, const query::SqlFragment& condition);

struct ListParams {
  int page = 1;
  int per_page = 30;
  std::string sort;
  std::string filter;
  bool skip_total = false;
};
json list_records(db::Connection& conn, const Schema& s, const Collection& c, const ListParams& p,
                  const Requester& who);
// The same page as JSON text, written from the rows without a tree (no expand, no fields).
std::string list_records_json(db::Connection& conn, const Schema& s, const Collection& c,
                              const ListParams& p, const Requester& who);
// The list's totalItems for `filter`, then for `filter` narrowed by each of `subsets` ("" counts
// every row), as separate list requests would total them under the caller's list rule; one scan
// of the rows however many subsets, so counters over one base cost a single pass.
std::vector<int64_t> count_records(db::Connection& conn, const Schema& s, const Collection& c,
                                   const std::string& filter,
                                   const std::vector<std::string>& subsets, const Requester& who);
json view_record(db::Connection& conn, const Schema& s, const Collection& c, const std::string& id,
                 const Requester& who);

// Expands relations of public records in place (`expand` text "a,b.c").
void expand_records(db::Connection& conn, const Schema& s, const Collection& c,
                    std::vector<json*> records, const std::string& expand, const Requester& who);
// Keeps only the listed `fields` ("id,name,expand.customer.name", "*").
json pick_fields(const json& value, const std::string& fields);

// --- writing (on the writer's connection) ---
struct WriteResult {
  json record;  // stored form, hidden fields included
};
// `body` is the request body (JSON, or multipart text parts); file fields are left to the files
// layer, which works out their new values (`file_values`, field -> stored names) before the write
// so that the before hooks see and may refuse them; it stores the files themselves afterwards.
WriteResult create_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                          const Collection& c, const json& body, const Requester& who,
                          const json& file_values = json::object());
WriteResult update_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                          const Collection& c, const std::string& id, const json& body,
                          const Requester& who, const json& file_values = json::object());
// The refusal of a delete that records of `collections` still reference: 400 with an `ri` member
// in its data and a message saying the record "cannot be deleted because it is still referenced",
// the two forms the pages tell apart from other failures.
[[noreturn]] void refuse_referenced_delete(const std::vector<std::string>& collections);
void delete_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                   const Collection& c, const std::string& id, const Requester& who);

// A prepared field value as it is bound for storing.
db::Value stored_value(const schema::Field& f, const json& value);
// What row_to_json answers for a column that holds `value` as stored_value bound it: a row the
// server inserts itself can be published without reading it back.
json stored_as_read(const schema::Field& f, const db::Value& value);

// Field values as the client sends them, normalised for storing. `current` is the record being
// updated (null on create). Throws ApiError 400 with per-field errors.
json prepare_values(const Schema& s, const Collection& c, const json& body, const json& current,
                    bool superuser);

}  // namespace qz::records
