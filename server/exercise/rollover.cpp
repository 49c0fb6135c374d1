// POST /api/admin/exercise/rollover {newName, carry, archiveFile, pin, expectedActiveExerciseId,
// confirm}: in one transaction, closes the active exercise with its archive, empties the
// operational records (and the master data the user does not carry), applies the opening
// balances, and opens the new exercise. Any failure leaves everything as it was.
#include "server/core/clock.h"
#include "server/exercise/admin_common.h"
#include "server/exercise/exercise_routes.h"

namespace qz::exercise {

namespace {

constexpr const char* kConfirmWord = "NEW EXERCISE";

std::string upper(std::string s) {
  // toupper is undefined for negative values other than EOF, and a byte of UTF-8 text is negative
  // where char is signed, hence the cast to unsigned char.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void empty_collection(StepContext& step, const std::string& name) {
  delete_rows(step.write, step.store, step.schema, name);
}

}  // namespace

// The handler makes all its checks before the first write: the right, the body, the PIN, the
// active exercise and the blockers. After that the order of the steps matters, because the counts
// and the settlements need the old rows and the balances need the emptied collections.
void add_rollover_route(api::Routes& routes, Services services) {
  Registry* registry = &services.registry;
  routes.add("POST", "/api/admin/exercise/rollover", api::TxMode::Write,
             [registry](api::RouteContext& rc) -> Response {
               if (auto refused = refuse_without(rc, "settings.exercise.manage")) return *refused;
               if (!rc.body.is_object()) return refusal(400, "invalid_request");
               std::string new_name = text_of(rc.body, "newName");
               std::string archive = text_of(rc.body, "archiveFile");
               if (new_name.empty() || new_name.size() > 255) return refusal(400, "invalid_name");
               // The case of the typed word does not matter: "new exercise" is accepted too.
               if (upper(text_of(rc.body, "confirm")) != kConfirmWord)
                 return refusal(400, "confirmation_required");
               if (archive.empty() || archive.size() > 4096)
                 return refusal(400, "archive_required");
               // A body without a pin hands a JSON null to the check instead of skipping it.
               if (auto refused = refuse_pin(rc, rc.body.value("pin", json()))) return *refused;

               auto s = rc.store.schema();
               const schema::Collection* exercises = s->find("exercises");
               auto active = active_exercise(rc.conn, *s);
               if (!exercises || !active) return refusal(409, "no_active_exercise");
               // The preview the user confirmed must still describe the data: a rollover from
               // another terminal in the meantime would otherwise close the new exercise straight
               // away.
               if (active->value("id", "") != text_of(rc.body, "expectedActiveExerciseId"))
                 return refusal(409, "exercise_changed", {{"activeId", active->value("id", "")}});
               json open = json::object();
               bool blocked = false;
               // Blockers may share a key, so their counts are added: 2 rows and 3 rows under one
               // key are reported as 5. The loop does not stop at the first hit, so the refusal
               // lists every key, those with a count of 0 included.
               for (const auto& b : registry->blockers()) {
                 long long n = count_rows(rc.conn, *s, b.collection, b.where);
                 open[b.key] = open.value(b.key, 0LL) + n;
                 blocked = blocked || n > 0;
               }
               if (blocked) return refusal(409, "blockers_open", open);

               json carry = carry_choices(rc.body.value("carry", json()));
               json counts = json::object();
               // Counted before anything is deleted, because the numbers are stored with the
               // exercise being closed. Carried collections are counted whether or not they are
               // kept.
               for (const auto& c : registry->resets()) counts[c] = count_rows(rc.conn, *s, c);
               for (const auto& c : registry->carried())
                 counts[c.collection] = count_rows(rc.conn, *s, c.collection);

               StepContext step{*rc.write, rc.store, *s, records::Requester{}, rc.auth};
               // The two exercise records are written under superuser auth with an empty id, not
               // as the caller; who asked for the rollover is kept in the new record's created_by.
               step.system.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
               // One time is used for both the closing and the opening, so the new exercise starts
               // exactly where the old one ends.
               std::string now = now_datetime();
               std::string opened = active->value("opened_at", "");
               json closing = {
                   {"name", exercise_name(*active)},
                   {"status", "archived"},
                   {"archive_file", archive},
                   {"closed_at", now},
                   {"opened_at", opened.empty() ? active->value("created", "") : opened},
                   {"counts", counts}};
               // Archived before the new record is created, so the old and the new exercise are
               // not active side by side.
               auto closed = records::update_record(*rc.write, rc.store, *s, *exercises,
                                                    active->value("id", ""), closing, step.system);

               // Settlements run while the old rows are still there to be read. A key that carry
               // does not hold counts as true, here and in the two loops below that look at it.
               for (const auto& b : registry->settlements()) b.fn(step, carry.value(b.key, true));
               for (const auto& c : registry->resets()) empty_collection(step, c);
               // A carried collection is emptied only when carry holds false for its key.
               for (const auto& c : registry->carried())
                 if (!carry.value(c.key, true)) empty_collection(step, c.collection);
               // Runs after the emptying, so that the rows the balances write are not deleted with
               // the old ones.
               for (const auto& b : registry->balances()) b.fn(step, carry.value(b.key, true));

               std::string by = rc.auth.is_object() ? rc.auth.value("id", "") : "";
               // The choices are stored as they were applied, so the new exercise shows what it
               // took over.
               auto opened_now = records::create_record(*rc.write, rc.store, *s, *exercises,
                                                        {{"name", new_name},
                                                         {"status", "active"},
                                                         {"opened_at", now},
                                                         {"carried", carry},
                                                         {"created_by", by}},
                                                        step.system);
               return Response::json(200, {{"ok", true},
                                           {"activeId", opened_now.record.value("id", "")},
                                           {"archivedId", closed.record.value("id", "")}});
             });
}

}  // namespace qz::exercise
