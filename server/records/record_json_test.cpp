/*
 * Checks that RecordJson and append_json_string write the same bytes as dumping the JSON tree.
 * Each record test creates a throwaway SQLite database and writes its rows twice, once straight
 * from the statement and once through row_to_json and public_record, then compares the two
 * strings. The expected side is computed from the tree path rather than spelled out, so a change
 * to that path moves the expectation with it. Some tests repeat the same rows for several
 * requesters, because the caller decides which members are left out.
 */
#include "server/records/record_json.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "server/core/ids.h"

namespace qz::records {
namespace {

// The written text must be the tree form's dump byte for byte: clients and their tests compare
// answers, and the realtime and view answers still come from the tree.
std::string tree_text(const Collection& c, const db::Statement& st, const Requester& who) {
  // The replace handler matters for the rows with broken UTF-8: nlohmann's default handler throws
  // on them. An indent of -1 gives the compact form without line breaks.
  return public_record(c, row_to_json(c, st), who)
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

// A database of its own for one test, in a fresh directory under the system's temporary path. The
// random part of the name keeps runs at the same time apart.
struct Table {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qz-rj-" + random_hex(6));
  std::unique_ptr<db::Connection> conn;
  Table(const std::string& create, const std::string& insert) {
    std::filesystem::create_directories(dir);
    conn = std::make_unique<db::Connection>(dir / "t.db");
    conn->exec(create);
    conn->exec(insert);
  }
  // The connection goes first so that the database file is closed before its directory is removed.
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Table() {
    conn.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Every row written both ways, for `who`.
  void expect_same(const Collection& c, const Requester& who, const std::string& name) {
    // Rowid order is the order of the INSERT, so the row number in a failure message points at the
    // matching tuple in the test.
    auto st = conn->prepare("SELECT * FROM t ORDER BY rowid");
    std::optional<RecordJson> writer;
    int rows = 0;
    while (st.step()) {
      // One writer serves all the rows, as in a real list, so anything left over from the previous
      // row would show up as a difference.
      if (!writer) writer.emplace(c, st, who);
      std::string out;
      writer->append(out, st);
      EXPECT_EQ(out, tree_text(c, st, who)) << name << ", row " << rows + 1;
      ++rows;
    }
    // Without this an empty table would pass, as the loop would compare nothing.
    EXPECT_GT(rows, 0);
  }
};

// Texts are checked sixteen and eight bytes at a time: each byte that needs escaping, or starts a
// multi-byte or broken sequence, at every place of texts that span one to three such blocks.
TEST(RecordJson, WritesTextsAsTheTreeDumpsThemWhereverTheirEscapesFall) {
  // The pieces sit on both sides of the limits: \x1f is the last control character JSON must
  // escape, while the space after it and \x7f are written as they are. The two-, three- and
  // four-byte sequences must stay whole, and \xff can never occur in valid UTF-8, so it is
  // replaced.
  const std::vector<std::string> odd = {"\"",
                                        "\\",
                                        "\n",
                                        "\x01",
                                        "\x1f",
                                        "\x7f",
                                        " ",
                                        "~",
                                        "\xc3\xa9",
                                        "\xe2\x82\xac",
                                        "\xf0\x9f\x8d\xb5",
                                        "\xff"};
  // The lengths lie on and around 8, 16 and 32, where a text stops filling whole blocks and leaves
  // a tail. Length 0 tests each piece alone.
  for (std::size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33}) {
    for (const auto& piece : odd) {
      for (std::size_t at = 0; at <= length; ++at) {
        // For length 7 and place 3 this is "aaa", the piece, then "bbbb"; the piece comes on top
        // of the length.
        std::string text = std::string(at, 'a') + piece + std::string(length - at, 'b');
        // Starting from a non-empty string shows that the function appends and leaves what is
        // already there.
        std::string out = "[";
        append_json_string(out, text);
        EXPECT_EQ(out, "[" + json(text).dump(-1, ' ', false, json::error_handler_t::replace))
            << "length " << length << ", at " << at;
      }
    }
    // Texts with nothing to escape, including the empty one, which must still give its two quotes.
    std::string plain(length, 'x');
    std::string out;
    append_json_string(out, plain);
    EXPECT_EQ(out, json(plain).dump());
  }
}

// The table's columns have no declared type, so SQLite keeps each value as inserted: 3 stays an
// integer, 4.0 a real and '7' a text, whatever the field's type says. Zed checks the key order,
// since an upper-case letter sorts before the lower-case names in the dumped tree.
TEST(RecordJson, WritesEveryKindOfStoredValueAsTheTreeDumpsIt) {
  Collection c = schema::collection_from_json(
      {{"name", "items"},
       {"fields",
        {{{"name", "label"}, {"type", "text"}},
         {{"name", "price"}, {"type", "number"}},
         {{"name", "paid"}, {"type", "bool"}},
         {{"name", "status"}, {"type", "select"}, {"values", {"a", "b"}}},
         {{"name", "tags"}, {"type", "select"}, {"values", {"a", "b"}}, {"maxSelect", 2}},
         {{"name", "meta"}, {"type", "json"}},
         {{"name", "secret"}, {"type", "text"}, {"hidden", true}},
         {{"name", "Zed"}, {"type", "text"}}}}},
      nullptr);
  // Columns out of key order, one without a field, and values of every storage class.
  Table t(
      "CREATE TABLE t (price, id, tags, label, paid, status, meta, secret, stray, Zed, created, "
      "updated)",
      "INSERT INTO t VALUES "
      "(3, 'a1', '[\"a\",\"b\"]', 'plain', 1, 'a', '{\"b\":1,\"a\":[1, 2]}', 's', 'x', 'z', "
      "'2026-01-01 00:00:00.000Z', ''),"
      "(2.5, 'a2', 'not json', 'quote \" slash \\ tab \t nl \n ctl \x01 del \x7f', 'true', NULL,"
      " 'oops', NULL, NULL, NULL, NULL, NULL),"
      "(4.0, 'a3', '\"a\"', 'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\xb5 / <>', '0', 'b', 'null', '',"
      " '', '', '', ''),"
      "('7', 'a4', '[]', CAST(X'6F6BFF6F6B' AS TEXT), 0.0, 3, '\"text\"', '', '', '', '', ''),"
      "(1e300, 'a5', NULL, 42, 'yes', '', '3.25', '', '', '', '', ''),"
      "(-0.1, 'a6', '[1,2]', CAST(X'ED9FBF20EDA080' AS TEXT), 2, '', '[{\"z\":null}]', '', '', "
      "'', '', '')");
  t.expect_same(c, Requester{}, "anonymous");
  t.expect_same(c, server_requester(), "superuser");
}

TEST(RecordJson, LeavesOutAddressesAsTheTreeDoes) {
  Collection members = schema::collection_from_json(
      {{"name", "members"}, {"type", "auth"}, {"fields", {{{"name", "nick"}, {"type", "text"}}}}},
      nullptr);
  // Set by hand so that the callers below can refer to this collection by id as well as by name.
  members.id = "pbc_members";
  Table t(
      "CREATE TABLE t (id, email, emailVisibility, password, tokenKey, verified, nick, created, "
      "updated)",
      "INSERT INTO t VALUES ('m1', 'one@x.test', 0, 'hash', 'key', 1, 'one', '', ''),"
      "('m2', 'two@x.test', 1, 'hash', 'key', 0, 'two', '', ''),"
      "('m3', 'three@x.test', NULL, 'hash', 'key', 0, 'three', '', ''),"
      "('m4', 'four@x.test', 'true', 'hash', 'key', 0, 'four', '', '')");
  // This caller is m1, whose emailVisibility is 0, so the row tests a member reading their own
  // unshared address.
  Requester self;
  self.auth = {{"collectionId", "pbc_members"}, {"collectionName", "members"}, {"id", "m1"}};
  Requester stranger;
  stranger.auth = {{"collectionId", "pbc_staff"}, {"collectionName", "staff"}, {"id", "m1"}};
  t.expect_same(members, Requester{}, "anonymous");
  t.expect_same(members, self, "the member");
  t.expect_same(members, stranger, "same id, other collection");
  t.expect_same(members, server_requester(), "superuser");
}

TEST(RecordJson, CollectionsWithAVisibilityHookGoThroughTheTree) {
  // Nothing here takes the hook away again, so this collection name is used by no other test in
  // the file.
  set_visibility("kiosk_cards", [](json& record, const Requester&) { record.erase("pin"); });
  Collection c = schema::collection_from_json(
      {{"name", "kiosk_cards"},
       {"fields", {{{"name", "pin"}, {"type", "text"}}, {{"name", "label"}, {"type", "text"}}}}},
      nullptr);
  Table t("CREATE TABLE t (id, pin, label, created, updated)",
          "INSERT INTO t VALUES ('k1', '1234', 'front', '', '')");
  t.expect_same(c, Requester{}, "anonymous");
}

// Members an answer joins to each record (a row's figures): written in the tree's key order as the
// tree writes an int64, a double, a bool and a text, one of them taking a field's place, the
// hidden field still left out; the same through the tree for a collection with a visibility hook.
TEST(RecordJson, WritesJoinedMembersAsTheTreeWouldAddThem) {
  set_visibility("joined_cards", [](json& record, const Requester&) { record.erase("label"); });
  Table t(
      "CREATE TABLE t (id, label, price, secret, created, updated); "
      "CREATE TABLE f (id, n, r, b, s)",
      "INSERT INTO t VALUES ('a1', 'one', 3, 's', '', 'u1'), ('a2', 'two', 2.5, NULL, '', 'u2'),"
      "('a3', 'three', NULL, '', '', NULL);"
      "INSERT INTO f VALUES ('a1', 4, 4.0, 1, 'later'), ('a2', NULL, 2.5, 0, 'q \" \\ \n'),"
      "('a3', -7, NULL, NULL, NULL)");
  using Type = RecordJson::Extra::Type;
  // t.* fills columns 0 to 5, so the figures n, r, b and s are columns 6 to 9. "updated" is also
  // column 5 of t, and the joined text must win over it.
  const std::vector<RecordJson::Extra> extras = {{"count", 6, Type::Integer},
                                                 {"ratio", 7, Type::Real},
                                                 {"open", 8, Type::Bool},
                                                 {"updated", 9, Type::Text}};
  for (const char* name : {"cards", "joined_cards"}) {
    Collection c =
        schema::collection_from_json({{"name", name},
                                      {"fields",
                                       {{{"name", "label"}, {"type", "text"}},
                                        {{"name", "price"}, {"type", "number"}},
                                        {{"name", "secret"}, {"type", "text"}, {"hidden", true}}}}},
                                     nullptr);
    auto st = t.conn->prepare(
        "SELECT t.*, f.n, f.r, f.b, f.s FROM t JOIN f ON f.id = t.id ORDER BY t.rowid");
    std::optional<RecordJson> writer;
    int rows = 0;
    while (st.step()) {
      if (!writer) writer.emplace(c, st, server_requester(), extras);
      std::string out;
      writer->append(out, st);
      // The tree is built from a row of t alone, so the joined columns cannot reach it through
      // row_to_json.
      auto one = t.conn->prepare("SELECT * FROM t WHERE id = ?");
      one.bind(1, st.text(0));
      ASSERT_TRUE(one.step());
      json tree = public_record(c, row_to_json(c, one), server_requester());
      // The figures are set after public_record, so neither the hook nor the hidden fields touch
      // them. For the NULL figures of a2 and a3 the expected value is whatever the statement's own
      // readers return.
      tree["count"] = st.integer(6);
      tree["ratio"] = st.real(7);
      tree["open"] = st.integer(8) != 0;
      tree["updated"] = st.text(9);
      ++rows;
      EXPECT_EQ(out, tree.dump(-1, ' ', false, json::error_handler_t::replace))
          << name << ", row " << rows;
    }
    EXPECT_EQ(rows, 3);
  }
}

}  // namespace
}  // namespace qz::records
