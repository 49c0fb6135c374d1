// A sign-in is checked once per token and cached; every way its record, its rights or its
// collection can change must still reach the very next request.
#include <thread>

#include "server/api/api_test_support.h"
#include "server/api/routes.h"

namespace qz::api {
namespace {

// A data folder with a member signed in.
struct SignedIn {
  SignedIn() {
    // The rights a member holds come from a table of their own, and a member may be switched
    // off: as the access rules do it, in miniature.
    records::set_rights_resolver(
        [](db::Connection& conn, const json& auth) -> json {
          if (auth.value("collectionName", "") != "staff") return nullptr;
          json out = json::array();
          auto st = conn.prepare("SELECT grant_name FROM grants WHERE member = ?");
          st.bind(1, auth.value("id", ""));
          while (st.step()) out.push_back(st.text(0));
          return out;
        },
        {"grants"});
    records::set_sign_in_gate([](const schema::Collection& c, const json& record) {
      return c.name != "staff" || record.value("active", false);
    });
    api.create_collection({{"name", "staff"},
                           {"type", "auth"},
                           {"createRule", ""},
                           {"updateRule", "id = @request.auth.id"},
                           {"fields", {{{"name", "active"}, {"type", "bool"}}}}});
    api.create_collection({{"name", "tills"},
                           {"listRule", "@request.auth.rights ?= \"tills.view\""},
                           {"fields", {{{"name", "label"}, {"type", "text"}}}}});
    sql("CREATE TABLE grants (member TEXT, grant_name TEXT)");
    sql("INSERT INTO tills (id, label) VALUES ('till00000000001', 'Front')");
    member = api.call_json(
        "POST", "/api/collections/staff/records",
        {{"email", "ann@quenzo.test"}, {"password", "password-123"}, {"active", true}})["id"];
    sql("INSERT INTO grants VALUES ('" + member + "', 'tills.view')");
    token = api.call_json("POST", "/api/collections/staff/auth-with-password",
                          {{"identity", "ann@quenzo.test"}, {"password", "password-123"}})["token"];
  }
  ~SignedIn() {
    records::set_rights_resolver(nullptr, {});
    records::set_sign_in_gate(nullptr);
  }

  // Plain SQL on the writer, past the records layer, as schema steps and jobs write.
  void sql(const std::string& text) {
    write_now(api.store(), [&](db::WriteContext& ctx) { ctx.conn.exec(text); });
  }
  int refresh_status() {
    return api.call("POST", "/api/collections/staff/auth-refresh", "", token).status;
  }
  std::size_t tills_seen() {
    return api.call_json("GET", "/api/collections/tills/records", nullptr, token)["items"].size();
  }

  testing::ApiHarness api;
  std::string member, token;
};

TEST(SignInCache, RevocationsReachTheNextRequest) {
  struct Case {
    const char* what;
    std::function<void(SignedIn&)> revoke;
  } cases[] = {
      {"new token key by plain SQL",
       [](SignedIn& t) {
         t.sql("UPDATE staff SET tokenKey = 'rotated' WHERE id = '" + t.member + "'");
       }},
      {"new password through the API",
       [](SignedIn& t) {
         t.api.call_json("PATCH", "/api/collections/staff/records/" + t.member,
                         {{"password", "password-456"}}, t.token);
       }},
      {"switched off through the API",
       [](SignedIn& t) {
         t.api.call_json("PATCH", "/api/collections/staff/records/" + t.member, {{"active", false}},
                         t.api.superuser_token());
       }},
      {"record deleted by a whole-table delete", [](SignedIn& t) { t.sql("DELETE FROM staff"); }},
  };
  for (const auto& c : cases) {
    SignedIn t;
    ASSERT_EQ(t.refresh_status(), 200) << c.what;
    ASSERT_EQ(t.tills_seen(), 1u) << c.what;  // now from the cache
    c.revoke(t);
    EXPECT_EQ(t.refresh_status(), 401) << c.what;
    EXPECT_EQ(t.tills_seen(), 0u) << c.what << ": a revoked token reads as a guest";
  }
}

TEST(SignInCache, RightsAndOtherProcessesReachTheNextRequest) {
  SignedIn t;
  auto& api = t.api;
  auto sql = [&](const std::string& text) { t.sql(text); };
  auto tills_seen = [&] { return t.tills_seen(); };
  auto refresh_status = [&] { return t.refresh_status(); };
  const std::string& member = t.member;
  EXPECT_EQ(tills_seen(), 1u);
  EXPECT_EQ(tills_seen(), 1u);
  sql("DELETE FROM grants");
  EXPECT_EQ(tills_seen(), 0u) << "a right taken away";
  sql("INSERT INTO grants VALUES ('" + member + "', 'tills.view')");
  EXPECT_EQ(tills_seen(), 1u) << "a right given";

  // Another process on the same folder: noticed at the writer's next transaction...
  {
    db::Connection other(api.store().database_file());
    other.exec("UPDATE staff SET active = 0");
  }
  sql("SELECT 1");
  EXPECT_EQ(refresh_status(), 401);
  sql("UPDATE staff SET active = 1");
  ASSERT_EQ(refresh_status(), 200);
  // ...and while the writer idles, within its poll.
  {
    db::Connection other(api.store().database_file());
    other.exec("UPDATE staff SET active = 0");
  }
  int status = 200;
  for (int i = 0; i < 40 && status == 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    status = refresh_status();
  }
  EXPECT_EQ(status, 401);
}

}  // namespace
}  // namespace qz::api
