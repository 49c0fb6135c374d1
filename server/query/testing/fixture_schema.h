// A small restaurant schema shared by the tests and the fuzzer, with the SQLite tables it maps to.
#pragma once

#include <map>
#include <string>

#include "server/query/filter.h"

namespace qz::query::testing {

// Holds a fixed set of collections in memory and answers the schema lookups of the translator from
// it. The constructor fills the map and nothing changes it afterwards. Fields and table names must
// stay in step with kFixtureTables, or correctly translated SQL will fail on a missing column or
// table.
class FixtureSchema : public SchemaLookup {
  static FieldRef f(std::string name, FieldKind kind, bool multiple = false,
                    std::string relation = "", bool hidden = false) {
    return FieldRef{std::move(name), kind, multiple, std::move(relation), hidden};
  }

 public:
  FixtureSchema() {
    // Puts id, created and updated in front of the given fields, as each fixture table begins with
    // these columns.
    auto system = [](std::vector<FieldRef> fields) {
      fields.insert(fields.begin(), {f("id", FieldKind::Text), f("created", FieldKind::Autodate),
                                     f("updated", FieldKind::Autodate)});
      return fields;
    };
    // Holds the main shapes side by side: customer is a single relation, items a multiple one,
    // tags a multiple value without a relation, and meta a JSON field for paths that go on inside
    // a column.
    collections_["orders"] = system({
        f("number", FieldKind::Text),
        f("status", FieldKind::Select),
        f("payment_status", FieldKind::Select),
        f("total", FieldKind::Number),
        f("is_term_payment", FieldKind::Bool),
        f("customer", FieldKind::Relation, false, "customers"),
        f("items", FieldKind::Relation, true, "products"),
        f("tags", FieldKind::Select, true),
        f("meta", FieldKind::Json),
        f("date", FieldKind::Date),
        f("note", FieldKind::Text),
    });
    // "group" is an SQL keyword, so a translated column name that is not quoted fails here.
    collections_["customers"] = system({
        f("name", FieldKind::Text),
        f("group", FieldKind::Relation, false, "customer_groups"),
        f("tags", FieldKind::Select, true),
    });
    // parent points back to the same collection, so a path such as
    // customer.group.parent.parent.name can be made long enough to reach the hop limit.
    collections_["customer_groups"] = system(
        {f("name", FieldKind::Text), f("parent", FieldKind::Relation, false, "customer_groups")});
    collections_["products"] = system({f("name", FieldKind::Text), f("price", FieldKind::Number)});
    // password is refused because of its kind and tokenKey because of its hidden flag, which
    // covers both conditions of is_hidden.
    collections_["users"] = system({
        f("email", FieldKind::Email),
        f("password", FieldKind::Password),
        f("tokenKey", FieldKind::Text, false, "", true),
        f("name", FieldKind::Text),
        f("role", FieldKind::Relation, false, "roles"),
        f("stations", FieldKind::Relation, true, "stations"),
    });
    collections_["roles"] = system({f("name", FieldKind::Text), f("permissions", FieldKind::Json)});
    collections_["stations"] = system({f("name", FieldKind::Text)});
  }

  // Returns a copy of the list, and nullopt for an unknown name, which the resolver turns into an
  // error. The view is made into a string because this map compares only with its own key type.
  std::optional<std::vector<FieldRef>> fields(std::string_view collection) const override {
    auto it = collections_.find(std::string(collection));
    if (it == collections_.end()) return std::nullopt;
    return it->second;
  }

  // A table name that needs quoting proves the translator quotes it.
  std::string table_name(std::string_view collection) const override {
    return collection == "customers" ? "customer list" : std::string(collection);
  }

 private:
  // Keyed by collection name, not by table name; the two differ for customers.
  std::map<std::string, std::vector<FieldRef>> collections_;
};

// CREATE TABLE statements for the fixture schema (multi values as JSON text).
inline const char* kFixtureTables = R"sql(
CREATE TABLE orders (id TEXT PRIMARY KEY, created TEXT, updated TEXT, number TEXT, status TEXT,
  payment_status TEXT, total NUMERIC, is_term_payment BOOLEAN, customer TEXT, items JSON,
  tags JSON, meta JSON, date TEXT, note TEXT);
CREATE TABLE "customer list" (id TEXT PRIMARY KEY, created TEXT, updated TEXT, name TEXT,
  "group" TEXT, tags JSON);
CREATE TABLE customer_groups (id TEXT PRIMARY KEY, created TEXT, updated TEXT, name TEXT,
  parent TEXT);
CREATE TABLE products (id TEXT PRIMARY KEY, created TEXT, updated TEXT, name TEXT, price NUMERIC);
CREATE TABLE users (id TEXT PRIMARY KEY, created TEXT, updated TEXT, email TEXT, password TEXT,
  tokenKey TEXT, name TEXT, role TEXT, stations JSON);
CREATE TABLE roles (id TEXT PRIMARY KEY, created TEXT, updated TEXT, name TEXT, permissions JSON);
CREATE TABLE stations (id TEXT PRIMARY KEY, created TEXT, updated TEXT, name TEXT);
)sql";

}  // namespace qz::query::testing
