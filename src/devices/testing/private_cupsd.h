/*
 * Building the object does the whole set-up in order: look for the programs, make the folders,
 * write two configuration files, fork the daemon, then wait for its socket. Both early returns
 * leave available_ false and a text in reason_, so a test asks available() before it adds a queue.
 * The queue methods run the CUPS command-line tools against socket_ and answer an error text, or
 * nothing on success. The destructor ends the daemon before it deletes the folder.
 */
#pragma once
// Test support: a cupsd of the test's own, with its configuration, spool and socket in a temporary
// folder, and CUPS_SERVER pointed at that socket, so the machine's queues are never touched.
// available() is false (with reason()) when cupsd or lpadmin is not installed or does not start.

#include <cups/cups.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "src/data_server/child_process.h"

namespace quenzo::devices::testing {

class PrivateCupsd {
 public:
  PrivateCupsd() {
    namespace fs = std::filesystem;
    for (const char* program : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsdisable",
                                "/usr/lib/cups/backend/socket"}) {
      if (!fs::exists(program)) {
        reason_ =
            std::string(program) + " is not installed (packages cups-daemon, cups-client, cups)";
        return;
      }
    }
    // The process id keeps test processes that run side by side apart. Within one process only one
    // object may live at a time: a second would use the same folder and empty it here.
    root_ = fs::temp_directory_path() / ("quenzo-cupsd-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* dir : {"spool", "cache", "state", "log", "ppd"})
      fs::create_directories(root_ / dir);
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    socket_ = (root_ / "cups.sock").string();
    std::ofstream(root_ / "cupsd.conf")
        << "Listen " << socket_ << "\n"
        << "LogLevel warn\nWebInterface No\nBrowsing No\n"
           "DefaultAuthType None\n"
           "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
           "<Policy default>\n<Limit All>\nOrder deny,allow\n"
           "</Limit>\n</Policy>\n";
    std::ofstream(root_ / "cups-files.conf")
        << "ServerRoot " << root_.string() << "\nRequestRoot " << (root_ / "spool").string()
        << "\nTempDir " << (root_ / "spool").string() << "\nCacheDir " << (root_ / "cache").string()
        << "\nStateDir " << (root_ / "state").string() << "\nErrorLog "
        << (root_ / "log/error_log").string() << "\nAccessLog "
        << (root_ / "log/access_log").string() << "\nPageLog " << (root_ / "log/page_log").string()
        << "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSystemGroup root\n";
    // With -f cupsd stays in the foreground, so pid_ is the daemon itself, which the destructor's
    // kill and waitpid rely on. If execl fails, the child leaves through _exit without running the
    // parent's exit handlers, and the parent notices only because the socket never appears.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root_ / "cupsd.conf").c_str(), "-s",
              (root_ / "cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    ::cupsSetServer(nullptr);
    // The socket file is the sign that the daemon listens. 100 rounds of 50 ms give it about 5 s.
    for (int i = 0; i < 100 && !fs::exists(socket_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!fs::exists(socket_)) {
      reason_ = "the private cupsd did not start; see " + (root_ / "log/error_log").string();
      return;
    }
    available_ = true;
  }

  // pid_ stays -1 when nothing was forked, and kill(-1) would signal every process it may reach,
  // hence the check. Waiting for the child keeps it from writing into the folder while that is
  // being removed.
  ~PrivateCupsd() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    ::unsetenv("CUPS_SERVER");
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool available() const { return available_; }
  const std::string& reason() const { return reason_; }

  // A raw queue whose device is the TCP address; lpadmin's output when it fails.
  std::optional<std::string> add_raw_queue(const std::string& name, std::uint16_t port,
                                           bool make_default) {
    // Here -E comes after -p and so enables the queue and lets it accept jobs; before -p lpadmin
    // would take it as a request for encryption.
    auto added = lpadmin(
        {"-p", name, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port), "-m", "raw"});
    if (added || !make_default) return added;
    return lpadmin({"-d", name});
  }

  // Stops the queue, so its jobs wait there.
  std::optional<std::string> stop_queue(const std::string& name) {
    auto ran = run_to_end({"/usr/sbin/cupsdisable", {"-h", socket_, name}, ""});
    // A string in the result is run_to_end's own error. A tool that ran but failed answers its
    // output, which may be empty, so callers test whether there is a value, not whether there is
    // text.
    if (auto* error = std::get_if<std::string>(&ran)) return *error;
    const auto& output = std::get<ChildOutput>(ran);
    if (!output.status.success()) return output.err + output.out;
    return std::nullopt;
  }

 private:
  std::optional<std::string> lpadmin(std::vector<std::string> args) {
    args.insert(args.begin(), {"-h", socket_});
    auto ran = run_to_end({"/usr/sbin/lpadmin", args, ""});
    if (auto* error = std::get_if<std::string>(&ran)) return *error;
    const auto& output = std::get<ChildOutput>(ran);
    if (!output.status.success()) return output.err + output.out;
    return std::nullopt;
  }

  std::filesystem::path root_;
  std::string socket_;
  pid_t pid_ = -1;
  bool available_ = false;
  std::string reason_;
};

}  // namespace quenzo::devices::testing
