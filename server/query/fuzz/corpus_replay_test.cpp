// Replays the committed fuzz corpus on every build, so compilers without libFuzzer check it too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/query/fuzz/filter_check.h"

namespace qz::query {
namespace {

TEST(FuzzCorpus, EveryInputIsRefusedCleanlyOrRunsInSqlite) {
  testing::FilterCheck check;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QZ_FUZZ_CORPUS_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(check.check(content.str()), "") << entry.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "no corpus found in " << QZ_FUZZ_CORPUS_DIR;
}

}  // namespace
}  // namespace qz::query
