// What a fiscal-exercise rollover does to each domain's records, filled by the domains as they
// register (orders and payments are reset, products carried, open orders block): the rollover
// itself only walks this list, so a domain that lands later adds one line, not a new branch.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/db/store.h"
#include "server/records/records.h"

namespace qz::exercise {

using nlohmann::json;

// One step of a rollover or of resolve-blockers, inside the route's write transaction.
struct StepContext {
  db::WriteContext& write;
  const db::Store& store;
  const schema::Schema& schema;
  records::Requester system;  // writes as the server, past the collection rules
  json actor = nullptr;       // the member whose request runs the step, when one does
};

// Opening balances: told whether the user carries this figure into the new exercise.
using BalanceFn = std::function<void(StepContext&, bool carried)>;

struct Blocker {
  std::string key;         // answered in the preview's `preflight` (`heldOrders`, `openSessions`)
  std::string collection;  // a missing collection blocks nothing
  std::string where;       // SQL over the collection's columns: the open rows
  json close_with;         // the values resolve-blockers writes to each open row
  // Instead of `close_with`, when closing a row takes more than fixed values.
  std::function<void(StepContext&, const std::string& id)> close;
};

class Registry {
 public:
  // Operational records, emptied at every rollover and counted by the preview's total.
  void reset(std::string collection);
  // Master data, kept while `carry_key` is carried forward (the default), emptied otherwise.
  void carry(std::string carry_key, std::string collection);
  // Runs at every rollover after the resets, with the user's choice for `carry_key`.
  void balance(std::string carry_key, BalanceFn fn);
  // Runs at every rollover before the resets: for balances computed from the records they empty.
  void settle(std::string carry_key, BalanceFn fn);
  void blocker(Blocker b);

  struct Carried {
    std::string key, collection;
  };
  struct Balance {
    std::string key;
    BalanceFn fn;
  };
  const std::vector<std::string>& resets() const { return resets_; }
  const std::vector<Carried>& carried() const { return carried_; }
  const std::vector<Balance>& balances() const { return balances_; }
  const std::vector<Balance>& settlements() const { return settlements_; }
  const std::vector<Blocker>& blockers() const { return blockers_; }

 private:
  std::vector<std::string> resets_;
  std::vector<Carried> carried_;
  std::vector<Balance> balances_;
  std::vector<Balance> settlements_;
  std::vector<Blocker> blockers_;
};

// The process's registry, filled from `add_extensions`.
Registry& registry();

// Rows of `collection`, optionally only those matching `where`; 0 when the collection does not
// exist (yet).
long long count_rows(db::Connection& conn, const schema::Schema& s, const std::string& collection,
                     const std::string& where = "");

// Plain deletes, not record deletes: a reset must not run the domains' delete hooks (a stock
// movement's delete would put its quantity back) nor send a delete per record to every terminal.
// Deletes the rows of `collection` matching `where` (all when empty) and answers how many; their
// stored files go after the commit. 0 when the collection does not exist (yet).
long long delete_rows(db::WriteContext& write, const db::Store& store, const schema::Schema& s,
                      const std::string& collection, const std::string& where = "");
// The same for every row but those matching `kept`. Made for a few kept rows among many (the
// held orders in a restaurant's history): they are set aside with their rowids, the table is
// emptied whole (its pages freed, not each row and index entry deleted one by one) and they are
// put back, unchanged.
long long delete_all_but(db::WriteContext& write, const db::Store& store, const schema::Schema& s,
                         const std::string& collection, const std::string& kept);

// The carry choices with their defaults filled in; a choice is on unless it is exactly false.
json carry_choices(const json& sent);

}  // namespace qz::exercise
