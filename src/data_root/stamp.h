#pragma once
// The stamp file that marks a folder as this application's data root. Only its presence is
// tested; its content records when the root was set up and, after a migration, what was copied.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "src/data_root/platform_facts.h"

namespace quenzo {

inline constexpr std::string_view kDataStampName = ".quenzo_data";

struct StampMigration {
  std::filesystem::path from;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Three members (created_at, identifier, schema), or seven after a migration.
nlohmann::json data_stamp_json(std::uint64_t now_unix, std::string_view identifier,
                               const std::optional<StampMigration>& migration);

// Writes (replaces) the stamp in folder. A failure is logged and otherwise ignored: the next
// start then meets an unstamped folder and treats it as such.
void write_data_stamp(const std::filesystem::path& folder,
                      const std::optional<StampMigration>& migration,
                      const platform::PlatformFacts& facts);

}  // namespace quenzo
