/*
 * Runs the path grammar, the UTF-8 repair and the clock conversion over tables of inputs and
 * expected results, then checks the Linux facts against the machine the tests run on. The grammar
 * tests cover Windows paths on Linux too, because the style is an argument. The Linux tests change
 * the process environment, create a scratch folder and open a loopback socket, each undone within
 * its test, and they expect to run from the built test binary inside its build folder.
 */
#include "src/data_root/platform_facts.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "src/data_root/platform_facts_fake.h"

namespace quenzo::platform {
namespace {

constexpr auto W = PathStyle::Windows;
constexpr auto P = PathStyle::Posix;

// The last row gives a Windows path to the POSIX rules, where it is merely a relative name.
// "C:/Pos" shows that Windows accepts both separators.
TEST(PathGrammar, Absolute) {
  const struct {
    PathStyle style;
    const char* path;
    bool absolute;
  } cases[] = {
      {W, "C:\\Pos", true},        {W, "C:/Pos", true},      {W, "C:Pos", false},
      {W, "\\Pos", false},         {W, "Pos", false},        {W, "\\\\server\\share\\Pos", true},
      {W, "\\\\?\\D:\\Pos", true}, {W, "\\\\.\\COM1", true}, {W, "", false},
      {P, "/srv/pos", true},       {P, "srv/pos", false},    {P, "", false},
      {P, "C:\\Pos", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_absolute(c.style, c.path), c.absolute) << c.path;
}

// "\\?\Volume{0a1b}" has no drive letter after the verbatim head, so it falls to the branch that
// takes one whole component and reads as Other, while "\\?\D:" is still a Disk.
TEST(PathGrammar, Prefix) {
  const struct {
    PathStyle style;
    const char* path;
    PathPrefix prefix;
  } cases[] = {
      {W, "D:\\work", PathPrefix::Disk},
      {W, "\\\\?\\D:\\work", PathPrefix::Disk},
      {W, "\\\\server\\share\\Pos", PathPrefix::Other},
      {W, "\\\\?\\UNC\\server\\share\\Pos", PathPrefix::Other},
      {W, "\\\\.\\PhysicalDrive0", PathPrefix::Other},
      {W, "\\\\?\\Volume{0a1b}\\Pos", PathPrefix::Other},
      {W, "work\\Pos", PathPrefix::None},
      {P, "/opt/pos", PathPrefix::Disk},
      {P, "opt/pos", PathPrefix::None},
  };
  for (const auto& c : cases) EXPECT_EQ(path_prefix(c.style, c.path), c.prefix) << c.path;
}

// The POSIX row must come back untouched, since a backslash is an ordinary character there.
TEST(PathGrammar, StripVerbatimPrefix) {
  const struct {
    PathStyle style;
    const char* in;
    const char* out;
  } cases[] = {
      {W, "\\\\?\\D:\\Pos", "D:\\Pos"},
      {W, "\\\\?\\UNC\\server\\share\\Pos", "\\\\server\\share\\Pos"},
      {W, "\\\\?\\unc\\server", "unc\\server"},  // only upper-case UNC is the share form
      {W, "D:\\Pos", "D:\\Pos"},
      {W, "\\\\server\\share", "\\\\server\\share"},
      {P, "\\\\?\\D:\\Pos", "\\\\?\\D:\\Pos"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_verbatim_prefix(c.style, c.in), c.out) << c.in;
}

// The root "C:\" has no names, so prefix and root flag alone decide and any rooted path on that
// drive is within it. A trailing or doubled separator adds no name, which is why "/usr" lies
// within "/usr/".
TEST(PathGrammar, WithinInstallRoot) {
  const struct {
    PathStyle style;
    const char* path;
    const char* root;
    bool within;
  } cases[] = {
      {W, "C:\\Program Files\\Pos", "C:\\Program Files", true},
      {W, "C:\\Program Files\\Pos", "c:\\PROGRAM FILES\\", true},
      {W, "C:\\Program Files Extra\\Pos", "C:\\Program Files", false},
      {W, "C:\\Anything\\Pos", "C:\\", true},
      {W, "D:\\Pos", "C:\\", false},
      {W, "C:\\Pos", "C:\\Pos\\Deeper", false},
      {W, "C:\\Caf\xC3\xA9", "C:\\CAF\xC3\x89", false},  // only ASCII letters fold
      {P, "/usr/lib/quenzo", "/usr", true},
      {P, "/usr", "/usr/", true},
      {P, "/usrlocal/quenzo", "/usr", false},
      {P, "/USR/quenzo", "/usr", false},
      {P, "/opt//quenzo", "/opt", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_within(c.style, c.path, c.root), c.within) << c.path << " in " << c.root;
  }
}

// The rows "C:\" and "/" already end in a separator and check that it is not doubled.
TEST(PathGrammar, Join) {
  EXPECT_EQ(join_path(W, "D:\\Pos", "data"), "D:\\Pos\\data");
  EXPECT_EQ(join_path(W, "C:\\", "data"), "C:\\data");
  EXPECT_EQ(join_path(P, "/opt/pos", "data"), "/opt/pos/data");
  EXPECT_EQ(join_path(P, "/", "data"), "/data");
}

// Literals such as "a\xFF" "b" are split because a hex escape takes in every hex digit that
// follows, and 'b' is one. Three replacements for ED A0 80 come from ED failing on its second
// byte, after which A0 and 80 are each a stray byte.
TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8D\x95", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8D\x95"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"end\xC3", "end" + fffd},
      {"\xC0\xAF", fffd + fffd},             // overlong form
      {"\xED\xA0\x80", fffd + fffd + fffd},  // a lone surrogate
      {"\xE2\x80"
       "x",
       fffd + "x"},  // a cut sequence is one replacement
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.in), c.out);
}

TEST(Clock, UnixSecondsBefore1970IsZero) {
  using namespace std::chrono;
  EXPECT_EQ(unix_seconds(system_clock::time_point(seconds(-5))), 0u);
  // The 999 milliseconds are cut off, not rounded up.
  EXPECT_EQ(unix_seconds(system_clock::time_point(milliseconds(1700000000999))), 1700000000u);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value removes the variable for the scope, which lets a test stand for a machine that
  // lacks it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The text is copied before the change below, because setenv or unsetenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty old_ means the variable did not exist, so it is removed again and not set to "".
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LinuxFacts, FoldersAndExecutable) {
  const auto& facts = linux_facts();
  EXPECT_EQ(facts.path_style(), PathStyle::Posix);
  EXPECT_EQ(facts.app_identifier(), "com.dorvask.quenzo");
  ASSERT_TRUE(facts.executable_path());
  // Ties the test to the name of its executable; renaming the build target means changing this
  // too.
  EXPECT_TRUE(facts.executable_path()->ends_with("/quenzo_host_tests"));
  // This test runs from the CMake build folder, which portable mode must refuse.
  EXPECT_TRUE(facts.is_in_build_tree(
      std::filesystem::path(*facts.executable_path()).parent_path().string()));
  EXPECT_EQ(facts.install_roots(), (std::vector<std::string>{"/usr", "/opt"}));
  EXPECT_FALSE(facts.env_app_data_dir());

  {
    // The inner block ends the override before the next case begins, so the two settings do not
    // mix.
    const ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg-data");
    EXPECT_EQ(facts.app_data_dir(), "/srv/xdg-data/com.dorvask.quenzo");
  }
  {
    const ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    // Both variables have to go, since an absolute value in either one is enough for a folder to
    // be named.
    const ScopedEnv home("HOME", nullptr);
    EXPECT_FALSE(facts.app_data_dir());
  }
}

TEST(LinuxFacts, VolumeKindAndFreeSpace) {
  const auto& facts = linux_facts();
  ScratchDir dir;
  EXPECT_GT(facts.free_bytes(dir.path().string()).value_or(0), 0u);
  // The path was never created, so statvfs and statfs fail, and the two facts report that as an
  // empty optional and as false.
  EXPECT_FALSE(facts.free_bytes((dir.path() / "missing").string()));
  EXPECT_FALSE(facts.is_local_disk((dir.path() / "missing").string()));
  struct statfs st {};
  // The check runs only where /dev/shm exists and has the type that the Linux facts list as tmpfs,
  // so other set-ups skip it instead of failing.
  if (::statfs("/dev/shm", &st) == 0 && st.f_type == 0x01021994) {
    EXPECT_FALSE(facts.is_local_disk("/dev/shm"));
  }
  if (::statfs("/proc", &st) == 0) {
    // procfs is none of the declined kinds; the rule lists what it refuses.
    EXPECT_TRUE(facts.is_local_disk("/proc"));
  }
}

// The port is left at zero for bind, so the kernel picks a free one and getsockname reads it back.
// That avoids a clash with a fixed port already in use.
TEST(LinuxFacts, LoopbackPortAnswers) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Listening is enough: the kernel completes connections into the backlog, so the test needs no
  // accept and no second thread.
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const auto port = ntohs(addr.sin_port);
  EXPECT_TRUE(linux_facts().loopback_port_answers(port, std::chrono::milliseconds(400)));
  ::close(fd);
  // With the listener closed the same port refuses the connection, which covers the path where the
  // socket reports an error.
  EXPECT_FALSE(linux_facts().loopback_port_answers(port, std::chrono::milliseconds(400)));
}

}  // namespace
}  // namespace quenzo::platform
