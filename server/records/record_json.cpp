#include "server/records/record_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// with nothing to escape: sixteen (or eight) bytes are checked at a time, and only the last few
// byte by byte.
std::size_t plain_run(std::string_view text, std::size_t from) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = from;
#if defined(__SSE2__)
  // As signed bytes, the controls and every byte of 0x80 or more are below 0x20.
  const __m128i space = _mm_set1_epi8(0x20), quote = _mm_set1_epi8('"'),
                slash = _mm_set1_epi8('\\');
  for (; i + 16 <= text.size(); i += 16) {
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    __m128i odd = _mm_or_si128(_mm_cmplt_epi8(w, space),
                               _mm_or_si128(_mm_cmpeq_epi8(w, quote), _mm_cmpeq_epi8(w, slash)));
    if (int mask = _mm_movemask_epi8(odd)) return i + __builtin_ctz(mask) - from;
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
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

// The most room `text` can take escaped inside a JSON string: a control byte becomes six.
constexpr std::size_t escaped_room(std::size_t size) { return 6 * size; }

// Writes `text` escaped as inside a JSON string, without the quotes around it, at `at`, which
// has escaped_room(text.size()) bytes; answers the end of what it wrote.
char* write_json_chars(char* at, std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  char* const start = at;
  auto put = [&at](std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  };
  for (std::size_t i = 0; i < text.size();) {
    // Plain bytes go in runs.
    std::size_t run = plain_run(text, i);
    put(text.substr(i, run));
    i += run;
    if (i == text.size()) break;
    auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      std::size_t n = utf8_sequence(text, i);
      if (n == 0) {
        // Rare: the library's own replacement rules decide (three bytes for each bad one).
        std::string dumped;
        append_dump(dumped, json(std::string(text)));
        at = start;
        put(std::string_view(dumped).substr(1, dumped.size() - 2));
        return at;
      }
      put(text.substr(i, n));
      i += n;
      continue;
    }
    switch (b) {
      case '"':
        put("\\\"");
        break;
      case '\\':
        put("\\\\");
        break;
      case '\b':
        put("\\b");
        break;
      case '\f':
        put("\\f");
        break;
      case '\n':
        put("\\n");
        break;
      case '\r':
        put("\\r");
        break;
      case '\t':
        put("\\t");
        break;
      default:
        if (b < 0x20) {
          put("\\u00");
          *at++ = kHex[b >> 4];
          *at++ = kHex[b & 0xF];
        } else {
          *at++ = static_cast<char>(b);
        }
    }
    ++i;
  }
  return at;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + escaped_room(text.size()) + 2);
  char* at = out.data() + start;
  *at++ = '"';
  at = write_json_chars(at, text);
  *at++ = '"';
  out.resize(static_cast<std::size_t>(at - out.data()));
}

RecordJson::RecordJson(const Collection& c, const db::Statement& st, const Requester& who,
                       std::vector<Extra> extras)
    : c_(c), who_(who), extras_(std::move(extras)), through_tree_(has_visibility(c.name)) {
  if (through_tree_) return;
  auto extra_named = [&](const std::string& name) {
    return std::any_of(extras_.begin(), extras_.end(),
                       [&](const Extra& e) { return e.name == name; });
  };
  auto extra_column = [&](int i) {
    return std::any_of(extras_.begin(), extras_.end(),
                       [&](const Extra& e) { return e.column == i; });
  };
  std::vector<std::pair<std::string, Member>> named;
  for (int i = 0; i < st.columns(); ++i) {
    if (extra_column(i)) continue;
    std::string name = st.column_name(i);
    if (name == "id") id_column_ = i;
    if (name == "emailVisibility") email_visibility_column_ = i;
    const schema::Field* f = c.field(name);
    if (!f || name == "collectionId" || name == "collectionName") continue;
    if (f->hidden || f->type == "password" || extra_named(name)) continue;
    Member m{"", i, f, Kind::Text, c.is_auth() && name == "email"};
    if (f->type == "number") {
      m.kind = Kind::Number;
    } else if (f->type == "bool") {
      m.kind = Kind::Bool;
    } else if (f->multiple() || f->type == "json") {
      m.kind = Kind::Parsed;
    }
    named.emplace_back(std::move(name), std::move(m));
  }
  Member collection_id{"", -1, nullptr, Kind::Constant, false}, collection_name = collection_id;
  append_json_string(collection_id.text, c.id);
  append_json_string(collection_name.text, c.name);
  named.emplace_back("collectionId", std::move(collection_id));
  named.emplace_back("collectionName", std::move(collection_name));
  for (const Extra& e : extras_) {
    static constexpr Kind kKinds[] = {Kind::Integer, Kind::Real, Kind::Flag, Kind::Text};
    named.emplace_back(e.name,
                       Member{"", e.column, nullptr, kKinds[static_cast<int>(e.type)], false});
  }
  // The tree keeps its members sorted by name.
  std::sort(named.begin(), named.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [name, m] : named) {
    std::string text = ",";
    append_json_string(text, name);
    text += ':';
    // A text's opening quote, and a constant's whole value, go with the key.
    if (m.kind == Kind::Text) text += '"';
    if (m.kind == Kind::Constant) text += m.text;
    m.text = std::move(text);
    members_.push_back(std::move(m));
  }
  values_.resize(members_.size());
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

void RecordJson::append(std::string& out, const db::Statement& st) const {
  if (through_tree_) {
    json record = public_record(c_, row_to_json(c_, st), who_);
    for (const Extra& e : extras_) {
      json& slot = record[e.name];
      switch (e.type) {
        case Extra::Type::Integer:
          slot = st.integer(e.column);
          break;
        case Extra::Type::Real:
          slot = st.real(e.column);
          break;
        case Extra::Type::Bool:
          slot = st.integer(e.column) != 0;
          break;
        case Extra::Type::Text:
          slot = st.text(e.column);
          break;
      }
    }
    append_dump(out, record);
    return;
  }
  bool email = email_shown(st);
  // Each value is read once, then the record is written into room made once for all of it.
  std::size_t room = 2;
  for (std::size_t k = 0; k < members_.size(); ++k) {
    const Member& m = members_[k];
    Value& v = values_[k];
    room += m.text.size();
    v.integer = false;
    if (m.kind == Kind::Constant) {
      v.text = {};
      continue;
    }
    if (m.kind == Kind::Text) {
      // A NULL reads as the empty text, the zero value of every field written as text.
      v.text = st.text_view(m.column);
      v.plain = plain_run(v.text, 0) == v.text.size();
      room += (v.plain ? v.text.size() : escaped_room(v.text.size())) + 1;
      continue;
    }
    if (m.kind == Kind::Integer) {
      v.integer = true;
      room += 20;
      continue;
    }
    int type = st.column_type(m.column);
    if (m.kind == Kind::Number && type == SQLITE_INTEGER) {
      v.integer = true;
      room += 20;
      continue;
    }
    v.made.clear();
    if (m.kind == Kind::Real) {
      // As the tree writes a double (a whole one with its ".0").
      append_dump(v.made, json(st.real(m.column)));
    } else if (m.kind == Kind::Flag) {
      v.made = st.integer(m.column) != 0 ? "true" : "false";
    } else if (type == SQLITE_NULL) {
      append_dump(v.made, m.field->zero_value());
    } else if (m.kind == Kind::Number) {
      json n = number_value(st.real(m.column));
      if (n.is_number_integer())
        append_integer(v.made, n.get<int64_t>());
      else
        append_dump(v.made, n);
    } else if (m.kind == Kind::Bool) {
      v.made = stored_bool(st, m.column) ? "true" : "false";
    } else {
      json parsed = json::parse(st.text_view(m.column), nullptr, false);
      if (parsed.is_discarded()) parsed = m.field->zero_value();
      if (m.field->multiple() && !parsed.is_array()) parsed = json::array();
      append_dump(v.made, parsed);
    }
    v.text = v.made;
    room += v.text.size();
  }
  const std::size_t start = out.size();
  out.resize(start + room);
  char* const open = out.data() + start;
  char* at = open;
  for (std::size_t k = 0; k < members_.size(); ++k) {
    const Member& m = members_[k];
    if (m.email && !email) continue;
    // Every member starts with its comma; the first one's becomes the brace.
    std::memcpy(at, m.text.data(), m.text.size());
    at += m.text.size();
    const Value& v = values_[k];
    if (v.integer) {
      at = std::to_chars(at, at + 20, st.integer(m.column)).ptr;
    } else if (m.kind == Kind::Text) {
      if (v.plain) {
        if (!v.text.empty()) std::memcpy(at, v.text.data(), v.text.size());
        at += v.text.size();
      } else {
        at = write_json_chars(at, v.text);
      }
      *at++ = '"';
    } else if (m.kind != Kind::Constant) {
      std::memcpy(at, v.text.data(), v.text.size());
      at += v.text.size();
    }
  }
  *open = '{';
  *at++ = '}';
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace qz::records
