/*
 * Turns the JSON text of a call into checked, typed arguments. take_args walks the declared
 * parameters in order, lets check_value judge each value by its kind, and stops at the first one
 * that does not fit with a text naming the key and the command. What passes is copied into Args,
 * whose getters convert without a check of their own, so a body must ask for a key with the kind
 * it was declared with. Keys that no parameter declares are dropped without an error.
 */
#include "src/bridge/command_args.h"

#include <fmt/format.h>

#include <limits>

#include "src/devices/printer_plugin/temp_files.h"

namespace quenzo::bridge {
namespace {

// Words the found value for a refusal. Strings and fractions go through dump(), so the string true
// appears in quotes and can be told from the boolean.
std::string found_text(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return fmt::format("boolean `{}`", v.get<bool>());
    case json::value_t::number_integer:
      return fmt::format("integer `{}`", v.get<std::int64_t>());
    case json::value_t::number_unsigned:
      return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case json::value_t::number_float:
      return fmt::format("floating point `{}`", v.dump());
    case json::value_t::string:
      return fmt::format("string {}", v.dump());
    case json::value_t::array:
      return "a sequence";
    case json::value_t::object:
      return "a map";
    default:
      return "an unsupported value";
  }
}

// Answers the reason when v is not a whole number in 0..max.
std::optional<std::string> check_unsigned(const json& v, std::uint64_t max, std::string_view name) {
  if (v.is_number_unsigned()) {
    // With u16 as the kind, 65535 passes and 70000 gives "invalid value: integer `70000`, expected
    // u16".
    if (v.get<std::uint64_t>() <= max) return std::nullopt;
    return fmt::format("invalid value: {}, expected {}", found_text(v), name);
  }
  if (v.is_number_integer()) {  // nlohmann keeps only negative integers as signed
    return fmt::format("invalid value: {}, expected {}", found_text(v), name);
  }
  // Whatever is not an integer is a wrong type rather than a wrong value: 8.5 for a u32 gives
  // "invalid type: floating point `8.5`, expected u32".
  return describe_mismatch(v, name);
}

std::optional<std::string> check_value(const Param& param, const json& v) {
  switch (param.kind) {
    case ArgKind::Text:
    case ArgKind::OptionalText:
      if (!v.is_string()) return describe_mismatch(v, "a string");
      return std::nullopt;
    case ArgKind::Boolean:
      if (!v.is_boolean()) return describe_mismatch(v, "a boolean");
      return std::nullopt;
    // The limits given here and for U32 are what makes the narrowing casts in Args::u16 and
    // Args::u32 lossless.
    case ArgKind::U16:
      return check_unsigned(v, std::numeric_limits<std::uint16_t>::max(), "u16");
    case ArgKind::U32:
      return check_unsigned(v, std::numeric_limits<std::uint32_t>::max(), "u32");
    case ArgKind::OptionalU64:
      return check_unsigned(v, std::numeric_limits<std::uint64_t>::max(), "u64");
    case ArgKind::Bytes:
      // The text is decoded once, by take_args; here only its kind is checked.
      if (v.is_string()) return std::nullopt;
      if (!v.is_array()) return describe_mismatch(v, "a sequence");
      for (const auto& element : v) {
        // One element outside 0..255 refuses the whole list; Args::bytes relies on this when it
        // casts each number to a char.
        if (auto reason = check_unsigned(element, 255, "u8")) return reason;
      }
      return std::nullopt;
    case ArgKind::TextList:
      if (!v.is_array()) return describe_mismatch(v, "a sequence");
      for (const auto& element : v) {
        if (!element.is_string()) return describe_mismatch(element, "a string");
      }
      return std::nullopt;
    case ArgKind::OptionalJson:
      return std::nullopt;
    case ArgKind::Record:
      // The kind is settled first, so check_record is handed objects only. Without a check_record,
      // any object passes.
      if (!v.is_object()) return describe_mismatch(v, "a map");
      if (param.check_record) return param.check_record(v);
      return std::nullopt;
  }
  return std::nullopt;
}

// The kinds a call may leave out or send as null. Both cases end the same way: the key is not put
// into Args, and has() answers false.
bool is_optional(ArgKind kind) {
  return kind == ArgKind::OptionalText || kind == ArgKind::OptionalU64 ||
         kind == ArgKind::OptionalJson;
}

}  // namespace

std::string describe_mismatch(const json& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found_text(found), expected);
}

TakenArgs take_args(std::string_view command, const std::vector<Param>& params,
                    std::string_view args_json) {
  const auto refuse = [&](const std::string& key, const std::string& reason) {
    return TakenArgs{std::nullopt,
                     fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason)};
  };
  // With nothing declared the text is not even parsed, so malformed arguments do not refuse such a
  // call.
  if (params.empty()) return TakenArgs{Args{}, {}};

  // The last argument turns exceptions off: malformed text gives a discarded value, which is not
  // an object and is refused below.
  json call = json::parse(args_json.begin(), args_json.end(), nullptr, false);
  // Empty text counts as an empty object, so a command with optional parameters alone still runs,
  // and a required one is reported as a missing key.
  if (args_json.empty()) call = json::object();
  if (!call.is_object()) {
    return refuse(params.front().key,
                  fmt::format("command {} expected a value for key {} but the call carried no "
                              "arguments object",
                              command, params.front().key));
  }

  json taken = json::object();
  for (const auto& param : params) {
    const auto it = call.find(param.key);
    if (it == call.end() || it->is_null()) {
      if (is_optional(param.kind)) continue;
      // A required key that is present but null is not missing. It goes on to check_value, which
      // answers for a text "invalid type: null, expected a string".
      if (it == call.end()) {
        return refuse(param.key,
                      fmt::format("command {} missing required key {}", command, param.key));
      }
    }
    if (auto reason = check_value(param, *it)) return refuse(param.key, *reason);
    if (param.kind == ArgKind::Bytes && it->is_string()) {
      // A ticket's bytes as Base64 text: a third of the size of the list of numbers and one
      // decoding pass. Kept as binary, so the body's bytes() reads them without decoding again.
      auto decoded = devices::decode_base64(it->get_ref<const std::string&>());
      if (!decoded) {
        return refuse(param.key,
                      "invalid value: a string that is not Base64, expected a sequence "
                      "of u8 or its Base64 text");
      }
      taken[param.key] =
          json::binary(json::binary_t::container_type(decoded->begin(), decoded->end()));
      continue;
    }
    taken[param.key] = *it;
  }
  return TakenArgs{Args{std::move(taken)}, {}};
}

// The reference points into this Args and ends with it. at() throws for a key that was not taken,
// so this getter suits required parameters.
const std::string& Args::text(const std::string& key) const {
  return values_.at(key).get_ref<const std::string&>();
}

std::optional<std::string> Args::optional_text(const std::string& key) const {
  if (!has(key)) return std::nullopt;
  return values_.at(key).get<std::string>();
}

bool Args::boolean(const std::string& key) const { return values_.at(key).get<bool>(); }

std::uint16_t Args::u16(const std::string& key) const {
  return static_cast<std::uint16_t>(values_.at(key).get<std::uint64_t>());
}

std::uint32_t Args::u32(const std::string& key) const {
  return static_cast<std::uint32_t>(values_.at(key).get<std::uint64_t>());
}

std::optional<std::uint64_t> Args::optional_u64(const std::string& key) const {
  if (!has(key)) return std::nullopt;
  return values_.at(key).get<std::uint64_t>();
}

// Serves both stored forms: binary when the call sent Base64 text, an array of numbers when it
// sent a list. An empty array gives an empty string.
std::string Args::bytes(const std::string& key) const {
  const auto& array = values_.at(key);
  if (array.is_binary()) {
    const auto& binary = array.get_binary();
    return std::string(binary.begin(), binary.end());
  }
  std::string out;
  out.reserve(array.size());
  for (const auto& element : array) out.push_back(static_cast<char>(element.get<std::uint64_t>()));
  return out;
}

std::vector<std::string> Args::text_list(const std::string& key) const {
  return values_.at(key).get<std::vector<std::string>>();
}

const json& Args::value(const std::string& key) const {
  // Static, because the answer is a reference and must stay valid after the return when the key is
  // absent.
  static const json null_value;
  const auto it = values_.find(key);
  return it == values_.end() ? null_value : *it;
}

}  // namespace quenzo::bridge
