// Collections as the API exports them: name, type, fields, indexes and the five API rules.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/query/filter.h"

namespace qz::schema {

inline constexpr const char* kSuperusers = "_superusers";

struct Field {
  std::string id;
  std::string name;
  std::string type;
  bool system = false;
  bool hidden = false;
  bool required = false;
  nlohmann::json options = nlohmann::json::object();  // the type's own settings, flattened

  int max_select() const;
  bool multiple() const;
  query::FieldKind kind() const;
  nlohmann::json zero_value() const;
  // Option lookups with a default for a missing or null member.
  template <class T>
  T option(const char* key, T fallback) const {
    auto it = options.find(key);
    if (it == options.end() || it->is_null()) return fallback;
    try {
      return it->get<T>();
    } catch (...) {
      return fallback;
    }
  }
  nlohmann::json to_json() const;
};

enum class RuleKind { List, View, Create, Update, Delete };

struct Collection {
  std::string id;
  std::string name;
  std::string type = "base";  // base | auth
  bool system = false;
  std::vector<Field> fields;
  std::vector<std::string> indexes;
  std::optional<std::string> rules[5];
  std::string created;
  std::string updated;
  nlohmann::json auth_options = nlohmann::json::object();

  bool is_auth() const { return type == "auth"; }
  const Field* field(std::string_view name) const;
  const std::optional<std::string>& rule(RuleKind k) const { return rules[static_cast<int>(k)]; }
  nlohmann::json to_json() const;
};

// Builds a collection from its exported form. `existing` is the collection being updated (its
// id and unspecified members carry over); throws ApiError 400 with field errors.
Collection collection_from_json(const nlohmann::json& j, const Collection* existing);

class Schema : public query::SchemaLookup {
 public:
  Schema() = default;
  // A copy is another schema: it gets its own serial.
  Schema(const Schema& other) : query::SchemaLookup(), collections(other.collections) {}
  Schema& operator=(const Schema& other) {
    collections = other.collections;
    serial_ = next_serial();
    return *this;
  }

  std::vector<Collection> collections;

  // Tells this schema from every other one made in this process, so that what is worked out
  // from a published schema (translated list queries) can be kept under it.
  std::uint64_t serial() const { return serial_; }

  // By name (case-insensitive) or id.
  const Collection* find(std::string_view name_or_id) const;
  std::optional<std::vector<query::FieldRef>> fields(std::string_view collection) const override;
  std::string table_name(std::string_view collection) const override;

 private:
  static std::uint64_t next_serial();
  std::uint64_t serial_ = next_serial();
};

using SchemaPtr = std::shared_ptr<const Schema>;

bool is_valid_name(const std::string& name);

}  // namespace qz::schema
