/*
 * Covers the line format, the level names, the size rule of the log file and the path of a line
 * through the logger to its outputs. The file tests use small limits of 10 or 100 bytes, so that
 * each boundary can be hit exactly. They share a fixture that gives each test its own temporary
 * folder and removes it afterwards.
 */
#include "src/core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quenzo {
namespace {

// Binary mode keeps the bytes as they are. A missing file reads as an empty string, just like an
// empty one.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep parallel runs and sibling tests out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("qz-log-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an aborted run with the same process id may have left. The folder is not
    // created here, so tests that prepare a file beforehand must create it themselves.
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST(LogLine, FormatIsUtcDateTimeTargetLevelMessage) {
  // 2026-03-05 07:08:09 UTC
  EXPECT_EQ(format_log_line(1772694489, "app_lib", LogLevel::Info,
                            "[Main] PocketBase launch sequence completed successfully."),
            "[2026-03-05][07:08:09][app_lib][INFO] [Main] PocketBase launch sequence completed "
            "successfully.");
  // Time 0 pins the start of the epoch and the zero padding of each field.
  EXPECT_EQ(format_log_line(0, "app_lib::paths", LogLevel::Warn, "x"),
            "[1970-01-01][00:00:00][app_lib::paths][WARN] x");
}

TEST(LogLine, LevelNamesAreCapitals) {
  const std::pair<LogLevel, std::string_view> cases[] = {{LogLevel::Error, "ERROR"},
                                                         {LogLevel::Warn, "WARN"},
                                                         {LogLevel::Info, "INFO"},
                                                         {LogLevel::Debug, "DEBUG"},
                                                         {LogLevel::Trace, "TRACE"}};
  for (const auto& [level, name] : cases) EXPECT_EQ(level_name(level), name);
}

TEST_F(LogFileTest, CreatesFolderAndAppends) {
  // Neither the test folder nor logs exists yet, so the constructor has to create both levels.
  const auto file = dir_ / "logs" / "quenzo.log";
  SizeLimitedLogFile log(file, 100);
  log.write("one\n");
  log.write("two\n");
  EXPECT_EQ(read_all(file), "one\ntwo\n");
}

TEST_F(LogFileTest, FileAtLimitAtStartIsReplacedByEmptyOne) {
  std::filesystem::create_directories(dir_);
  const auto file = dir_ / "quenzo.log";
  // The temporary stream closes at the end of this statement, so the 100 bytes are on file before
  // the constructor measures them.
  std::ofstream(file) << std::string(100, 'x');
  SizeLimitedLogFile log(file, 100);
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  log.write("fresh\n");
  EXPECT_EQ(read_all(file), "fresh\n");
}

TEST_F(LogFileTest, ExistingFileBelowLimitIsKept) {
  std::filesystem::create_directories(dir_);
  const auto file = dir_ / "quenzo.log";
  std::ofstream(file) << std::string(99, 'x');
  SizeLimitedLogFile log(file, 100);
  // 99 + 1 is exactly the limit of 100, which still appends.
  log.write("y");
  EXPECT_EQ(read_all(file), std::string(99, 'x') + "y");
}

TEST_F(LogFileTest, WriteThatWouldPassLimitStartsNewFile) {
  const auto file = dir_ / "quenzo.log";
  SizeLimitedLogFile log(file, 10);
  log.write("12345678");
  log.write("abc");  // 11 bytes would pass the limit
  EXPECT_EQ(read_all(file), "abc");
  log.write("1234567");  // exactly 10 fits
  EXPECT_EQ(read_all(file), "abc1234567");
}

TEST_F(LogFileTest, TextLongerThanLimitIsWrittenWholeIntoFreshFile) {
  const auto file = dir_ / "quenzo.log";
  SizeLimitedLogFile log(file, 10);
  log.write("abc");
  // 3 + 25 passes the limit of 10, so the old text goes; the 25 bytes are neither split nor cut.
  log.write(std::string(25, 'z'));
  EXPECT_EQ(read_all(file), std::string(25, 'z'));
}

TEST_F(LogFileTest, LoggerWritesLinesToFileAndSinks) {
  // The logger's state is shared by the whole process, so this setting and the file opened below
  // stay in force after the test.
  set_log_stdout(false);
  const auto file = dir_ / "quenzo.log";
  open_log_file(file);
  std::vector<std::string> seen;
  const int sink = add_log_sink([&seen](const std::string& line) { seen.push_back(line); });
  log_info("app_lib", "[Main] hello");
  // The sink holds a reference to the local vector, so it has to be removed before the test ends.
  remove_log_sink(sink);
  ASSERT_FALSE(seen.empty());
  // The line begins with the current time, so only its end can be compared.
  EXPECT_TRUE(seen.back().ends_with("[app_lib][INFO] [Main] hello"));
  // The file receives a trailing newline that the sinks do not.
  EXPECT_NE(read_all(file).find("[app_lib][INFO] [Main] hello\n"), std::string::npos);
}

}  // namespace
}  // namespace quenzo
