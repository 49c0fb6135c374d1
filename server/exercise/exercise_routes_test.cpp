// The exercise and restore-safety routes against a real data folder with the users, roles and
// exercises schema files, a fixture registry standing in for the domains, and two members: an
// owner and a cashier, both with a PIN.
#include "server/exercise/exercise_routes.h"

#include <gtest/gtest.h>

#include <mutex>

#include "server/access/pin.h"
#include "server/api/api_test_support.h"
#include "server/records/migrations.h"

namespace qz::exercise {
namespace {

namespace fs = std::filesystem;
using api::testing::ApiHarness;
using http::Response;

const fs::path kMigrations = fs::path(QZ_REPO_DIR) / "pb_migrations";

// Each test gets its own harness, registry, switch and grants instead of the process-wide ones, so
// a grant or a review switched on in one test cannot reach the next.
class ExerciseRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test runs side by side from sharing a folder. Copying four files
    // into it limits the migration to those four rather than the whole schema.
    auto folder = fs::temp_directory_path() / ("qz-ex-mig-" + random_hex(6));
    fs::create_directories(folder);
    for (const char* f :
         {"0001_users.json", "0003_users_access.json", "0004_roles.json", "0150_exercises.json"})
      fs::copy_file(kMigrations / f, folder / f);
    records::apply_migrations(api.store(), folder);
    fs::remove_all(folder);

    // Both collections have the same two fields: `status` is what a blocker's SQL reads, `balance`
    // is what the balance step sets to zero.
    for (const char* name : {"sales", "clients"})
      api.create_collection(
          {{"name", name},
           {"fields",
            {{{"name", "status"}, {"type", "text"}}, {{"name", "balance"}, {"type", "number"}}}}});
    registry.reset("sales");
    registry.reset("expenses");  // not there yet: counts as empty
    // The two names differ on purpose: `customers` is the choice sent in the request's `carry`,
    // `clients` the collection emptied when that choice is false.
    registry.carry("customers", "clients");
    // Notes the flag before it may throw, so a failed run leaves its entry too. The throw comes
    // before the UPDATE, and it is the rollover's own earlier writes that have to be undone.
    registry.balance("customerBalances", [this](StepContext& step, bool carried) {
      balances_carried.push_back(carried);
      if (fail_balance) throw std::runtime_error("balance step failed");
      if (!carried) step.write.conn.run("UPDATE clients SET balance = 0");
    });
    registry.blocker(
        {"heldOrders", "sales", "status = 'pending'", {{"status", "completed"}}, nullptr});
    // `sessions` is never created here, so this blocker finds nothing and `openSessions` stays 0
    // in the answers.
    registry.blocker(
        {"openSessions", "sessions", "status = 'open'", {{"status", "closed"}}, nullptr});

    api::Routes routes(api.router(), api.store());
    add_routes(routes, {registry, review, grants});

    owner = member("owner@quenzo.test", "admin", "owner", "4321");
    cashier = member("cashier@quenzo.test", "cashier", "cashier", "1111");
    // Attached after the migrations, so the seeding of the first exercise is not among the noted
    // events and the list starts empty. The test bodies read the same list, so both sides take
    // `mutex`.
    api.store().on_change([this](const db::RecordChange& c) {
      std::lock_guard lock(mutex);
      if (c.collection == "exercises") exercise_events.push_back(c.action);
    });
  }

  struct Member {
    std::string id, token;
  };

  // Creates the user as superuser, writes the PIN's hash straight into the table, past the records
  // API, and then signs in for the token. The password is the same for both members; the PINs
  // differ.
  Member member(const std::string& email, const std::string& role, const std::string& role_key,
                const std::string& pin) {
    std::string root = api.superuser_token();
    json made = api.call_json("POST", "/api/collections/users/records",
                              {{"email", email},
                               {"password", "member-password-1"},
                               {"passwordConfirm", "member-password-1"},
                               {"name", role_key},
                               {"role", role},
                               {"role_key", role_key},
                               {"is_active", true}},
                              root);
    std::string id = made.value("id", "");
    sql("UPDATE users SET pin_hash = '" + access::hash_pin(pin) + "' WHERE id = '" + id + "'");
    json signed_in = api.call_json("POST", "/api/collections/users/auth-with-password",
                                   {{"identity", email}, {"password", "member-password-1"}});
    return {id, signed_in.value("token", "")};
  }

  void sql(const std::string& statement) {
    db::Connection conn(api.store().database_file());
    conn.exec(statement);
  }

  // For queries that yield a row whatever the data, such as COUNT(*): the result of the step is
  // not looked at.
  long long scalar(const std::string& query) {
    db::Connection conn(api.store().database_file(), true);
    auto st = conn.prepare(query);
    st.step();
    return st.integer(0);
  }

  // No row and an empty text both answer "", so a comparison with "" cannot tell the two apart.
  std::string text(const std::string& query) {
    db::Connection conn(api.store().database_file(), true);
    auto st = conn.prepare(query);
    return st.step() ? st.text(0) : "";
  }

  Response post(const std::string& path, const json& body, const std::string& token) {
    return api.call("POST", path, body.dump(), token);
  }

  // A body the rollover accepts, so that a test can spoil one member at a time. The lower case and
  // the trailing space in `confirm` are part of the test: the successful rollovers send it just
  // so. `carry` names one choice and leaves the others to their defaults.
  json rollover_body(const std::string& pin = "4321") {
    return {{"newName", "2027"},
            {"carry", {{"customers", false}}},
            {"archiveFile", "/backups/quenzo-exercise-2026.qbk"},
            {"pin", pin},
            {"expectedActiveExerciseId", "qzexercise00001"},
            {"confirm", "new exercise "}};
  }

  // Two closed sales and one client who owes 25. Nothing is pending, so a rollover is not blocked
  // unless the test adds an open row.
  void fill() {
    sql("INSERT INTO sales (id, status, balance) VALUES ('s1', 'completed', 0), "
        "('s2', 'completed', 0)");
    sql("INSERT INTO clients (id, status, balance) VALUES ('c1', '', 25)");
  }

  ApiHarness api;
  Registry registry;
  ReviewMode review;
  RestoreGrants grants;
  Member owner, cashier;
  // One entry for each run of the balance step, so the length tells how often it ran and the value
  // which choice it was given.
  std::vector<bool> balances_carried;
  // Read when the step runs, so a test can set it after SetUp.
  bool fail_balance = false;
  std::mutex mutex;
  std::vector<std::string> exercise_events;
};

TEST_F(ExerciseRoutesTest, PreviewAnswersActiveExerciseBlockersAndTotal) {
  fill();
  sql("INSERT INTO sales (id, status, balance) VALUES ('s3', 'pending', 0)");
  Response r = post("/api/admin/exercise/preview", json::object(), owner.token);
  ASSERT_EQ(r.status, 200) << r.body;
  json p = json::parse(r.body);
  EXPECT_EQ(p["activeId"], "qzexercise00001");
  // The seeded exercise has no name: it goes by the year it was installed.
  EXPECT_EQ(p["activeName"], text("SELECT substr(created, 1, 4) FROM exercises"));
  // The pending sale `s3` is the one held order, and a single count above zero is enough to turn
  // `ok` false.
  EXPECT_EQ(p["preflight"], json({{"ok", false}, {"heldOrders", 1}, {"openSessions", 0}}));
  // Two sales from fill() and the pending one make 3. `expenses` does not exist and adds 0, and
  // the client is left out because `clients` is registered as carried, not as reset.
  EXPECT_EQ(p["total"], 3);

  // A member without the right and a caller without a token get the same 403; there is no separate
  // 401.
  for (const auto& token : {cashier.token, std::string()})
    EXPECT_EQ(post("/api/admin/exercise/preview", json::object(), token).status, 403);
}

TEST_F(ExerciseRoutesTest, ResolveBlockersChecksThePinThenClosesEveryOpenRow) {
  sql("INSERT INTO sales (id, status, balance) VALUES ('s1', 'pending', 0), ('s2', 'pending', 0)");
  Response wrong = post("/api/admin/exercise/resolve-blockers", {{"pin", "0000"}}, owner.token);
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(json::parse(wrong.body)["error"], "invalid_pin");
  // The PIN is checked before the first row is touched, so both sales are still pending.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales WHERE status = 'pending'"), 2);

  Response r = post("/api/admin/exercise/resolve-blockers", {{"pin", "4321"}}, owner.token);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(json::parse(r.body)["heldOrders"], 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales WHERE status = 'completed'"), 2);
  // The preview counts the rows afresh with the same SQL, so `ok` turns true once no sale is
  // pending.
  json p = json::parse(post("/api/admin/exercise/preview", json::object(), owner.token).body);
  EXPECT_EQ(p["preflight"]["ok"], true);
}

TEST_F(ExerciseRoutesTest, RolloverRefusalsChangeNothing) {
  fill();
  struct Case {
    const char* name;
    std::string token;
    json change;
    int status;
    const char* error;
  };
  // Replaces the top-level members named in `change` and keeps the rest of the valid body, so a
  // refusal can be put down to that one change.
  auto with = [this](json change) {
    json b = rollover_body();
    b.update(change);
    return b;
  };
  // One wrong PIN among these is harmless to the steps below: the lock-out test reaches the lock
  // at the fifth wrong try, and the rollovers after this loop need the owner's PIN to be accepted.
  for (const Case& c : {
           Case{"cashier", cashier.token, json::object(), 403, "forbidden"},
           Case{"no sign-in", "", json::object(), 403, "forbidden"},
           Case{"confirmation missing",
                owner.token,
                {{"confirm", "NEW"}},
                400,
                "confirmation_required"},
           Case{"blank name", owner.token, {{"newName", "  "}}, 400, "invalid_name"},
           Case{"no archive", owner.token, {{"archiveFile", ""}}, 400, "archive_required"},
           Case{"wrong PIN", owner.token, {{"pin", "9999"}}, 403, "invalid_pin"},
           Case{"stale preview",
                owner.token,
                {{"expectedActiveExerciseId", "other"}},
                409,
                "exercise_changed"},
       }) {
    Response r = post("/api/admin/exercise/rollover", with(c.change), c.token);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
    EXPECT_EQ(json::parse(r.body)["error"], c.error) << c.name;
  }
  // With a valid body the open row alone stops the rollover, and the answer carries the count
  // under the blocker's own key.
  sql("INSERT INTO sales (id, status, balance) VALUES ('s9', 'pending', 0)");
  Response blocked = post("/api/admin/exercise/rollover", rollover_body(), owner.token);
  EXPECT_EQ(blocked.status, 409);
  EXPECT_EQ(json::parse(blocked.body)["heldOrders"], 1);

  // A failing domain step after the exercise was already closed undoes the closing too.
  sql("DELETE FROM sales WHERE id = 's9'");
  // The balance step runs after the resets, and `customers` is false in the body, so by then sales
  // and clients have been emptied as well. The counts of 2 and 1 below show that these deletes are
  // undone too.
  fail_balance = true;
  // Any error status will do: what matters is that the exception from the step ends the request
  // and its transaction.
  EXPECT_GE(post("/api/admin/exercise/rollover", rollover_body(), owner.token).status, 400);

  EXPECT_EQ(scalar("SELECT COUNT(*) FROM exercises"), 1);
  EXPECT_EQ(text("SELECT status FROM exercises"), "active");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM clients"), 1);
  // The update that closed the exercise was rolled back, so listeners must not have heard of it.
  std::lock_guard lock(mutex);
  EXPECT_TRUE(exercise_events.empty());
}

TEST_F(ExerciseRoutesTest, RolloverArchivesResetsAndOpensTheNext) {
  fill();
  Response r = post("/api/admin/exercise/rollover", rollover_body(), owner.token);
  ASSERT_EQ(r.status, 200) << r.body;
  json answer = json::parse(r.body);
  EXPECT_EQ(answer["archivedId"], "qzexercise00001");

  EXPECT_EQ(text("SELECT status FROM exercises WHERE id = 'qzexercise00001'"), "archived");
  EXPECT_EQ(text("SELECT archive_file FROM exercises WHERE id = 'qzexercise00001'"),
            "/backups/quenzo-exercise-2026.qbk");
  json counts = json::parse(text("SELECT counts FROM exercises WHERE id = 'qzexercise00001'"));
  // The counts are those from before the resets: 2 sales and 1 client, though both tables are
  // empty afterwards. The missing `expenses` is listed with 0 instead of being left out, and the
  // carried collection is counted next to the reset ones.
  EXPECT_EQ(counts, json({{"sales", 2}, {"expenses", 0}, {"clients", 1}}));
  EXPECT_NE(text("SELECT closed_at FROM exercises WHERE id = 'qzexercise00001'"), "");

  std::string next = answer["activeId"];
  EXPECT_EQ(text("SELECT name FROM exercises WHERE id = '" + next + "'"), "2027");
  EXPECT_EQ(text("SELECT status FROM exercises WHERE id = '" + next + "'"), "active");
  EXPECT_EQ(text("SELECT created_by FROM exercises WHERE id = '" + next + "'"), owner.id);
  // The body sent `customers` alone. The stored choices have the defaults filled in around it:
  // `products` on, `loyaltyPoints` off.
  json carried = json::parse(text("SELECT carried FROM exercises WHERE id = '" + next + "'"));
  EXPECT_EQ(carried["customers"], false);
  EXPECT_EQ(carried["products"], true);
  EXPECT_EQ(carried["loyaltyPoints"], false);

  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM clients"), 0);  // not carried
  // The step ran once and was told true, because `customerBalances` is missing from the body and
  // is on by default.
  EXPECT_EQ(balances_carried, std::vector<bool>{true});
  std::lock_guard lock(mutex);
  // The old exercise is closed before the next one is created, and listeners hear of the two
  // changes in that order.
  EXPECT_EQ(exercise_events, (std::vector<std::string>{"update", "create"}));
}

TEST_F(ExerciseRoutesTest, CarriedMasterDataStays) {
  fill();
  json body = rollover_body();
  // The two choices are independent: the client's row is kept while the balance step is told false
  // and sets its 25 to 0.
  body["carry"] = {{"customers", true}, {"customerBalances", false}};
  ASSERT_EQ(post("/api/admin/exercise/rollover", body, owner.token).status, 200);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM clients"), 1);
  EXPECT_EQ(scalar("SELECT balance FROM clients"), 0);
}

TEST_F(ExerciseRoutesTest, VerifyPinGrantsOneRestore) {
  std::string root = api.superuser_token();
  // Asks as superuser, the one kind of caller this route serves; further down the owner's own
  // token gets 403.
  auto consume = [&] {
    return post("/api/admin/backup/restore-grant/consume", json::object(), root);
  };
  EXPECT_EQ(json::parse(consume().body)["error"], "restore_not_granted");

  Response wrong = post("/api/admin/backup/verify-pin", {{"pin", "0000"}}, owner.token);
  EXPECT_EQ(json::parse(wrong.body), json({{"ok", false}, {"hasPin", true}}));
  // The wrong PIN was answered with `ok` false and left no grant behind.
  EXPECT_EQ(consume().status, 403);

  // The cashier's PIN is right, so the 403 comes from the missing right and not from the PIN.
  EXPECT_EQ(post("/api/admin/backup/verify-pin", {{"pin", "1111"}}, cashier.token).status, 403);
  Response right = post("/api/admin/backup/verify-pin", {{"pin", "4321"}}, owner.token);
  EXPECT_EQ(json::parse(right.body), json({{"ok", true}, {"hasPin", true}}));
  EXPECT_EQ(post("/api/admin/backup/restore-grant/consume", json::object(), owner.token).status,
            403);
  // The owner's refused attempt just above did not use up the grant: the superuser still finds it,
  // under the id of the member who entered the PIN.
  Response granted = consume();
  EXPECT_EQ(granted.status, 200);
  EXPECT_EQ(json::parse(granted.body)["memberId"], owner.id);
  EXPECT_EQ(consume().status, 403);

  // With the hash emptied the member has no PIN at all, and `hasPin` tells this apart from a wrong
  // one.
  sql("UPDATE users SET pin_hash = '' WHERE id = '" + owner.id + "'");
  Response none = post("/api/admin/backup/verify-pin", {{"pin", "4321"}}, owner.token);
  EXPECT_EQ(json::parse(none.body), json({{"ok", false}, {"hasPin", false}}));
}

TEST_F(ExerciseRoutesTest, RepeatedWrongPinsLockTheMemberOut) {
  // The first four wrong tries are ordinary answers, status 200 with `ok` false; the fifth is
  // itself answered with the lock, not just the try after it.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(post("/api/admin/backup/verify-pin", {{"pin", "0000"}}, owner.token).status, 200);
  Response locked = post("/api/admin/backup/verify-pin", {{"pin", "0000"}}, owner.token);
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(json::parse(locked.body)["error"], "pin_locked");
  // The lock-out covers the rollover's PIN too, and a right PIN while locked.
  Response rollover = post("/api/admin/exercise/rollover", rollover_body(), owner.token);
  EXPECT_EQ(rollover.status, 429);
}

TEST_F(ExerciseRoutesTest, ReviewStartGrantsAndReviewModeIsSuperuserOnly) {
  EXPECT_EQ(post("/api/admin/exercise/review-start", json::object(), cashier.token).status, 403);
  // The body is empty: a review needs the right but no PIN, and still leaves a grant that the
  // superuser can consume.
  EXPECT_EQ(post("/api/admin/exercise/review-start", json::object(), owner.token).status, 200);
  std::string root = api.superuser_token();
  Response granted = post("/api/admin/backup/restore-grant/consume", json::object(), root);
  EXPECT_EQ(json::parse(granted.body)["memberId"], owner.id);

  EXPECT_EQ(post("/api/admin/review-mode", {{"reviewing", true}}, owner.token).status, 403);
  // The text "yes" is not taken for true: anything but a boolean is refused and the switch stays
  // as it was.
  EXPECT_EQ(post("/api/admin/review-mode", {{"reviewing", "yes"}}, root).status, 400);
  EXPECT_FALSE(review.active());
  EXPECT_EQ(post("/api/admin/review-mode", {{"reviewing", true}}, root).status, 200);
  EXPECT_TRUE(review.active());
}

TEST(RestoreGrants, NewestFreshGrantIsConsumedOnce) {
  using namespace std::chrono_literals;
  RestoreGrants g;
  // The times are passed in, so the test covers minutes without waiting for them.
  auto t = RestoreGrants::Clock::now();
  g.grant("old", t);
  g.grant("new", t + 1min);
  EXPECT_EQ(g.consume(t + 2min), "new");
  // Consuming "new" also did away with "old", which at two minutes of age would otherwise be the
  // next to be handed out.
  EXPECT_EQ(g.consume(t + 2min), std::nullopt);
  g.grant("stale", t);
  // A grant is too old at exactly five minutes.
  EXPECT_EQ(g.consume(t + 5min), std::nullopt);
}

TEST(ReviewMode, RefusesWritesButKeepsSignInAndTheReviewRoutes) {
  ReviewMode mode;
  auto request = [](const std::string& method, const std::string& path) {
    http::Request r;
    r.method = method;
    r.path = path;
    return r;
  };
  // While the switch is off the same write passes that is refused further down.
  EXPECT_FALSE(mode.refuse(request("POST", "/api/collections/orders/records")));
  mode.set(true);
  struct Case {
    const char* method;
    const char* path;
    bool refused;
  };
  // The method alone does not decide. GET passes, and so do the POSTs for sign-in, realtime,
  // preparing a backup, the restore grant and the switch itself, without which a review could not
  // be ended. The preview passes because it just reads, while its neighbours `rollover` and
  // `review-start` are refused.
  for (const Case& c : {
           Case{"POST", "/api/collections/orders/records", true},
           Case{"PATCH", "/api/collections/orders/records/abc", true},
           Case{"DELETE", "/api/collections/orders/records/abc", true},
           Case{"POST", "/api/batch", true},
           Case{"POST", "/api/admin/exercise/rollover", true},
           Case{"POST", "/api/admin/exercise/review-start", true},
           Case{"POST", "/api/cash-drawer/set-pin", true},
           Case{"GET", "/api/collections/orders/records", false},
           Case{"POST", "/api/collections/users/auth-with-password", false},
           Case{"POST", "/api/collections/users/auth-refresh", false},
           Case{"POST", "/api/realtime", false},
           Case{"POST", "/api/admin/backup/prepare", false},
           Case{"POST", "/api/admin/backup/verify-pin", false},
           Case{"POST", "/api/admin/backup/restore-grant/consume", false},
           Case{"POST", "/api/admin/review-mode", false},
           Case{"POST", "/api/admin/exercise/preview", false},
       }) {
    auto refused = mode.refuse(request(c.method, c.path));
    EXPECT_EQ(refused.has_value(), c.refused) << c.method << " " << c.path;
    if (refused) {
      EXPECT_EQ(refused->status, 403);
      EXPECT_EQ(json::parse(refused->body)["error"], "review_read_only");
    }
  }
}

}  // namespace
}  // namespace qz::exercise
