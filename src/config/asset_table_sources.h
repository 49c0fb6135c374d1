#pragma once
// The build step's two ends: reading the pages' output folder into asset files, and writing a
// built table as sources the program compiles in (the stream bytes through .incbin, so the
// compiler never parses them).

#include <filesystem>
#include <string>
#include <vector>

#include "src/config/asset_table_builder.h"

namespace quenzo::config {

inline constexpr char kAssetStreamsFile[] = "asset_streams.bin";
inline constexpr char kAssetStreamsAsmFile[] = "asset_streams.S";
inline constexpr char kAssetTableSourceFile[] = "asset_table_data.cpp";

// Every regular file below folder, keyed "/" + its relative path with "/" separators.
// Throws std::runtime_error when the folder cannot be read or a file name is not UTF-8.
std::vector<AssetFile> collect_asset_files(const std::filesystem::path& folder);

// The contents of the three files above. streams_file is where the streams will be written
// (the assembler file names it); the C++ file defines quenzo::config::embedded_asset_table().
struct AssetTableSources {
  std::string streams;
  std::string assembly;
  std::string table;
};
AssetTableSources render_asset_table_sources(const BuiltAssetTable& built,
                                             const std::filesystem::path& streams_file);

// A C++ string literal holding exactly these bytes.
std::string cpp_string_literal(std::string_view bytes);

}  // namespace quenzo::config
