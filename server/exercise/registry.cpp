/*
 * Keeps the lists of what a rollover resets, carries, settles, balances and is blocked by, and
 * does the counting and deleting in plain SQL. Entries are appended as domains register and are
 * read back in that order. The helpers look the collection up in the schema first, so an entry for
 * one that does not exist counts and deletes nothing. Both deletes run in the caller's write
 * transaction and put off removing stored files until it commits.
 */
#include "server/exercise/registry.h"

#include <algorithm>
#include <filesystem>

namespace qz::exercise {

// Duplicates are not filtered: a collection registered twice is counted twice in the preview's
// total.
void Registry::reset(std::string collection) { resets_.push_back(std::move(collection)); }

void Registry::carry(std::string carry_key, std::string collection) {
  carried_.push_back({std::move(carry_key), std::move(collection)});
}

void Registry::balance(std::string carry_key, BalanceFn fn) {
  balances_.push_back({std::move(carry_key), std::move(fn)});
}

void Registry::settle(std::string carry_key, BalanceFn fn) {
  settlements_.push_back({std::move(carry_key), std::move(fn)});
}

void Registry::blocker(Blocker b) { blockers_.push_back(std::move(b)); }

Registry& registry() {
  static Registry r;
  return r;
}

// `where` goes into the statement as it stands, so it must be SQL written in the code, not text
// from a request.
long long count_rows(db::Connection& conn, const schema::Schema& s, const std::string& collection,
                     const std::string& where) {
  const schema::Collection* c = s.find(collection);
  if (!c) return 0;
  std::string sql = "SELECT COUNT(*) FROM " + db::quote_identifier(c->name);
  if (!where.empty()) sql += " WHERE " + where;
  auto st = conn.prepare(sql);
  st.step();
  return st.integer(0);
}

namespace {

bool has_files(const schema::Collection& c) {
  return std::any_of(c.fields.begin(), c.fields.end(),
                     [](const schema::Field& f) { return f.type == "file"; });
}

// The stored files of the rows `picked` (every row's when empty) go once the deletes commit.
void remove_files_after(db::WriteContext& write, const db::Store& store,
                        const schema::Collection& c, const std::string& picked) {
  std::vector<std::filesystem::path> folders;
  // The collection's whole folder goes. It may not exist, when there are no file fields, and
  // remove_all does not mind that.
  if (picked.empty()) {
    folders.push_back(store.storage_dir() / c.id);
  } else if (has_files(c)) {
    // Only the deleted records' own folders: the kept ones keep their files.
    auto st =
        write.conn.prepare("SELECT id FROM " + db::quote_identifier(c.name) + " WHERE " + picked);
    while (st.step()) folders.push_back(store.storage_dir() / c.id / st.text(0));
  }
  if (folders.empty()) return;
  // The folders are worked out now, while the rows can still be read, and removed later: after a
  // rollback the rows are back and need their files.
  write.after_commit([folders = std::move(folders)] {
    // With an error code remove_all does not throw: the rows are already gone for good, and one
    // folder that cannot be removed must not keep the others.
    std::error_code ec;
    for (const auto& folder : folders) std::filesystem::remove_all(folder, ec);
  });
}

}  // namespace

long long delete_rows(db::WriteContext& write, const db::Store& store, const schema::Schema& s,
                      const std::string& collection, const std::string& where) {
  const schema::Collection* c = s.find(collection);
  if (!c) return 0;
  // Must come before the DELETE, because it reads the ids of the rows to be deleted from the
  // table.
  remove_files_after(write, store, *c, where);
  std::string table = db::quote_identifier(c->name);
  return write.conn.run("DELETE FROM " + table + (where.empty() ? "" : " WHERE " + where));
}

long long delete_all_but(db::WriteContext& write, const db::Store& store, const schema::Schema& s,
                         const std::string& collection, const std::string& kept) {
  const schema::Collection* c = s.find(collection);
  if (!c) return 0;
  if (count_rows(write.conn, s, collection) == 0) return 0;
  // IS NOT TRUE also covers NULL. With `status = 'pending'` as `kept`, a row whose status is NULL
  // is not set aside below, so its files have to go; a plain NOT would miss it.
  remove_files_after(write, store, *c, "(" + kept + ") IS NOT TRUE");
  std::string table = db::quote_identifier(c->name);
  // Every name gets a leading comma, so the list can follow the rowid directly in both statements
  // below.
  std::string columns;
  {
    auto st = write.conn.prepare("SELECT name FROM pragma_table_info(?)");
    st.bind(1, c->name);
    while (st.step()) columns += ", " + db::quote_identifier(st.text(0));
  }
  // Plain SQL, never the statement cache: the aside table lives only for this call.
  write.conn.exec("DROP TABLE IF EXISTS temp.qz_kept_rows");
  // The kept rows are picked by rowid first, so a rule over indexed columns reads its index
  // rather than every row in full.
  write.conn.exec("CREATE TEMP TABLE qz_kept_rows AS SELECT rowid AS qz_rowid" + columns +
                  " FROM " + table + " WHERE rowid IN (SELECT rowid FROM " + table + " WHERE " +
                  kept + ")");
  long long emptied = write.conn.run("DELETE FROM " + table);
  write.conn.exec("INSERT INTO " + table + " (rowid" + columns + ") SELECT qz_rowid" + columns +
                  " FROM temp.qz_kept_rows");
  // The count of the INSERT just above, so no other write may come between. With 1000 rows emptied
  // and 3 put back, 997 is answered.
  long long back = sqlite3_changes(write.conn.handle());
  write.conn.exec("DROP TABLE temp.qz_kept_rows");
  return emptied - back;
}

json carry_choices(const json& sent) {
  // Loyalty points start afresh unless asked: a new year's programme usually resets them.
  static const std::vector<std::pair<const char*, bool>> kChoices = {{"products", true},
                                                                     {"customers", true},
                                                                     {"suppliers", true},
                                                                     {"inventoryItems", true},
                                                                     {"expenseCategories", true},
                                                                     {"tables", true},
                                                                     {"staff", true},
                                                                     {"promotions", true},
                                                                     {"customerBalances", true},
                                                                     {"supplierBalances", true},
                                                                     {"inventoryQty", true},
                                                                     {"cashBalances", true},
                                                                     {"loyaltyPoints", false}};
  json out = json::object();
  // Walks the known keys, so others in `sent` are dropped. A missing `loyaltyPoints` stays off,
  // but null or 0 turns it on, since neither equals false.
  for (const auto& [key, fallback] : kChoices) {
    bool on = fallback;
    if (sent.is_object() && sent.contains(key)) on = sent[key] != false;
    out[key] = on;
  }
  return out;
}

}  // namespace qz::exercise
