/*
 * Checks how record values are prepared, stored, read back and cut down for a requester. The
 * preparation tests share one sample collection and mostly go through apply, which turns a result
 * or a refusal into data that table-driven cases can compare. Two tests hold pairs of code paths
 * to the same answer: server-side against client-side creation, and the predicted stored value
 * against a real SQLite row. The rest cover which fields a requester sees and how a list of field
 * paths trims a record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "server/core/api_error.h"
#include "server/core/ids.h"
#include "server/db/ddl.h"
#include "server/records/records.h"
#include "server/records/server_writes.h"

namespace qz::records {
namespace {

// One field for each kind of rule: label holds at most 5 characters, qty takes whole numbers from
// 0 up, tags takes two of its three values, and name is required. The tests also rely on id and
// created, which collection_from_json adds itself.
Collection fixture() {
  return schema::collection_from_json(
      {{"name", "orders"},
       {"fields",
        {{{"name", "label"}, {"type", "text"}, {"max", 5}},
         {{"name", "total"}, {"type", "number"}},
         {{"name", "qty"}, {"type", "number"}, {"onlyInt", true}, {"min", 0}},
         {{"name", "paid"}, {"type", "bool"}},
         {{"name", "status"}, {"type", "select"}, {"values", {"open", "closed"}}},
         {{"name", "tags"}, {"type", "select"}, {"values", {"a", "b", "c"}}, {"maxSelect", 2}},
         {{"name", "meta"}, {"type", "json"}},
         {{"name", "due"}, {"type", "date"}},
         {{"name", "email"}, {"type", "email"}},
         {{"name", "name"}, {"type", "text"}, {"required", true}}}}},
      nullptr);
}

// Applies `body` over a valid base record and answers the stored values, or the error codes.
struct Outcome {
  // Null when the body was refused, just as errors is null when it was accepted.
  json values;
  json errors;
};
// Runs as an ordinary client, not a superuser. A null current makes it a create; otherwise the
// body is applied over that record.
Outcome apply(const json& body, const json& current = nullptr) {
  Schema s;
  Collection c = fixture();
  json full = body;
  // Fills in the required name on a create, so a case fails just for the field it is about. A body
  // that sends its own name, such as the blank one below, keeps it. An empty body is null JSON,
  // which this assignment turns into an object.
  if (current.is_null() && !full.contains("name")) full["name"] = "n";
  try {
    return {prepare_values(s, c, full, current, false), nullptr};
  } catch (const ApiError& e) {
    json codes = json::object();
    // Keeps the codes and drops the messages, so rewording a message does not break these cases.
    for (auto& [k, v] : e.data.items()) codes[k] = v["code"];
    return {nullptr, codes};
  }
}

TEST(PrepareValues, NormalisesByFieldType) {
  // Each case sends one field and names the value expected back. "0" is false because just "true",
  // "1" and "on" count as true, the repeated "a" in tags is dropped, and "plain" stays text
  // because it does not parse as JSON. The two empty bodies show the zero values a create fills
  // in.
  struct Case {
    json body;
    const char* field;
    json expected;
  } cases[] = {
      {{{"total", "12.50"}}, "total", 12.5},
      {{{"total", 3.0}}, "total", 3},
      {{{"total", ""}}, "total", 0},
      {{{"paid", "true"}}, "paid", true},
      {{{"paid", "0"}}, "paid", false},
      {{{"label", 42}}, "label", "42"},
      {{{"tags", "a"}}, "tags", {"a"}},
      {{{"tags", R"(["a","b","a"])"}}, "tags", {"a", "b"}},
      {{{"meta", R"({"k":1})"}}, "meta", {{"k", 1}}},
      {{{"meta", "plain"}}, "meta", "plain"},
      {{}, "meta", nullptr},
      {{}, "tags", json::array()},
      {{{"created", "2020-01-01 00:00:00.000Z"}}, "created", ""},  // autodate: client value ignored
  };
  for (const auto& c : cases) {
    auto out = apply(c.body);
    // Stops at the first refusal, since there would be no values to compare after it.
    ASSERT_TRUE(out.errors.is_null()) << c.body.dump() << " " << out.errors.dump();
    // JSON numbers compare by value here, so an expected 0 matches an integer or a real.
    EXPECT_EQ(out.values[c.field], c.expected) << c.body.dump();
  }
}

TEST(PrepareValues, RefusesBadValuesWithFieldCodes) {
  // The field is the key the error is filed under, which is the key as sent: "label+" is refused
  // under that name, because text cannot be appended to. "toolong" has 7 characters against a
  // maximum of 5, and three tags exceed the limit of two.
  struct Case {
    json body;
    const char* field;
    const char* code;
  } cases[] = {
      {{{"colour", "red"}}, "colour", "validation_unknown_field"},
      {{{"tokenKey", "x"}}, "tokenKey", "validation_unknown_field"},
      {{{"status", "maybe"}}, "status", "validation_invalid_value"},
      {{{"tags", {"a", "b", "c"}}}, "tags", "validation_too_many_values"},
      {{{"total", "twelve"}}, "total", "validation_invalid_number"},
      {{{"qty", 1.5}}, "qty", "validation_not_an_integer"},
      {{{"qty", -1}}, "qty", "validation_min_number_constraint"},
      {{{"label", "toolong"}}, "label", "validation_max_text_constraint"},
      {{{"email", "not-an-email"}}, "email", "validation_is_email"},
      {{{"due", "yesterday"}}, "due", "validation_invalid_date"},
      {{{"name", ""}}, "name", "validation_required"},
      {{{"id", "bad id!"}}, "id", "validation_invalid_id"},
      {{{"label+", "x"}}, "label+", "validation_unknown_field"},
  };
  for (const auto& c : cases) {
    auto out = apply(c.body);
    ASSERT_TRUE(out.errors.is_object()) << c.body.dump();
    // A field without an error reads as an empty code, so the mismatch is reported along with the
    // errors that did come back.
    EXPECT_EQ(out.errors.value(c.field, ""), c.code) << c.body.dump() << " " << out.errors.dump();
  }
}

// What a create prepares from `body`: the values, or the field errors with their messages.
json prepared(const std::function<json()>& prepare) {
  try {
    return {{"values", prepare()}};
  } catch (const ApiError& e) {
    return {{"status", e.status}, {"message", e.what()}, {"errors", e.data}};
  }
}

// Guards the quick path of prepare_server_values: whatever it is given, it must accept or refuse
// exactly as prepare_values does for a superuser's create.
TEST(PrepareValues, TheServersOwnValuesArePreparedAsASuperusersCreate) {
  // Mixes accepted bodies, bodies with several faults at once and keys that force the longer path.
  // The empty entry is null JSON, which both refuse as badly formed. None sets a password, whose
  // random tokenKey would differ between the two calls.
  const json bodies[] = {
      {{"name", "n"}},
      {{"name", "n"},
       {"label", "ab"},
       {"total", "12.50"},
       {"qty", 3.0},
       {"paid", "true"},
       {"status", "open"},
       {"tags", {"a", "b"}},
       {"meta", {{"k", {1, 2.5}}}},
       {"due", "2026-01-05 10:00:00"},
       {"email", "a@b.co"}},
      {{"meta", "{\"k\": 1}"}, {"name", "n"}},
      {},
      {{"name", ""}, {"label", "toolong"}, {"qty", -1}, {"tags", {"a", "b", "c"}}},
      {{"name", "n"}, {"total", "twelve"}, {"due", "yesterday"}, {"email", "nope"}},
      {{"name", "n"}, {"status", "maybe"}, {"qty", 1.5}},
      // Not plain field values: the client's path answers them.
      {{"name", "n"}, {"colour", "red"}},
      {{"name", "n"}, {"id", "bad id!"}},
      {{"name", "n"}, {"label+", "x"}},
      {{"name", "n"}, {"collectionName", "orders"}},
  };
  Schema s;
  Collection c = fixture();
  for (const auto& body : bodies) {
    json server = prepared([&] { return prepare_server_values(s, c, body); });
    // The null current and the true flag make this a superuser's create, the same arguments the
    // server's path falls back to.
    json client = prepared([&] { return prepare_values(s, c, body, nullptr, true); });
    EXPECT_EQ(server, client) << body.dump();
  }
}

TEST(PrepareValues, AppliesModifiersOverTheCurrentRecord) {
  // The base record comes from a create, so it is complete and already normalised.
  json current = apply({{"total", 10}, {"tags", {"b"}}}).values;
  // Both number keys act on the same field: 10 + 5 - 2 = 13, with the "2" given as text. The
  // leading plus puts "a" ahead of the "b" already there.
  auto out = apply({{"total+", 5}, {"total-", "2"}, {"+tags", "a"}}, current);
  ASSERT_TRUE(out.errors.is_null()) << out.errors.dump();
  EXPECT_EQ(out.values["total"], 13);
  EXPECT_EQ(out.values["tags"], json({"a", "b"}));
  // Starts again from current, whose tags are just "b". Removing "c", which is not in the list, is
  // no error.
  out = apply({{"tags-", {"b", "c"}}}, current);
  EXPECT_EQ(out.values["tags"], json::array());
}

TEST(PrepareValues, StoresDatesNormalised) {
  // 11:00 at an offset of +01:00 is 10:00 UTC, and the stored form has a space for the T,
  // milliseconds and a Z.
  auto out = apply({{"due", "2026-03-05T11:00:00+01:00"}});
  ASSERT_TRUE(out.errors.is_null()) << out.errors.dump();
  EXPECT_EQ(out.values["due"], "2026-03-05 10:00:00.000Z");
}

TEST(PublicRecord, LeavesOutHiddenFieldsAndPrivateEmails) {
  // No fields are listed, so the ones left out below come from what collection_from_json gives an
  // auth collection.
  Collection users = schema::collection_from_json({{"name", "users"}, {"type", "auth"}}, nullptr);
  json stored = {{"id", "u1"},
                 {"email", "a@b.cd"},
                 {"emailVisibility", false},
                 {"password", "$2b$..."},
                 {"tokenKey", "k"}};
  Requester stranger, owner, root;
  // Ownership needs the collection's id as well as the record's, so both are set to match the
  // stored record.
  owner.auth = {{"id", "u1"}, {"collectionId", users.id}, {"collectionName", "users"}};
  // Has no claim to the record itself; belonging to the superusers collection is what shows it the
  // address.
  root.auth = {{"id", "s"}, {"collectionName", schema::kSuperusers}};
  json seen = public_record(users, stored, stranger);
  EXPECT_FALSE(seen.contains("password"));
  EXPECT_FALSE(seen.contains("tokenKey"));
  EXPECT_FALSE(seen.contains("email"));
  EXPECT_EQ(public_record(users, stored, owner)["email"], "a@b.cd");
  EXPECT_EQ(public_record(users, stored, root)["email"], "a@b.cd");
}

TEST(PickFields, KeepsListedPathsAndWildcards) {
  // Under expand, c is a single record and d a list, so the paths below are tried against both
  // shapes.
  json rec = {
      {"id", "1"},
      {"a", 1},
      {"b", 2},
      {"expand",
       {{"c", {{"id", "2"}, {"name", "x"}}}, {"d", json::array({{{"id", "3"}, {"name", "y"}}})}}}};
  EXPECT_EQ(pick_fields(rec, "id, a"), json({{"id", "1"}, {"a", 1}}));
  // A path through a list applies to its items: d stays an array and its record is cut down to the
  // id.
  EXPECT_EQ(pick_fields(rec, "id,expand.c.name,expand.d.id"),
            json({{"id", "1"},
                  {"expand", {{"c", {{"name", "x"}}}, {"d", json::array({{{"id", "3"}}})}}}}));
  // The wildcard does not bring back the whole expand: with expand.c.id listed beside it, just
  // that path is kept.
  EXPECT_EQ(pick_fields(rec, "*,expand.c.id")["expand"], json({{"c", {{"id", "2"}}}}));
  // An excerpt modifier leaves a value that is not text unchanged.
  EXPECT_EQ(pick_fields(rec, "a:excerpt(10)"), json({{"a", 1}}));
  // An empty list of fields means no trimming at all.
  EXPECT_EQ(pick_fields(rec, ""), rec);
}

// Writes each value to a real table and requires stored_as_read to predict exactly what
// row_to_json reads back.
TEST(StoredAsRead, AnswersWhatReadingTheStoredRowAnswers) {
  Collection c = fixture();
  const double inf = std::numeric_limits<double>::infinity();
  // Each value goes into the field of its kind; whole reals, reals past SQLite's integer range,
  // json values and a text for a multiple select among them.
  const std::vector<std::pair<std::string, json>> values = {{"label", ""},
                                                            {"label", "caf\u00e9"},
                                                            {"total", 2.0},
                                                            {"total", 0.1},
                                                            {"total", -0.0},
                                                            {"total", 1e300},
                                                            {"total", 4503599627370496.0},
                                                            {"total", 9007199254740993.0},
                                                            {"total", 9223372036854775808.0},
                                                            {"total", 9223372036854774784.0},
                                                            {"total", -9223372036854775808.0},
                                                            {"total", -inf},
                                                            {"qty", 3},
                                                            {"qty", -7},
                                                            {"paid", true},
                                                            {"paid", false},
                                                            {"meta", {{"b", 1}, {"a", {1, 2.5}}}},
                                                            {"meta", nullptr},
                                                            {"meta", "text"},
                                                            {"tags", {"a"}},
                                                            {"tags", json::array()},
                                                            {"tags", "a"},
                                                            {"due", ""},
                                                            {"due", "2026-01-01 10:00:00.000Z"}};
  // The random suffix keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("qz-sar-" + random_hex(6));
  std::filesystem::create_directories(dir);
  {
    // The inner block closes the database before the directory is removed; on Windows an open file
    // could not be deleted.
    db::Connection conn(dir / "t.db");
    // The id column is written out by hand as the primary key, so the loop leaves it out.
    std::string columns = "id TEXT PRIMARY KEY NOT NULL";
    for (const auto& f : c.fields)
      if (f.name != "id") columns += ", " + f.name + " " + db::column_definition(f);
    conn.exec("CREATE TABLE t (" + columns + ")");
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto& [name, value] = values[i];
      const schema::Field& f = *c.field(name);
      // Sets one field per row; the other columns take whatever their definitions give by default.
      auto insert = conn.prepare("INSERT INTO t (id, " + name + ") VALUES (?, ?)");
      insert.bind(1, std::to_string(i));
      insert.bind(2, stored_value(f, value));
      insert.step();
      auto read = conn.prepare("SELECT * FROM t WHERE id = ?");
      read.bind(1, std::to_string(i));
      ASSERT_TRUE(read.step());
      // Compares the written-out text, because 2 and 2.0 are equal as JSON numbers but are
      // answered differently.
      EXPECT_EQ(stored_as_read(f, stored_value(f, value)).dump(), row_to_json(c, read)[name].dump())
          << name << " = " << value.dump();
    }
  }
  std::error_code ec;
  // The error code overload does not throw, so a failed clean-up does not fail the test.
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace qz::records
