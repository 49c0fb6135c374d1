// What each kind of business data the owner may clear stands for: the collections (or the rows
// of a collection) it deletes. Every row belongs to one category at most, so the counts of a
// preview add up to what the clear deletes. Users, roles, settings, printers and kitchen
// stations belong to none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/db/store.h"
#include "server/exercise/registry.h"

namespace qz::clear_db {

struct Target {
  std::string collection;  // a missing collection counts and deletes nothing
  std::string where;       // SQL over the collection's columns; empty: every row
  // Set instead of `where`: every row goes but those this SQL picks. Kept rows are few, so
  // counting the table less them, and emptying it around them, beats testing each row.
  std::string kept;
};

struct Category {
  std::string key;
  bool sensitive = false;  // clearing it needs the caller's security PIN
  // Deleted in this order: rows that name an order go before the orders they name, since the
  // held/not held split of those rows reads the orders.
  std::vector<Target> targets;
};

struct Preset {
  std::string key;
  std::vector<std::string> categories;
};

class Registry {
 public:
  Category& category(const std::string& key, bool sensitive = false);
  void add(const std::string& key, std::string collection, std::string where = "");
  void add_all_but(const std::string& key, std::string collection, std::string kept);
  void preset(std::string key, std::vector<std::string> categories);

  const Category* find(const std::string& key) const;
  const Preset* find_preset(const std::string& key) const;
  const std::vector<Category>& categories() const { return categories_; }

 private:
  std::vector<Category> categories_;
  std::vector<Preset> presets_;
};

// The process's registry, filled from `add_extensions`.
Registry& registry();

// The categories, in screen order, and the three presets. Held orders are the ones the
// exercise rollover counts as open (its "heldOrders" blocker).
void add_categories(Registry& registry, const exercise::Registry& exercise);

// Rows `target` deletes now.
long long count_target(db::Connection& conn, const schema::Schema& s, const Target& target);
// Deletes them, in the caller's write transaction; answers how many went.
long long delete_target(db::WriteContext& write, const db::Store& store, const schema::Schema& s,
                        const Target& target);

}  // namespace qz::clear_db
