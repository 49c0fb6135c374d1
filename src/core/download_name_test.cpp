/*
 * Checks name cleaning with a table of suggestions, and numbering with real files in a temporary
 * folder.
 */
#include "src/core/download_name.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quenzo {
namespace {

TEST(DownloadName, KeepsOnlyASafeFileName) {
  // Order shows in " .hidden. ": spaces and dots go from both ends in any mix, which leaves
  // "hidden", while ".." has nothing left and becomes "download".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"report.csv", "report.csv"},
      {"../../etc/passwd", "passwd"},
      {"..\\..\\boot.ini", "boot.ini"},
      {"z:report?.pdf", "z_report_.pdf"},
      {"a\x01\x1f"
       "b.pdf",
       "ab.pdf"},
      {"..", "download"},
      {"", "download"},
      {" .hidden. ", "hidden"},
      {"ventes—décembre.csv", "ventes—décembre.csv"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitize_download_name(in), out) << in;
}

TEST(DownloadName, TakenNamesGetANumber) {
  // The process id keeps test runs that overlap out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("qz-dl-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_EQ(unique_path_in(dir, "z.pdf"), dir / "z.pdf");
  // Opening the stream creates the file, so the next call finds the name taken.
  std::ofstream(dir / "z.pdf") << "x";
  EXPECT_EQ(unique_path_in(dir, "z.pdf"), dir / "z (1).pdf");
  std::ofstream(dir / "z (1).pdf") << "x";
  EXPECT_EQ(unique_path_in(dir, "z.pdf"), dir / "z (2).pdf");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quenzo
