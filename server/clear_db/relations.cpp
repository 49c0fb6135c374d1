/*
 * Finds the relation fields that point at a cleared collection and removes the missing ids from
 * them in SQL. Ids are checked against the target table as it stands, so the rows must already be
 * deleted when this runs, and ids that still exist there are kept.
 */
#include "server/clear_db/relations.h"

namespace qz::clear_db {

void drop_dangling_relations(db::Connection& conn, const schema::Schema& s,
                             const std::set<std::string>& cleared) {
  for (const auto& c : s.collections) {
    std::string table = db::quote_identifier(c.name);
    for (const auto& f : c.fields) {
      if (f.type != "relation") continue;
      const schema::Collection* target = s.find(f.option<std::string>("collectionId", ""));
      if (!target || !cleared.count(target->name)) continue;
      std::string col = db::quote_identifier(f.name);
      std::string ids = "SELECT id FROM " + db::quote_identifier(target->name);
      if (f.multiple()) {
        // With b gone, ["a","b"] becomes ["a"]; with both gone it becomes []. The EXISTS test
        // limits the update to rows holding a missing id.
        conn.run("UPDATE " + table + " SET " + col +
                 " = (SELECT json_group_array(value) FROM json_each(" + table + "." + col +
                 ") WHERE value IN (" + ids + ")) WHERE json_valid(" + col +
                 ") AND EXISTS (SELECT 1 FROM json_each(" + table + "." + col +
                 ") WHERE value NOT IN (" + ids + "))");
      } else {
        conn.run("UPDATE " + table + " SET " + col + " = '' WHERE " + col + " != '' AND " + col +
                 " NOT IN (" + ids + ")");
      }
    }
  }
}

}  // namespace qz::clear_db
