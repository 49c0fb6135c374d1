#include "server/records/rule_translations.h"

namespace qz::records {

namespace {

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == ':';
}

// The auth record's member as the rules see it: the rights resolved at sign-in stand in the
// record's place.
json auth_member(const Requester& who, const std::string& name) {
  bool rights = name == "rights";
  if (rights && !who.rights.is_null()) return who.rights;
  auto it = who.auth.find(name);
  // Rights a caller has none of read as an empty list.
  if (it == who.auth.end()) return rights ? json::array() : json();
  return *it;
}

json member(const json& object, const std::string& name) {
  if (!object.is_object()) return json();
  auto it = object.find(name);
  return it == object.end() ? json() : *it;
}

}  // namespace

std::optional<std::string> RuleTranslations::key(std::string_view collection, std::string_view rule,
                                                 const Requester& who) {
  std::string out;
  out.reserve(collection.size() + rule.size() + 64);
  out.append(collection).append(1, '\x1f').append(rule);
  // Whether the caller is anonymous and which auth collection it signs in with decide how every
  // @request.auth path translates.
  out.append(1, '\x1f');
  if (who.auth.is_object())
    out.append(who.auth.value("collectionName", "")).append(1, '\x1e');
  else
    out.append(1, '\x1d');
  constexpr std::string_view kRequest = "@request.";
  for (std::size_t at = rule.find('@'); at != std::string_view::npos; at = rule.find('@', at + 1)) {
    if (rule.substr(at, kRequest.size()) != kRequest) return std::nullopt;
    std::size_t end = at + kRequest.size();
    while (end < rule.size() && name_char(rule[end])) ++end;
    std::string_view path = rule.substr(at + kRequest.size(), end - at - kRequest.size());
    std::size_t dot = path.find('.');
    std::string section(path.substr(0, dot));
    // The member the path starts at: its value decides the translation of the whole path.
    std::string name;
    if (dot != std::string_view::npos) {
      std::string_view rest = path.substr(dot + 1);
      name = std::string(rest.substr(0, rest.find('.')));
    }
    json value;
    if (section == "method")
      value = who.method;
    else if (section == "context")
      value = "default";
    else if (section == "auth")
      value = who.auth.is_object() ? auth_member(who, name) : json();
    else if (section == "body")
      value = member(who.body, name);
    else if (section == "query")
      value = member(who.query, name);
    else
      return std::nullopt;
    out.append(1, '\x1f').append(section).append(1, '.').append(name).append(1, '=');
    out.append(value.dump());
    at = end - 1;
  }
  return out;
}

}  // namespace qz::records
