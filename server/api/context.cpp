/*
 * Common ground for the API handlers: it turns a raw request into values and files, works out who
 * is asking and shapes records for the answer. parse_body picks a reader by content type.
 * authenticate and requester both go through sign_in, so they share its checks and its cache.
 * issue_token makes the tokens that sign_in accepts; both build the key from the store's secret
 * followed by the record's tokenKey, so neither can change that alone.
 */
#include "server/api/context.h"

#include "server/auth/jwt.h"
#include "server/core/clock.h"

namespace qz::api {

namespace {

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The value of `key` in a header such as `form-data; name="a"; filename="b.png"`.
std::optional<std::string> header_param(const std::string& header, const std::string& key) {
  // The search runs on a lower-cased copy while the value is cut from the original, so its case
  // survives. Offsets agree because lowering works byte by byte. `key` itself must be given in
  // lower case.
  std::string low = lower(header);
  std::size_t pos = 0;
  while ((pos = low.find(key + "=", pos)) != std::string::npos) {
    // The match must start the header or follow a space or semicolon. Otherwise a search for
    // "name" would stop inside `filename="b.png"`, where an "e" comes before it.
    if (pos == 0 || low[pos - 1] == ' ' || low[pos - 1] == ';') {
      std::size_t start = pos + key.size() + 1;
      if (start < header.size() && header[start] == '"') {
        std::string out;
        for (std::size_t i = start + 1; i < header.size(); ++i) {
          // A backslash keeps the next character as it is, so `"a\"b"` yields a"b and the inner
          // quote does not end the value.
          if (header[i] == '\\' && i + 1 < header.size()) {
            out.push_back(header[++i]);
          } else if (header[i] == '"') {
            return out;
          } else {
            out.push_back(header[i]);
          }
        }
        return out;
      }
      std::size_t end = header.find(';', start);
      return header.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    pos += key.size();
  }
  return std::nullopt;
}

// Walks the body from one delimiter to the next; at the top of each round `pos` stands on a
// delimiter. Files go straight into the result, while text parts are held back until the end,
// because only then is it known whether a name came once or several times.
Body parse_multipart(const std::string& body, const std::string& boundary) {
  Body out;
  std::string delim = "--" + boundary;
  std::size_t pos = body.find(delim);
  if (pos == std::string::npos) throw bad_request("Failed to read the multipart body.");
  std::map<std::string, int> counts;
  std::vector<std::pair<std::string, std::string>> texts;
  for (;;) {
    pos += delim.size();
    // Two dashes after the delimiter mark the end; whatever follows is ignored.
    if (body.compare(pos, 2, "--") == 0) break;
    if (body.compare(pos, 2, "\r\n") != 0) throw bad_request("Failed to read the multipart body.");
    pos += 2;
    std::size_t head_end = body.find("\r\n\r\n", pos);
    if (head_end == std::string::npos) throw bad_request("Failed to read the multipart body.");
    std::string head = body.substr(pos, head_end - pos);
    // The line break before a delimiter belongs to the delimiter, so it is left out of the data. A
    // body that breaks off before the next delimiter is refused.
    std::size_t next = body.find("\r\n" + delim, head_end + 4);
    if (next == std::string::npos) throw bad_request("Failed to read the multipart body.");
    std::string data = body.substr(head_end + 4, next - head_end - 4);
    std::string disposition, type;
    std::size_t line_start = 0;
    while (line_start <= head.size()) {
      std::size_t eol = head.find("\r\n", line_start);
      std::string line =
          head.substr(line_start, eol == std::string::npos ? std::string::npos : eol - line_start);
      auto colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (name == "content-disposition") disposition = value;
        if (name == "content-type") type = value;
      }
      if (eol == std::string::npos) break;
      line_start = eol + 2;
    }
    auto name = header_param(disposition, "name");
    auto filename = header_param(disposition, "filename");
    if (name) {
      if (filename) {
        // A file input left empty in a form arrives with no file name and no data, and is skipped.
        // An empty file that has a name is kept.
        if (!filename->empty() || !data.empty())
          out.files.push_back({*name, *filename, type.empty() ? "application/octet-stream" : type,
                               std::move(data)});
      } else if (*name == "@jsonPayload") {
        // Parsing does not throw here; broken JSON gives a discarded value, which the object check
        // below refuses too.
        json payload = json::parse(data, nullptr, false);
        if (!payload.is_object()) throw bad_request("Failed to read the @jsonPayload part.");
        for (auto& [k, v] : payload.items()) out.values[k] = v;
      } else {
        counts[*name]++;
        texts.emplace_back(*name, std::move(data));
      }
    }
    pos = next + 2;
  }
  for (auto& [name, value] : texts) {
    // "tags" sent twice, as a and b, becomes ["a","b"]; sent once it stays the plain string "a".
    // An array of that name from @jsonPayload is extended by repeated parts, while any other value
    // is replaced.
    if (counts[name] > 1) {
      if (!out.values.contains(name) || !out.values[name].is_array())
        out.values[name] = json::array();
      out.values[name].push_back(value);
    } else {
      out.values[name] = value;
    }
  }
  return out;
}

}  // namespace

// An empty body is no error, whatever its content type. Any type other than the two form types is
// read as JSON, even a missing one, and must hold an object.
Body parse_body(const Request& req) {
  Body out;
  std::string type = lower(req.header("content-type"));
  if (req.body.empty()) return out;
  if (type.rfind("multipart/form-data", 0) == 0) {
    // Read from the original header, as boundaries are case-sensitive and the lower-cased `type`
    // might no longer match the body.
    auto boundary = header_param(req.header("content-type"), "boundary");
    if (!boundary || boundary->empty()) throw bad_request("Failed to read the multipart body.");
    return parse_multipart(req.body, *boundary);
  }
  if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
    for (auto& [k, v] : http::parse_query(req.body)) out.values[k] = v;
    return out;
  }
  json parsed = json::parse(req.body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    throw bad_request("Failed to load the submitted data due to invalid formatting.");
  out.values = std::move(parsed);
  return out;
}

namespace {

// Takes the token with or without "Bearer " in front, in any case.
std::string bearer_token(const Request& req) {
  std::string token = req.header("authorization");
  if (lower(token.substr(0, 7)) == "bearer ") token = token.substr(7);
  while (!token.empty() && token.front() == ' ') token.erase(0, 1);
  return token;
}

// The verified sign-in behind the request's token, or null when there is none or it does not
// hold (malformed, expired, signed with another key, its record gone or barred from signing in).
// Checked once per token: later requests get the cached entry until the token expires or a
// write touches the auth record's collection, the collections or what the rights read.
std::shared_ptr<const db::SignInCache::Entry> sign_in(const db::Store& store, const Request& req) {
  std::string token = bearer_token(req);
  if (token.empty()) return nullptr;
  long long now = unix_now();
  std::uint64_t generation = store.watched_generation();
  if (auto hit = store.sign_ins().find(token, now, generation)) return hit;
  // These claims are not verified yet. They serve only to find the record, whose tokenKey is
  // needed to check the signature, and nothing is returned or cached until verify_token has
  // passed.
  auto claims = auth::peek_claims(token);
  if (!claims || claims->value("type", "") != "auth") return nullptr;
  auto s = store.schema();
  const schema::Collection* c = s->find(claims->value("collectionId", ""));
  // find also accepts names, so the id is compared again: a token must carry the collection's id.
  if (!c || !c->is_auth() || c->id != claims->value("collectionId", "")) return nullptr;
  // Watched before the reads below: a write after this point makes the entry stale.
  std::vector<std::string> watched = records::rights_reads();
  watched.push_back(c->name);
  watched.push_back("_collections");
  store.watch_tables(watched);
  // Read again because the value above was taken before these tables were watched.
  generation = store.watched_generation();
  db::Connection& conn = store.reader();
  auto record = records::find_record(conn, *c, claims->value("id", ""));
  if (!record) return nullptr;
  // The record's tokenKey is part of the signing key, so changing it voids every token issued for
  // that record.
  std::string key = store.token_secret() + record->value("tokenKey", "");
  if (!auth::verify_token(token, key, now)) return nullptr;
  if (!records::sign_in_allowed(*c, *record)) return nullptr;
  auto entry = std::make_shared<db::SignInCache::Entry>();
  entry->rights = records::resolve_rights(conn, *record);
  entry->auth = std::move(*record);
  entry->expires = static_cast<long long>(claims->value("exp", 0.0));
  entry->generation = generation;
  // Inside a read transaction the rows may predate the generation read above: not kept.
  if (sqlite3_get_autocommit(conn.handle())) store.sign_ins().put(token, entry, now);
  return entry;
}

}  // namespace

// Without `strict` a missing or invalid token gives null, leaving the caller to treat the request
// as a guest's.
json authenticate(const db::Store& store, const Request& req, bool strict) {
  if (auto entry = sign_in(store, req)) return entry->auth;
  if (strict) throw ApiError(401, "The request requires valid record authorization token.");
  return nullptr;
}

// Gathers what the access rules may look at: sign-in, rights, body, query, headers and method. An
// invalid token is not an error here; `auth` and `rights` just keep their defaults.
records::Requester requester(const db::Store& store, const Request& req, const json& body) {
  records::Requester who;
  if (auto entry = sign_in(store, req)) {
    who.auth = entry->auth;
    who.rights = entry->rights;
  }
  who.body = body;
  for (const auto& [k, v] : req.query) who.query[k] = v;
  // Dashes become underscores, so "content-type" is found as "content_type".
  for (const auto& [k, v] : req.headers) {
    std::string key = k;
    for (auto& c : key)
      if (c == '-') c = '_';
    who.headers[key] = v;
  }
  who.method = req.method;
  return who;
}

// The result points into `s`, which must outlive it. A missing parameter and an unknown collection
// both give 404.
const schema::Collection& collection_param(const schema::Schema& s, const Request& req) {
  auto it = req.params.find("collection");
  const schema::Collection* c = it == req.params.end() ? nullptr : s.find(it->second);
  if (!c) throw not_found();
  return *c;
}

// Relations are expanded before fields are picked, so `fields` can also name parts of the expanded
// records. `record` is this function's own copy, and expansion changes it in place.
json present(db::Connection& conn, const schema::Schema& s, const schema::Collection& c,
             json record, const records::Requester& who, const Request& req) {
  std::string expand = req.query_value("expand"), fields = req.query_value("fields");
  if (!expand.empty()) records::expand_records(conn, s, c, {&record}, expand, who);
  if (fields.empty()) return record;
  return records::pick_fields(record, fields);
}

std::string issue_token(const db::Store& store, const schema::Collection& c, const json& record) {
  // In seconds: one day for superusers, seven days for others, unless the collection's authToken
  // option sets its own duration.
  long long duration = c.name == schema::kSuperusers ? 86400 : 604800;
  if (auto it = c.auth_options.find("authToken"); it != c.auth_options.end() && it->is_object())
    duration = it->value("duration", duration);
  json claims = {{"id", record.value("id", "")},
                 {"collectionId", c.id},
                 {"type", "auth"},
                 {"refreshable", true},
                 {"exp", unix_now() + duration}};
  return auth::sign_token(claims, store.token_secret() + record.value("tokenKey", ""));
}

}  // namespace qz::api
