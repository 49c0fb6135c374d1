#include "server/records/record_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace qz::records {

namespace {

// The length of the well-formed UTF-8 sequence at `s[i]` (a byte of 0x80 or more), or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) -> unsigned {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u;
  };
  unsigned b0 = at(i), b1 = at(i + 1);
  auto tail = [](unsigned b) { return b >= 0x80 && b <= 0xBF; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return tail(b1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
    return b1 >= lo && b1 <= hi && tail(at(i + 2)) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    unsigned lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
    return b1 >= lo && b1 <= hi && tail(at(i + 2)) && tail(at(i + 3)) ? 4 : 0;
  }
  return 0;
}

void append_integer(std::string& out, int64_t v) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

void append_dump(std::string& out, const json& value) {
  out += value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool stored_bool(const db::Statement& st, int i) {
  if (st.column_type(i) == SQLITE_TEXT) {
    auto t = st.text_view(i);
    return t == "true" || t == "1";
  }
  return st.integer(i) != 0;
}

// The bytes a JSON string cannot hold as they are: controls, the quote, the backslash, and every
// byte of a multi-byte sequence (checked before it is copied).
constexpr std::array<bool, 256> kNotPlain = [] {
  std::array<bool, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = b < 0x20 || b >= 0x80 || b == '"' || b == '\\';
  return t;
}();

// How many bytes from `from` on need no escaping. A page writes a few hundred short texts, most
// with nothing to escape: eight bytes are checked at a time, and a word with any byte that may
// need it is looked at byte by byte.
std::size_t plain_run(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    std::uint64_t quote = w ^ (kOnes * '"'), slash = w ^ (kOnes * '\\');
    // A byte below 0x20, a zero byte of `quote` or `slash`, or a byte of 0x80 or more.
    std::uint64_t maybe =
        ((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | w;
    if (maybe & kHighs) break;
  }
  while (i < text.size() && !kNotPlain[bytes[i]]) ++i;
  return i - from;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  const std::size_t start = out.size();
  if (plain_run(text, 0) == text.size()) {
    out.resize(start + text.size() + 2);
    char* at = out.data() + start;
    at[0] = '"';
    if (!text.empty()) std::memcpy(at + 1, text.data(), text.size());
    at[text.size() + 1] = '"';
    return;
  }
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    // Plain bytes go in runs.
    std::size_t run = plain_run(text, i);
    out.append(text.data() + i, run);
    i += run;
    if (i == text.size()) break;
    auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      std::size_t n = utf8_sequence(text, i);
      if (n == 0) {
        // Rare: the library's own replacement rules decide.
        out.resize(start);
        append_dump(out, json(std::string(text)));
        return;
      }
      out.append(text.data() + i, n);
      i += n;
      continue;
    }
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out.push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 0xF]);
        } else {
          out.push_back(static_cast<char>(b));
        }
    }
    ++i;
  }
  out.push_back('"');
}

RecordJson::RecordJson(const Collection& c, const db::Statement& st, const Requester& who)
    : c_(c), who_(who), through_tree_(has_visibility(c.name)) {
  if (through_tree_) return;
  auto key = [](std::string_view name) {
    std::string k;
    append_json_string(k, name);
    return k + ":";
  };
  for (int i = 0; i < st.columns(); ++i) {
    std::string name = st.column_name(i);
    if (name == "id") id_column_ = i;
    if (name == "emailVisibility") email_visibility_column_ = i;
    const schema::Field* f = c.field(name);
    if (!f || name == "collectionId" || name == "collectionName") continue;
    if (f->hidden || f->type == "password") continue;
    Member m{key(name), i, f, Kind::Constant, "", false};
    if (f->type == "number") {
      m.kind = Kind::Number;
    } else if (f->type == "bool") {
      m.kind = Kind::Bool;
    } else if (f->multiple() || f->type == "json") {
      m.kind = Kind::Parsed;
    } else {
      m.kind = Kind::Text;
    }
    m.email = c.is_auth() && name == "email";
    members_.push_back(std::move(m));
  }
  members_.push_back({key("collectionId"), -1, nullptr, Kind::Constant, "", false});
  append_json_string(members_.back().constant, c.id);
  members_.push_back({key("collectionName"), -1, nullptr, Kind::Constant, "", false});
  append_json_string(members_.back().constant, c.name);
  // The tree keeps its members sorted by name.
  std::sort(members_.begin(), members_.end(),
            [](const Member& a, const Member& b) { return a.key < b.key; });
  check_email_ = c.is_auth() && !who.superuser();
  if (who.auth.is_object() && who.auth.value("collectionId", "") == c.id)
    own_id_ = who.auth.value("id", "");
}

bool RecordJson::email_shown(const db::Statement& st) const {
  if (!check_email_) return true;
  if (!own_id_.empty() && id_column_ >= 0 && st.text_view(id_column_) == own_id_) return true;
  return email_visibility_column_ >= 0 && st.column_type(email_visibility_column_) != SQLITE_NULL &&
         stored_bool(st, email_visibility_column_);
}

void RecordJson::append_value(std::string& out, const Member& m, const db::Statement& st) const {
  if (m.kind == Kind::Constant) {
    out += m.constant;
    return;
  }
  int type = st.column_type(m.column);
  if (type == SQLITE_NULL) {
    append_dump(out, m.field->zero_value());
    return;
  }
  switch (m.kind) {
    case Kind::Number:
      if (type == SQLITE_INTEGER) {
        append_integer(out, st.integer(m.column));
      } else {
        json n = number_value(st.real(m.column));
        if (n.is_number_integer())
          append_integer(out, n.get<int64_t>());
        else
          append_dump(out, n);
      }
      break;
    case Kind::Bool:
      out += stored_bool(st, m.column) ? "true" : "false";
      break;
    case Kind::Parsed: {
      json parsed = json::parse(st.text_view(m.column), nullptr, false);
      if (parsed.is_discarded()) parsed = m.field->zero_value();
      if (m.field->multiple() && !parsed.is_array()) parsed = json::array();
      append_dump(out, parsed);
      break;
    }
    default:
      append_json_string(out, st.text_view(m.column));
  }
}

void RecordJson::append(std::string& out, const db::Statement& st) const {
  if (through_tree_) {
    append_dump(out, public_record(c_, row_to_json(c_, st), who_));
    return;
  }
  bool email = email_shown(st);
  out.push_back('{');
  bool first = true;
  for (const auto& m : members_) {
    if (m.email && !email) continue;
    if (!first) out.push_back(',');
    first = false;
    out += m.key;
    append_value(out, m, st);
  }
  out.push_back('}');
}

}  // namespace qz::records
