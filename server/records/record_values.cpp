/*
 * Turns submitted JSON into storable record values, and stored rows back into the JSON that is
 * answered. prepare_values reads the body key by key, then applies the append and remove keys,
 * then checks constraints, and throws one error holding the refusals it gathered.
 * prepare_server_values does the same work in a single pass when its input is plain fields, and
 * otherwise hands over to prepare_values. row_to_json builds a record from a row, and
 * public_record cuts a record down to what the requester may see. The hooks sit in process-wide
 * statics that their setters change without a lock, so registration belongs before concurrent use.
 */
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "server/auth/password.h"
#include "server/core/api_error.h"
#include "server/core/ids.h"
#include "server/records/records.h"
#include "server/records/server_writes.h"

namespace qz::records {

// Whole numbers answer without a fraction, as the SDK's users expect ("3", not "3.0").
json number_value(double d) {
  // The limit is 2^53, below which a double holds whole numbers exactly. Infinity equals its own
  // floor, so the finite test has to be there to keep it out of the integer cast. 3.0 becomes 3,
  // 2.5 stays a double, and -0.0 becomes plain 0.
  if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
    return static_cast<int64_t>(d);
  return d;
}

namespace {

// Keys the SDK sends along with a record that are not fields.
// Request keys that are not fields, read by the orders' hooks: `if_updated` (the `updated` a
// page read, refused when stale) and `charge_customer` (a new order on term goes on its
// customer's account).
const std::set<std::string> kClientKeys = {"collectionId",    "collectionName", "expand",
                                           "passwordConfirm", "oldPassword",    "if_updated",
                                           "charge_customer"};

// Counts code points, not bytes: a byte of the form 10xxxxxx continues a character and is skipped.
// "café" is 5 bytes and counts as 4.
std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Why a value was refused; callers turn it into a field_error under the field's key.
struct Invalid {
  std::string code, message;
};

// Reads a number leniently: true is 1, null and blank text are 0. Arrays, objects and text that is
// not wholly a number give nullopt.
std::optional<double> to_number(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_null()) return 0.0;
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.find_first_not_of(" \t") == std::string::npos) return 0.0;
    try {
      std::size_t used = 0;
      double d = std::stod(s, &used);
      // stod stops at the first character it cannot use, so "12abc" would pass as 12 without this
      // look at the rest. Trailing spaces and tabs are allowed.
      if (s.find_first_not_of(" \t", used) != std::string::npos) return std::nullopt;
      return d;
    } catch (...) {
      // stod throws both for text with no number in it and for one out of a double's range, such
      // as "1e999".
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Gives the values as text in order of first appearance, with empty ones and duplicates dropped:
// ["a","b","a"] gives a, b. Items that are not strings are kept as their JSON text, so 42 becomes
// "42". Null gives an empty list.
std::vector<std::string> to_string_list(const json& v) {
  std::vector<std::string> out;
  auto add = [&](const json& item) {
    std::string s = item.is_string() ? item.get<std::string>() : item.dump();
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  if (v.is_array()) {
    for (const auto& item : v)
      if (!item.is_null()) add(item);
  } else if (v.is_string()) {
    std::string s = v.get<std::string>();
    // Multipart sends a multi value as JSON text or as a plain single value.
    if (!s.empty() && s.front() == '[') {
      // With exceptions off, malformed text gives a discarded value, which is not an array, so
      // something like "[draft" falls through and is kept as a single value.
      json parsed = json::parse(s, nullptr, false);
      if (parsed.is_array()) return to_string_list(parsed);
    }
    if (!s.empty()) out.push_back(s);
  } else if (!v.is_null()) {
    add(v);
  }
  return out;
}

std::string to_text(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  // Goes through number_value so that 42.0 becomes "42" and not "42.0".
  if (v.is_number_float()) return number_value(v.get<double>()).dump();
  return v.dump();
}

// Normalises one field's value; nullopt with `err` set when it is refused.
std::optional<json> normalize(const schema::Field& f, const json& v, Invalid& err) {
  const std::string& t = f.type;
  if (t == "number") {
    auto d = to_number(v);
    // stod accepts "inf" and "nan", so a parsed number can still be one that JSON cannot carry.
    if (!d || !std::isfinite(*d)) {
      err = {"validation_invalid_number", "Must be a valid number."};
      return std::nullopt;
    }
    return number_value(*d);
  }
  if (t == "bool") {
    if (v.is_boolean()) return v;
    if (v.is_string()) {
      std::string s = v.get<std::string>();
      // Text is matched exactly, case included: "on", which an HTML checkbox submits, is true,
      // while "TRUE" and "yes" are false. Unlike a number or a date, a bool is not refused here.
      return s == "true" || s == "1" || s == "on";
    }
    if (v.is_number()) return v.get<double>() != 0;
    return false;
  }
  if (t == "json") {
    if (v.is_string()) {
      // Multipart text parts carry JSON as text; plain text stays a JSON string.
      json parsed = json::parse(v.get<std::string>(), nullptr, false);
      // Text that happens to be valid JSON changes type: "42" is stored as the number 42 and
      // "null" as null.
      if (!parsed.is_discarded()) return parsed;
    }
    return v;
  }
  // Has to come before the single-value branch, which covers the same types and would reduce a
  // list to one item.
  if (f.multiple()) return json(to_string_list(v));
  if (t == "select" || t == "relation" || t == "file") {
    auto list = to_string_list(v);
    // A single-valued field given several values keeps the last: ["a","b"] stores "b". No value
    // stores the empty string.
    return list.empty() ? json("") : json(list.back());
  }
  if (t == "date" || t == "autodate") {
    std::string s = to_text(v);
    // Empty text or null clears the date, so it must not reach the date parser and be refused.
    if (s.empty()) return json("");
    auto d = query::normalize_datetime(s);
    if (!d) {
      err = {"validation_invalid_date", "Must be a valid date."};
      return std::nullopt;
    }
    return *d;
  }
  return json(to_text(v));
}

// Expects a value that normalize has already shaped, and returns the first rule it breaks, or
// nullopt when it passes.
std::optional<Invalid> check_constraints(const schema::Field& f, const json& v) {
  const std::string& t = f.type;
  // Zero and false count as blank too, so a required number refuses 0 and a required bool has to
  // be true.
  bool empty = v.is_null() || (v.is_string() && v.get<std::string>().empty()) ||
               (v.is_array() && v.empty()) || (v.is_number() && v.get<double>() == 0) ||
               (v.is_boolean() && !v.get<bool>());
  if (f.required && empty && t != "autodate")
    return Invalid{"validation_required", "Cannot be blank."};
  if (t == "text" && v.is_string()) {
    auto len = utf8_length(v.get<std::string>());
    int min = f.option<int>("min", 0), max = f.option<int>("max", 0);
    // An optional text may be left empty even when it has a minimum length. Both limits count
    // characters, not bytes, and 0 means no limit.
    if (len > 0 && min > 0 && len < static_cast<std::size_t>(min))
      return Invalid{"validation_min_text_constraint",
                     "Must be at least " + std::to_string(min) + " character(s)."};
    if (max > 0 && len > static_cast<std::size_t>(max))
      return Invalid{"validation_max_text_constraint",
                     "Must be less than " + std::to_string(max) + " character(s)."};
    std::string pattern = f.option<std::string>("pattern", "");
    if (len > 0 && !pattern.empty()) {
      try {
        // The search accepts a match anywhere in the text, so a pattern that must cover the whole
        // value needs its own ^ and $.
        if (!std::regex_search(v.get<std::string>(), std::regex(pattern)))
          return Invalid{"validation_invalid_format", "Invalid value format."};
      } catch (const std::regex_error&) {
      }
    }
  }
  if (t == "number" && v.is_number()) {
    double d = v.get<double>();
    if (f.option<bool>("onlyInt", false) && std::floor(d) != d)
      return Invalid{"validation_not_an_integer", "Must be an integer."};
    // The bound is looked up directly instead of read with a default of 0, because 0 is a real
    // bound here: min 0 refuses -1, while a missing min sets no limit.
    auto min = f.options.find("min");
    if (min != f.options.end() && min->is_number() && d < min->get<double>())
      return Invalid{"validation_min_number_constraint",
                     "Must be larger than " + min->dump() + "."};
    auto max = f.options.find("max");
    if (max != f.options.end() && max->is_number() && d > max->get<double>())
      return Invalid{"validation_max_number_constraint", "Must be less than " + max->dump() + "."};
  }
  if (t == "email" && v.is_string() && !v.get<std::string>().empty()) {
    // Static, so the expression is compiled once and not again for each value checked.
    static const std::regex email(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
    if (!std::regex_match(v.get<std::string>(), email))
      return Invalid{"validation_is_email", "Must be a valid email address."};
  }
  if (t == "url" && v.is_string() && !v.get<std::string>().empty()) {
    static const std::regex url(R"(^[a-zA-Z][a-zA-Z0-9+.-]*://[^\s]+$)");
    if (!std::regex_match(v.get<std::string>(), url))
      return Invalid{"validation_is_url", "Must be a valid url."};
  }
  if (t == "select") {
    auto allowed = f.option<std::vector<std::string>>("values", {});
    // to_string_list lets one loop serve single and multiple selects. An empty value gives no
    // items and so passes; refusing a blank is the job of the required check.
    for (const auto& item : to_string_list(v))
      if (std::find(allowed.begin(), allowed.end(), item) == allowed.end())
        return Invalid{"validation_invalid_value", "Invalid value " + item + "."};
  }
  if ((t == "select" || t == "relation" || t == "file") && f.multiple() &&
      v.size() > static_cast<std::size_t>(f.max_select()))
    return Invalid{"validation_too_many_values",
                   "Select no more than " + std::to_string(f.max_select()) + "."};
  if (t == "json") {
    // The size is that of the value written out compactly again, so whitespace in the text the
    // client sent does not count.
    int max = f.option<int>("maxSize", 0);
    if (max > 0 && v.dump().size() > static_cast<std::size_t>(max))
      return Invalid{"validation_json_size_limit",
                     "The maximum allowed JSON size is " + std::to_string(max) + " bytes."};
  }
  return std::nullopt;
}

}  // namespace

query::RequestInfo request_info(const Requester& r) {
  query::RequestInfo info;
  info.auth = r.auth;
  // Rights go inside the auth object, so they are left out when there is no signed-in record to
  // hold them.
  if (info.auth.is_object() && !r.rights.is_null()) info.auth["rights"] = r.rights;
  info.body = r.body;
  info.query = r.query;
  info.headers = r.headers;
  info.method = r.method;
  info.context = "default";
  return info;
}

namespace {

// A json or multiple field's stored text as answered: text that does not parse is the field's
// zero value, and a multiple field is always a list.
json json_text_value(const schema::Field& f, const std::string& text) {
  // Parsing without exceptions keeps one unreadable column from failing the read of the whole row.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) parsed = f.zero_value();
  if (f.multiple() && !parsed.is_array()) parsed = json::array();
  return parsed;
}

}  // namespace

// Answers what row_to_json would give for the value once stored, without reading the row back. The
// two must change together, since the result has to match what the column's type does to the
// value.
json stored_as_read(const schema::Field& f, const db::Value& v) {
  if (const auto* text = std::get_if<std::string>(&v))
    return f.multiple() || f.type == "json" ? json_text_value(f, *text) : json(*text);
  if (const auto* whole = std::get_if<int64_t>(&v))
    return f.type == "bool" ? json(*whole != 0) : json(*whole);
  if (const auto* real = std::get_if<double>(&v)) {
    // The range test also keeps infinity, which equals its own truncation, away from the cast.
    // Both ends are excluded: 2.0 becomes 2, while 2^63 and -2^63 stay real.
    double d = *real;
    // A numeric column keeps a whole real that fits 64 bits as an integer.
    if (d == std::trunc(d) && d > -9223372036854775808.0 && d < 9223372036854775808.0)
      return static_cast<int64_t>(d);
    // What arrives here is fractional, not finite or beyond 64 bits, so number_value leaves it a
    // double.
    return number_value(d);
  }
  return f.zero_value();
}

// Builds the record from the statement's current row, so the caller must have stepped it first.
// NULL columns become the field's zero value.
json row_to_json(const Collection& c, const db::Statement& st) {
  json out = json::object();
  const int columns = st.columns();
  for (int i = 0; i < columns; ++i) {
    const std::string name = st.column_name(i);
    // A row of the whole table has its columns in the fields' order: the field at the same place
    // is the column's, and the wide tables (orders) are not searched name by name.
    const std::size_t at = static_cast<std::size_t>(i);
    // The name is compared even when the position fits, because a query that selects some columns,
    // or orders them differently, would otherwise put values under the wrong field. The search by
    // name is the fallback.
    const schema::Field* f =
        at < c.fields.size() && c.fields[at].name == name ? &c.fields[at] : c.field(name);
    // A column that matches no field is left out of the answer.
    if (!f) continue;
    json& slot = out[f->name];
    int type = st.column_type(i);
    if (type == SQLITE_NULL) {
      slot = f->zero_value();
    } else if (f->type == "number") {
      // Integers are read as integers because going through a double would lose digits above 2^53.
      slot = type == SQLITE_INTEGER ? json(st.integer(i)) : number_value(st.real(i));
    } else if (f->type == "bool") {
      // A bool column may hold text, in which case "true" and "1" count as true.
      if (type == SQLITE_TEXT) {
        std::string_view text = st.text_view(i);
        slot = text == "true" || text == "1";
      } else {
        slot = st.integer(i) != 0;
      }
    } else if (f->type == "json" || f->multiple()) {
      slot = json_text_value(*f, st.text(i));
    } else {
      slot = st.text(i);
    }
  }
  // Written after the columns, so the collection's own identity wins over a field of the same
  // name.
  out["collectionId"] = c.id;
  out["collectionName"] = c.name;
  return out;
}

namespace {

// The static is built on first use, so a hook can be registered from another file's static
// initialiser whatever the order they run in. The registries below follow the same pattern.
std::map<std::string, Visibility>& visibilities() {
  static std::map<std::string, Visibility> registry;
  return registry;
}

std::map<std::string, Unfilterable>& unfilterables() {
  static std::map<std::string, Unfilterable> registry;
  return registry;
}

SignInGate& sign_in_gate() {
  static SignInGate gate;
  return gate;
}

RightsResolver& rights_resolver() {
  static RightsResolver fn;
  return fn;
}

}  // namespace

// A collection has one visibility hook; setting it again replaces the earlier one.
void set_visibility(const std::string& collection, Visibility fn) {
  visibilities()[collection] = std::move(fn);
}

bool has_visibility(const std::string& collection) { return visibilities().count(collection) > 0; }

namespace {
std::set<std::string>& replaying_collections() {
  static std::set<std::string> names;
  return names;
}
}  // namespace

void set_create_replays(const std::string& collection) {
  replaying_collections().insert(collection);
}

bool create_replays(const std::string& collection) {
  return replaying_collections().count(collection) > 0;
}

void set_unfilterable(const std::string& collection, Unfilterable fn) {
  unfilterables()[collection] = std::move(fn);
}

// Names the fields this requester may not filter by: the email of an auth collection, then
// whatever the collection's own hook adds. A superuser has no such limits.
std::vector<std::string> unfilterable_fields(const Collection& c, const Requester& who) {
  if (who.superuser()) return {};
  std::vector<std::string> out;
  // An address is answered only when its owner made it visible, which a filter cannot tell.
  if (c.is_auth()) out.push_back("email");
  if (auto it = unfilterables().find(c.name); it != unfilterables().end()) {
    auto more = it->second(c, who);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

void set_sign_in_gate(SignInGate gate) { sign_in_gate() = std::move(gate); }

namespace {
std::vector<std::string>& rights_tables() {
  static std::vector<std::string> tables;
  return tables;
}
}  // namespace

// The resolver and the tables it reads are replaced together, so that rights_reads keeps
// describing the resolver in use.
void set_rights_resolver(RightsResolver fn, std::vector<std::string> reads) {
  rights_resolver() = std::move(fn);
  rights_tables() = std::move(reads);
}

const std::vector<std::string>& rights_reads() { return rights_tables(); }

// Gives null when no resolver is set or nobody is signed in, which is also the value request_info
// takes to mean there are no rights to add.
json resolve_rights(db::Connection& conn, const json& auth) {
  const RightsResolver& fn = rights_resolver();
  return fn && auth.is_object() ? fn(conn, auth) : json();
}

// Without a gate, sign-in is allowed for any record.
bool sign_in_allowed(const Collection& c, const json& record) {
  const SignInGate& gate = sign_in_gate();
  return !gate || gate(c, record);
}

// Works on its own copy of the record. Hidden and password fields go first and the collection's
// hook runs last, so the hook sees the record already reduced and has the final say.
json public_record(const Collection& c, json full, const Requester& who) {
  for (const auto& f : c.fields)
    if (f.hidden || f.type == "password") full.erase(f.name);
  if (c.is_auth()) {
    // The collection has to match as well as the id, because records of two collections could
    // share an id.
    bool own = who.auth.is_object() && who.auth.value("collectionId", "") == c.id &&
               who.auth.value("id", "") == full.value("id", "");
    // A record without emailVisibility is treated as private.
    if (!own && !who.superuser() && !full.value("emailVisibility", false)) full.erase("email");
  }
  if (auto it = visibilities().find(c.name); it != visibilities().end()) it->second(full, who);
  return full;
}

// A null current means create, anything else an update. Returns the full set of values, not just
// the changed ones, or throws with the field errors collected over the three passes.
json prepare_values(const Schema&, const Collection& c, const json& body, const json& current,
                    bool superuser) {
  if (!body.is_object())
    throw bad_request("Failed to load the submitted data due to invalid formatting.");
  bool creating = current.is_null();
  json values = json::object();
  if (creating) {
    // Starting from zero values gives a create an entry for each field, including those the body
    // leaves out.
    for (const auto& f : c.fields) values[f.name] = f.zero_value();
  } else {
    values = current;
  }
  json errors = json::object();
  // Fields whose value came from this body; the last pass uses it to decide what an update checks.
  std::set<std::string> touched;

  // One "name+", "name-" or "+name" key, held back until the plain values are in place. That way
  // {"total": 10, "total+": 5} gives 15 whichever key is met first.
  struct Modifier {
    std::string key, name;
    char op;  // '+' append/increment, '^' prepend, '-' remove/decrement
    json value;
  };
  std::vector<Modifier> modifiers;

  for (const auto& [key, v] : body.items()) {
    if (kClientKeys.count(key)) continue;
    std::string name = key;
    char op = 0;
    // The length test leaves a lone "+" or "-" as a name, where stripping it would leave nothing
    // to look up.
    if (name.size() > 1 && name.back() == '+') {
      op = '+';
      name.pop_back();
    } else if (name.size() > 1 && name.back() == '-') {
      op = '-';
      name.pop_back();
    } else if (name.size() > 1 && name.front() == '+') {
      op = '^';
      name.erase(0, 1);
    }
    const schema::Field* f = c.field(name);
    if (name == "id") {
      if (op) {
        errors[key] = field_error("validation_unknown_field", "Unknown field.");
        continue;
      }
      std::string id = to_text(v);
      if (!creating) {
        // Sending the record's own id back is accepted, since clients return whole records; a
        // different one is refused.
        if (!id.empty() && id != current.value("id", ""))
          errors["id"] = field_error("validation_id_change", "The record id cannot be changed.");
      } else if (!id.empty()) {
        if (!is_valid_record_id(id) || id.size() < 5 || id.size() > 50)
          errors["id"] = field_error("validation_invalid_id", "Invalid record id.");
        else
          values["id"] = id;
      }
      continue;
    }
    if (f && f->type == "autodate") {
      // A client date is kept only where the schema allows it; otherwise ignored, since the
      // pages send back whole records they read.
      if (!op && (f->option<bool>("allowClientValue", false) || superuser)) {
        Invalid err;
        auto n = normalize(*f, v, err);
        // An empty date is ignored instead of stored, so it cannot wipe the value already there.
        if (n && !n->get<std::string>().empty()) {
          values[name] = *n;
          touched.insert(name);
        } else if (!n) {
          errors[key] = field_error(err.code, err.message);
        }
      }
      continue;
    }
    // Only a superuser vouches for an address; a self-service value is dropped.
    if (c.is_auth() && name == "verified" && !superuser) continue;
    // tokenKey answers like an unknown field even where the collection has one, for superusers
    // too.
    if (!f || name == "tokenKey") {
      errors[key] = field_error("validation_unknown_field", "Unknown field \"" + key + "\".");
      continue;
    }
    // Comes before the password branch, so "password+" ends as an unknown field and is not hashed.
    if (op) {
      modifiers.push_back({key, name, op, v});
      continue;
    }
    if (f->type == "password") {
      std::string pw = to_text(v);
      // A blank password on an update means it stays as it is. On a create it goes on and fails
      // the length check.
      if (pw.empty() && !creating) continue;
      auto confirm = body.find("passwordConfirm");
      int min = f->option<int>("min", 8);
      // The floor of 1 refuses an empty password even if the schema sets min to 0.
      if (utf8_length(pw) < static_cast<std::size_t>(std::max(min, 1))) {
        errors[key] = field_error("validation_min_text_constraint",
                                  "Must be at least " + std::to_string(min) + " character(s).");
      } else if (confirm != body.end() && to_text(*confirm) != pw) {
        errors["passwordConfirm"] =
            field_error("validation_values_mismatch", "Values don't match.");
      } else {
        values[name] = auth::hash_password(pw);
        // A new password ends every session of the old one.
        values["tokenKey"] = random_id(50);
      }
      continue;
    }
    if (f->type == "file") continue;  // uploads are merged by the files layer
    Invalid err;
    auto n = normalize(*f, v, err);
    if (!n) {
      errors[key] = field_error(err.code, err.message);
      continue;
    }
    values[name] = std::move(*n);
    touched.insert(name);
  }

  for (const auto& m : modifiers) {
    // Safe to dereference, because a key with no matching field was refused before it could be
    // queued.
    const schema::Field& f = *c.field(m.name);
    if (f.type == "number" && m.op != '^') {
      auto delta = to_number(m.value);
      // The base is read from values and not from current, so modifiers on one field add up: 10
      // with "+5" and then "-2" gives 13. Adding to a prepend on a number is not supported and
      // ends as an unknown field.
      auto base = to_number(values[m.name]);
      if (!delta || !base) {
        errors[m.key] = field_error("validation_invalid_number", "Must be a valid number.");
        continue;
      }
      values[m.name] = number_value(m.op == '+' ? *base + *delta : *base - *delta);
    } else if (f.multiple() && f.type != "file") {
      auto list = to_string_list(values[m.name]);
      auto items = to_string_list(m.value);
      if (m.op == '-') {
        // Items the list does not hold are ignored.
        std::erase_if(list, [&](const std::string& s) {
          return std::find(items.begin(), items.end(), s) != items.end();
        });
      } else {
        // Filtering out what is already listed keeps the values unique, and inserting the rest as
        // a block keeps their order: prepending a, b to [b, c] gives [a, b, c].
        std::vector<std::string> fresh;
        for (const auto& i : items)
          if (std::find(list.begin(), list.end(), i) == list.end()) fresh.push_back(i);
        list.insert(m.op == '^' ? list.begin() : list.end(), fresh.begin(), fresh.end());
      }
      values[m.name] = list;
    } else if (f.type == "file") {
      continue;
    } else {
      errors[m.key] = field_error("validation_unknown_field", "Unknown field \"" + m.key + "\".");
      continue;
    }
    touched.insert(m.name);
  }

  for (const auto& f : c.fields) {
    if (f.type == "password") {
      if (creating && values[f.name].get<std::string>().empty() && !errors.contains(f.name))
        errors[f.name] = field_error("validation_required", "Cannot be blank.");
      continue;
    }
    if (f.name == "id" || f.name == "tokenKey" || f.type == "file") continue;
    // An update leaves untouched optional fields alone, so an old value that no longer meets the
    // schema does not block an unrelated edit. Required fields are checked even when untouched.
    if (!creating && !touched.count(f.name) && !f.required) continue;
    // Keeps the more exact error from an earlier pass instead of replacing it with a constraint
    // error on a value that was not stored.
    if (errors.contains(f.name)) continue;
    if (auto bad = check_constraints(f, values[f.name]))
      errors[f.name] = field_error(bad->code, bad->message);
  }
  if (!errors.empty())
    throw bad_request(creating ? "Failed to create record." : "Failed to update record.", errors);
  return values;
}

namespace {

// A field the server fills with a plain value: not the id, a password, a file or a date stamped
// on save, which the client's path handles.
bool plain_field(const schema::Field& f) {
  return f.name != "id" && f.name != "tokenKey" && f.type != "password" && f.type != "file" &&
         f.type != "autodate";
}

}  // namespace

// Prepares a create from the server's own code, with a superuser's permissions. The quick path is
// for plain field values; anything needing special handling takes the route a client's body does.
json prepare_server_values(const Schema& s, const Collection& c, const json& fields) {
  // Counts the keys that name a field. A total below the size of the input means some key is
  // something else, such as "label+" or "collectionName", which prepare_values knows how to treat.
  std::size_t given = 0;
  bool plain = fields.is_object() && !c.is_auth();
  for (const auto& f : c.fields)
    if (fields.contains(f.name)) {
      ++given;
      plain = plain && plain_field(f);
    }
  if (!plain || given != fields.size()) return prepare_values(s, c, fields, nullptr, true);
  // One pass: each field normalised and checked as a create does, the others zero.
  json values = json::object();
  json errors = json::object();
  for (const auto& f : c.fields) {
    auto at = fields.find(f.name);
    json value = f.zero_value();
    if (at != fields.end()) {
      Invalid err;
      auto n = normalize(f, *at, err);
      if (!n) {
        errors[f.name] = field_error(err.code, err.message);
        // Skips the constraint check, as there is no normalised value to check and the field
        // already has its error.
        continue;
      }
      value = std::move(*n);
    }
    // Fields left out are checked as zero values too, which is how a missing required field gets
    // refused.
    if (f.name != "id" && f.name != "tokenKey" && f.type != "file")
      if (auto bad = check_constraints(f, value))
        errors[f.name] = field_error(bad->code, bad->message);
    values[f.name] = std::move(value);
  }
  if (!errors.empty()) throw bad_request("Failed to create record.", errors);
  return values;
}

}  // namespace qz::records
