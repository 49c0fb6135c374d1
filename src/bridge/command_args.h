#pragma once
// The argument kinds of the bridge's commands and the taking of a call's arguments: every value
// is checked against its kind before a body runs, so a body never sees a wrong type, a number
// out of range or a fraction.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenzo::bridge {

using json = nlohmann::json;

enum class ArgKind {
  Text,
  OptionalText,
  Boolean,
  U16,
  U32,
  OptionalU64,
  Bytes,         // array of whole numbers 0..255, or the bytes' Base64 text; may be empty
  TextList,      // array of strings
  OptionalJson,  // any value; null means not given
  Record,        // an object, further checked by Param::check_record
};

struct Param {
  std::string key;
  ArgKind kind;
  // For records: answers the reason when the object is refused ("missing field `x`").
  std::function<std::optional<std::string>(const json&)> check_record = {};
};

// The taken arguments: only keys that were given, each of its declared kind.
class Args {
 public:
  Args() = default;
  explicit Args(json values) : values_(std::move(values)) {}

  const std::string& text(const std::string& key) const;
  std::optional<std::string> optional_text(const std::string& key) const;
  bool boolean(const std::string& key) const;
  std::uint16_t u16(const std::string& key) const;
  std::uint32_t u32(const std::string& key) const;
  std::optional<std::uint64_t> optional_u64(const std::string& key) const;
  std::string bytes(const std::string& key) const;
  std::vector<std::string> text_list(const std::string& key) const;
  // The value as sent; null when not given.
  const json& value(const std::string& key) const;
  bool has(const std::string& key) const { return values_.contains(key); }

 private:
  json values_ = json::object();
};

// Takes the arguments of command from the call's JSON text, parameter after parameter. On the
// first refusal answers the full rejection text
// "invalid args `{key}` for command `{command}`: {reason}" and takes nothing further.
struct TakenArgs {
  std::optional<Args> args;
  std::string refusal;
};
TakenArgs take_args(std::string_view command, const std::vector<Param>& params,
                    std::string_view args_json);

// The JSON reader's kind of message for a value of the wrong type or range, naming what was
// found and what was expected ("invalid type: string \"true\", expected a boolean").
std::string describe_mismatch(const json& found, std::string_view expected);

}  // namespace quenzo::bridge
