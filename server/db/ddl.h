// Tables, columns and indexes that mirror the collections, and the stored collection list.
#pragma once

#include "server/db/sqlite.h"
#include "server/schema/collection.h"

namespace qz::db {

// `_collections`, `_migrations` and the built-in `_superusers` collection.
void ensure_system_tables(Connection& c);
schema::SchemaPtr load_schema(Connection& c);

// Creates or alters the collection's table and stores its definition; `old` is null for a new
// collection. Runs inside the caller's transaction.
void save_collection(Connection& c, const schema::Schema& schema, const schema::Collection& col,
                     const schema::Collection* old);
void drop_collection(Connection& c, const schema::Collection& col);

std::string column_definition(const schema::Field& f);

struct IndexSpec {
  std::string name;
  bool unique = false;
  std::vector<std::pair<std::string, std::string>> columns;  // column, suffix (COLLATE/ASC/DESC)
};
// Parses an index text of the export; nullopt when it is not a plain column index.
std::optional<IndexSpec> parse_index(std::string_view sql);
std::string index_sql(const IndexSpec& ix, const std::string& table);

}  // namespace qz::db
