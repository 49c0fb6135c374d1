/*
 * Checks the form, order and uniqueness of generated ids, passing fixed times so that prefixes can
 * be predicted. The last test forks a real process to compare the ids drawn by parent and child.
 */
#include "server/core/ids.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace qz {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

system_clock::time_point since_2020(long long s) {
  return system_clock::time_point(seconds(1577836800 + s));
}

TEST(Ids, TimeOrderedIdsHaveTheRecordIdFormAndSortByTheirSecond) {
  struct Case {
    long long earlier, later;
  };
  // Within one place, across a carry, across two places, and the clock before 2020.
  for (const Case& c :
       {Case{0, 1}, Case{35, 36}, Case{1295, 1296}, Case{-100, 5}, Case{1000000, 2000000000}}) {
    // 35 gives the prefix 00000z and 36 gives 000010; 1295 gives 0000zz and 1296 gives 000100. A
    // time before 2020 is clamped to 000000.
    std::string a = time_ordered_id(since_2020(c.earlier));
    std::string b = time_ordered_id(since_2020(c.later));
    EXPECT_TRUE(is_generated_id(a)) << a;
    EXPECT_TRUE(is_generated_id(b)) << b;
    EXPECT_LT(a, b) << c.earlier << " " << c.later;
  }
  EXPECT_EQ(time_ordered_id(since_2020(36)).substr(0, 6), "000010");
}

TEST(Ids, IdsOfOneSecondShareTheirPrefixAndDifferAfterIt) {
  std::set<std::string> ids;
  for (int i = 0; i < 5000; ++i) ids.insert(time_ordered_id(since_2020(777)));
  EXPECT_EQ(ids.size(), 5000u);
  // 777 = 21 * 36 + 21, and digit 21 is "l".
  EXPECT_TRUE(std::all_of(ids.begin(), ids.end(),
                          [&](const std::string& id) { return id.substr(0, 6) == "0000ll"; }));
}

TEST(Ids, AForkedChildNeverRepeatsItsParentsNextIds) {
  random_id();  // the parent's pool now holds bytes a child would inherit
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string id = random_id() + time_ordered_id();
    // _exit leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent.
    _exit(write(out[1], id.data(), id.size()) == static_cast<ssize_t>(id.size()) ? 0 : 1);
  }
  // With the parent's write end closed, the read below meets end of file instead of hanging if the
  // child dies early.
  close(out[1]);
  // Two ids of 15 characters each.
  std::string theirs(30, '\0');
  ASSERT_EQ(read(out[0], theirs.data(), theirs.size()), 30);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_NE(theirs, random_id() + time_ordered_id());
}

}  // namespace
}  // namespace qz
