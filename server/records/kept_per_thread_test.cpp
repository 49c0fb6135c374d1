// The kept translations' table: what a thread put it finds again under the same schema, a new
// schema or a full table starts over, and each kind and each thread has a table of its own.
#include "server/records/kept_per_thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace qz::records {
namespace {

struct Numbers : KeptPerThread<Numbers, int> {};
struct Others : KeptPerThread<Others, int> {};

TEST(KeptPerThread, KeepsUnderItsSchemaAndStartsOverWhenTheSchemaOrTheTableTurns) {
  Numbers kept;
  EXPECT_EQ(kept.find(1, "a"), nullptr);
  kept.put(1, "a", 10);
  kept.put(1, "a", 11);  // put again: the later value stands
  ASSERT_NE(kept.find(1, "a"), nullptr);
  EXPECT_EQ(*kept.find(1, "a"), 11);

  // Another schema serial drops every entry, and the table follows the new one.
  EXPECT_EQ(kept.find(2, "a"), nullptr);
  kept.put(2, "b", 20);
  EXPECT_EQ(*kept.find(2, "b"), 20);

  // Full at kMaxEntries: the next new key empties the table before it goes in.
  for (std::size_t i = 1; i < Numbers::kMaxEntries; ++i) kept.put(2, "k" + std::to_string(i), 1);
  EXPECT_NE(kept.find(2, "b"), nullptr);
  kept.put(2, "last", 30);
  EXPECT_EQ(kept.find(2, "b"), nullptr);
  EXPECT_EQ(kept.find(2, "k1"), nullptr);
  EXPECT_EQ(*kept.find(2, "last"), 30);
}

TEST(KeptPerThread, EachKindAndEachThreadHasItsOwnTable) {
  Numbers::this_thread().put(7, "shared", 1);
  Others::this_thread().put(7, "shared", 2);
  EXPECT_EQ(*Numbers::this_thread().find(7, "shared"), 1);
  EXPECT_EQ(*Others::this_thread().find(7, "shared"), 2);
  EXPECT_EQ(&Numbers::this_thread(), &Numbers::this_thread());

  int marker = 0;
  const int* seen = &marker;
  std::thread([&] { seen = Numbers::this_thread().find(7, "shared"); }).join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(*Numbers::this_thread().find(7, "shared"), 1);
}

}  // namespace
}  // namespace qz::records
