// Build step: turns the pages' output folder into the asset table compiled into the host.
//   generate_asset_table <pages output folder> <folder for the generated sources>

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "src/config/asset_table_builder.h"
#include "src/config/asset_table_sources.h"
#include "src/core/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using namespace quenzo::config;

// Turns the returned error into an exception, so that the handler in main reports it and the build
// step fails.
void write(const fs::path& file, std::string_view bytes) {
  if (auto error = quenzo::write_file_atomic(file, bytes)) {
    throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), *error));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own name counts as one argument. Wrong usage exits with 2, a failed run with 1.
  if (argc != 3) {
    fmt::print(stderr, "usage: generate_asset_table <pages output folder> <output folder>\n");
    return 2;
  }
  try {
    const fs::path input = argv[1];
    // Made absolute so that the streams path handed to the renderer does not depend on the working
    // directory.
    const fs::path output = fs::absolute(argv[2]);
    auto files = collect_asset_files(input);
    // An empty folder fails the step, so no table without pages gets generated.
    if (files.empty()) throw std::runtime_error(fmt::format("{} holds no files", input.string()));
    // Counted now because files is moved from on the next line.
    const std::size_t file_count = files.size();
    const BuiltAssetTable built = build_asset_table(std::move(files));

    fs::create_directories(output);
    // Rendering needs only the path of the streams file, which is not written until afterwards.
    const AssetTableSources sources = render_asset_table_sources(built, output / kAssetStreamsFile);
    // The streams first: the other two name them.
    write(output / kAssetStreamsFile, sources.streams);
    write(output / kAssetStreamsAsmFile, sources.assembly);
    write(output / kAssetTableSourceFile, sources.table);
    fmt::print("generate_asset_table: {} entries, {} distinct streams, {} bytes stored\n",
               file_count, built.streams().size(), sources.streams.size());
    return 0;
  } catch (const std::exception& e) {
    // Files written before the failure stay in the output folder.
    fmt::print(stderr, "generate_asset_table: {}\n", e.what());
    return 1;
  }
}
