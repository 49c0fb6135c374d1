// Tables, columns and indexes that mirror the collections, and the stored collection list.
#pragma once

#include "server/db/sqlite.h"
#include "server/schema/collection.h"

namespace qz::schema {

// `_collections`, `_migrations` and the built-in `_superusers` collection.
void ensure_system_tables(db::Connection& c);
SchemaPtr load_schema(db::Connection& c);

// Creates or alters the collection's table and stores its definition; `old` is null for a new
// collection. Runs inside the caller's transaction.
void save_collection(db::Connection& c, const Schema& schema, const Collection& col,
                     const Collection* old);
void drop_collection(db::Connection& c, const Collection& col);

std::string column_definition(const Field& f);

struct IndexSpec {
  std::string name;
  bool unique = false;
  std::vector<std::pair<std::string, std::string>> columns;  // column, suffix (COLLATE/ASC/DESC)
};
// Parses an index text of the export; nullopt when it is not a plain column index.
std::optional<IndexSpec> parse_index(std::string_view sql);
std::string index_sql(const IndexSpec& ix, const std::string& table);

}  // namespace qz::schema
