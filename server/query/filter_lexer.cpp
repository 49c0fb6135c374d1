/*
 * Splits filter text into tokens for the parser in one pass from left to right. At each position
 * tokenize skips blanks and comments, then tries parentheses, joiners, text, numbers, names and
 * operators in turn. Quoted text is decoded here, so the parser sees the plain value, and a dotted
 * path stays one token. The first error ends the scan, and an End token closes every successful
 * list.
 */
#include <array>
#include <cstdint>

#include "server/query/filter_parser.h"

namespace qz::query {
namespace {

// "@" may only open a name, as in @request. Digits cannot open one, but may open a later segment
// of a path, as in meta.items.0.name.
bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '@';
}
bool is_ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Positions are byte offsets from 0 and are reported from 1.
QueryError error_at(std::size_t pos, std::string_view what) {
  return QueryError{"Invalid filter: " + std::string(what) + " at character " +
                    std::to_string(pos + 1) + "."};
}

// Writes one code point as one to four bytes of UTF-8, six bits in each trailing byte. U+00FC
// becomes C3 BC. Surrogates must be joined or refused before the call.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at text[pos..]; -1 when malformed.
int32_t read_hex4(std::string_view text, std::size_t pos) {
  if (pos + 4 > text.size()) return -1;
  int32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    int digit = hex_value(text[pos + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Quoted text starting at text[start] (the quote). Escapes follow JSON, because the SDK's
// filter() quotes values with JSON.stringify; \' is accepted too, and a backslash before any
// other character stands for itself.
Result<std::size_t> scan_string(std::string_view text, std::size_t start, std::string& out) {
  const char quote = text[start];
  std::size_t i = start + 1;
  while (i < text.size()) {
    char c = text[i];
    if (c == quote) return i + 1;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    // A backslash as the last character has nothing to escape, so the text counts as unterminated.
    if (i + 1 >= text.size()) break;
    char e = text[i + 1];
    i += 2;
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\'':
        out += '\'';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        int32_t cp = read_hex4(text, i);
        if (cp < 0) return error_at(i - 2, "malformed \\u escape");
        i += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          int32_t low = -1;
          // A high surrogate needs a low one right behind it. A missing or malformed partner
          // leaves low at -1, which the range check refuses too.
          if (i + 1 < text.size() && text[i] == '\\' && text[i + 1] == 'u')
            low = read_hex4(text, i + 2);
          if (low < 0xDC00 || low > 0xDFFF) return error_at(i - 6, "unpaired surrogate escape");
          i += 6;
          // Joins the ten low bits of each half: D83C and DF55 give 0x10000 + 0xF000 + 0x355 =
          // 0x1F355.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          return error_at(i - 6, "unpaired surrogate escape");
        }
        append_utf8(out, static_cast<uint32_t>(cp));
        break;
      }
      default:
        // Keeps the backslash, so "\q" yields both characters.
        out += '\\';
        out += e;
    }
  }
  return error_at(start, "unterminated text");
}

// Operators, longest first so that "?!=" is not read as "?" "!=".
constexpr std::array<std::string_view, 16> kOperators = {
    "?!~", "?!=", "?>=", "?<=", "?=", "?~", "?>", "?<", "!=", "!~", ">=", "<=", "=", "~", ">", "<"};

}  // namespace

Result<std::vector<Token>> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    const std::size_t start = i;
    if (c == '(' || c == ')') {
      tokens.push_back({c == '(' ? TokenType::LeftParen : TokenType::RightParen, {c}, start});
      ++i;
      continue;
    }
    // substr stops at the end of the text, so no length check is needed. A single "&" or "|"
    // matches nothing here or below and is refused as unexpected.
    if (text.substr(i, 2) == "&&" || text.substr(i, 2) == "||") {
      tokens.push_back(
          {c == '&' ? TokenType::And : TokenType::Or, std::string(text.substr(i, 2)), start});
      i += 2;
      continue;
    }
    if (c == '"' || c == '\'') {
      std::string value;
      auto end = scan_string(text, i, value);
      if (auto* err = std::get_if<QueryError>(&end)) return *err;
      tokens.push_back({TokenType::String, std::move(value), start});
      i = std::get<std::size_t>(end);
      continue;
    }
    // A sign belongs to a number only when a digit or a dot follows directly. There is no
    // arithmetic, so any other "-" is an error, which also rules out "--" comments.
    if (is_digit(c) || ((c == '-' || c == '+' || c == '.') && i + 1 < text.size() &&
                        (is_digit(text[i + 1]) || (text[i + 1] == '.' && c != '.')))) {
      std::size_t j = i;
      if (text[j] == '-' || text[j] == '+') ++j;
      // Shared by both sides of the dot: "5." and ".5" pass, while "-." has no digit and is
      // refused.
      bool digits = false;
      while (j < text.size() && is_digit(text[j])) ++j, digits = true;
      if (j < text.size() && text[j] == '.') {
        ++j;
        while (j < text.size() && is_digit(text[j])) ++j, digits = true;
      }
      if (!digits) return error_at(start, "malformed number");
      if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        if (k >= text.size() || !is_digit(text[k])) return error_at(start, "malformed number");
        while (k < text.size() && is_digit(text[k])) ++k;
        j = k;
      }
      // Refuses "12abc" and "1.2.3" as a whole, instead of splitting them into two tokens.
      if (j < text.size() && (is_ident_char(text[j]) || text[j] == '.'))
        return error_at(start, "malformed number");
      tokens.push_back({TokenType::Number, std::string(text.substr(i, j - i)), start});
      i = j;
      continue;
    }
    if (is_ident_start(c)) {
      std::size_t j = i + 1;
      while (j < text.size() && is_ident_char(text[j])) ++j;
      // Takes a dot only when a name character follows, so a trailing or doubled dot is left for
      // the malformed name check below.
      while (j + 1 < text.size() && text[j] == '.' && is_ident_char(text[j + 1])) {
        ++j;
        while (j < text.size() && is_ident_char(text[j])) ++j;
      }
      // The modifier stays in the token text, so that a later message can name it, as with
      // ":length".
      if (j < text.size() && text[j] == ':') {
        ++j;
        std::size_t mod = j;
        while (j < text.size() && is_ident_char(text[j])) ++j;
        if (j == mod) return error_at(start, "missing modifier name after \":\"");
      }
      if (j < text.size() && (text[j] == '.' || text[j] == '@'))
        return error_at(start, "malformed name");
      std::string word(text.substr(i, j - i));
      // Keywords are case-sensitive and must be the whole word: "True" and "a.true" are
      // identifiers.
      TokenType type = (word == "true" || word == "false" || word == "null")
                           ? TokenType::Keyword
                           : TokenType::Identifier;
      tokens.push_back({type, std::move(word), start});
      i = j;
      continue;
    }
    bool matched = false;
    for (std::string_view op : kOperators) {
      if (text.substr(i, op.size()) == op) {
        tokens.push_back({TokenType::Operator, std::string(op), start});
        i += op.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // Only printable ASCII is echoed: the message goes into a JSON answer and must stay valid
    // UTF-8.
    if (c > ' ' && c < 0x7f)
      return error_at(start, "unexpected character \"" + std::string(1, c) + "\"");
    return error_at(start, "unexpected character");
  }
  // The parser stops on this token and uses its position for errors at the end of the text.
  tokens.push_back({TokenType::End, "", text.size()});
  return tokens;
}

}  // namespace qz::query
