// A test-only extension: a route and hooks registered from C++, proving they share one
// transaction and that realtime hears of the changes only after the commit.
#include "server/api/routes.h"

#include <gtest/gtest.h>

#include <mutex>

#include "server/api/api_test_support.h"

namespace qz::api {
namespace {

using testing::ApiHarness;

// Counts what the given connection can see, so the same helper serves a handler inside its
// transaction and a test looking from outside.
long long count_rows(db::Connection& conn, const std::string& table) {
  auto st = conn.prepare("SELECT COUNT(*) FROM " + db::quote_identifier(table));
  st.step();
  return st.integer(0);
}

struct Published {
  std::string action, collection;
  bool committed;  // whether a fresh connection already sees the change
};

// Sets up a small extension: a ticket route, a hook that checks each ticket before it is stored, a
// hook that writes an audit row after it, and a listener that records each published change. One
// POST thus makes two rows by two paths, which lets the tests see whether they stand or fall
// together.
class ExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"tickets", "audit"})
      api.create_open_collection(
          name, {{{"name", "title"}, {"type", "text"}}, {{"name", "note"}, {"type", "text"}}});
    db::Store& store = api.store();
    store.on_change([this](const db::RecordChange& c) {
      // A separate connection cannot see uncommitted rows of the writer, so what it finds tells
      // whether the commit came first.
      db::Connection fresh(api.store().database_file(), true);
      auto st = fresh.prepare("SELECT COUNT(*) FROM " + db::quote_identifier(c.collection) +
                              " WHERE id = ?");
      st.bind(1, c.record.value("id", ""));
      st.step();
      std::lock_guard lock(mutex);
      // The row should be there after a create or update and gone after a delete. A committed
      // delete finds 0 rows, and false == false gives true.
      published.push_back({c.action, c.collection, (st.integer(0) > 0) == (c.action != "delete")});
    });
    // Throwing here stops the create before the row is stored; a change to `hc.record` is stored
    // with it, which is how the note gets its text.
    store.hooks().on("tickets", db::HookEvent::BeforeCreate, [](db::HookContext& hc) {
      if (hc.record.value("title", "") == "refuse")
        throw ApiError(409, "Ticket refused.", {{"code", "ticket_refused"}});
      hc.record["note"] = "checked";
    });
    // Writes through `hc.ctx`, the write already under way, so the audit row shares the ticket's
    // transaction. A write_now here would wait for the very thread it runs on.
    store.hooks().on("tickets", db::HookEvent::AfterCreate, [&store](db::HookContext& hc) {
      // The audit row is written as a superuser, so it does not depend on what the caller may do.
      records::Requester root;
      root.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
      auto s = store.schema();
      // `find` is dereferenced unchecked, so the collection must exist before a ticket is made;
      // the loop at the top of SetUp creates it.
      records::create_record(hc.ctx, store, *s, *s->find("audit"),
                             {{"title", "created " + hc.record.value("id", "")}}, root);
    });
    // This object may go at the end of SetUp: the registered routes hold the store's address and a
    // shared handler, not the Routes object.
    Routes routes(api.router(), store);
    routes.add("POST", "/api/test/tickets", TxMode::Write, [](RouteContext& rc) {
      // A malformed body arrives as null, so the handler can answer its own error code.
      if (!rc.body.is_object()) return Response::json(400, {{"error", "invalid_request"}});
      auto s = rc.store.schema();
      auto made = records::create_record(*rc.write, rc.store, *s, *s->find("tickets"),
                                         {{"title", rc.body.value("title", "")}}, rc.requester());
      // Returns an error without throwing, after both rows are written, to show that the status
      // alone rolls the changes back.
      if (rc.body.value("fail_after", false))
        return Response::json(422, {{"error", "changed_my_mind"}});
      return Response::json(200, made.record);
    });
    // Read mode keeps the count inside one read transaction. A caller without a sign-in gets an
    // empty id.
    routes.add("GET", "/api/test/whoami", TxMode::Read, [](RouteContext& rc) {
      return Response::json(200, {{"auth", rc.auth.is_object() ? rc.auth.value("id", "") : ""},
                                  {"ip", rc.client_ip},
                                  {"tickets", count_rows(rc.conn, "tickets")}});
    });
  }

  // Returns a copy made under the lock, so a test can walk through it while the listener may still
  // add entries.
  std::vector<Published> events() {
    std::lock_guard lock(mutex);
    return published;
  }

  ApiHarness api;
  std::mutex mutex;
  std::vector<Published> published;
};

TEST_F(ExtensionTest, RouteAndHooksCommitTogetherThenPublish) {
  json made = api.call_json("POST", "/api/test/tickets", {{"title", "Table 4"}});
  EXPECT_EQ(made["note"], "checked");
  EXPECT_EQ(count_rows(api.store().reader(), "audit"), 1);
  auto ev = events();
  // Nothing waits between the answer and this check, so both changes must be published before the
  // call returns.
  ASSERT_EQ(ev.size(), 2u);
  // Changes are published in the order they were written: the ticket first, then the audit row its
  // hook added.
  EXPECT_EQ(ev[0].collection, "tickets");
  EXPECT_EQ(ev[1].collection, "audit");
  for (const auto& e : ev) {
    EXPECT_EQ(e.action, "create");
    EXPECT_TRUE(e.committed) << e.collection << " published before its commit";
  }
}

TEST_F(ExtensionTest, RefusalsRollEverythingBackAndPublishNothing) {
  struct Case {
    const char* name;
    json body;
    int status;
  };
  // The first case fails before anything is stored, the second after ticket and audit row are both
  // written; neither may leave a row behind.
  for (const Case& c :
       {Case{"before hook", {{"title", "refuse"}}, 409},
        Case{"route error after writing", {{"title", "x"}, {"fail_after", true}}, 422}}) {
    Response r = api.call("POST", "/api/test/tickets", c.body.dump());
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
    EXPECT_EQ(count_rows(api.store().reader(), "tickets"), 0) << c.name;
    EXPECT_EQ(count_rows(api.store().reader(), "audit"), 0) << c.name;
  }
  // A thrown ApiError arrives with its message at the top and its details under "data", unlike the
  // plain "error" body the handler returns itself.
  json refused = json::parse(api.call("POST", "/api/test/tickets", R"({"title":"refuse"})").body);
  EXPECT_EQ(refused["message"], "Ticket refused.");
  EXPECT_EQ(refused["data"]["code"], "ticket_refused");
  // Three refused requests have run by now, and none may have reached the listener.
  EXPECT_TRUE(events().empty());
}

// Checks what the route context passes on: the signed-in record, the socket's address, a count
// that includes the ticket just committed, and a malformed body.
TEST_F(ExtensionTest, HandlerSeesCallerAddressAndBody) {
  api.call_json("POST", "/api/test/tickets", {{"title", "one"}});
  json me = api.call_json("GET", "/api/test/whoami", nullptr, api.superuser_token());
  EXPECT_FALSE(me["auth"].get<std::string>().empty());
  EXPECT_EQ(me["ip"], "127.0.0.1");
  EXPECT_EQ(me["tickets"], 1);
  // A bad token is no sign-in, not a 401 that would sign the pages out.
  EXPECT_EQ(api.call_json("GET", "/api/test/whoami", nullptr, "garbage")["auth"], "");
  Response malformed = api.call("POST", "/api/test/tickets", "{not json");
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(json::parse(malformed.body)["error"], "invalid_request");
}

}  // namespace
}  // namespace qz::api
