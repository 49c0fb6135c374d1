/*
 * Gives each test a bridge of its own: TempTree makes a private folder and deletes it at the end,
 * and TestHost points the host's folders into it and registers the commands. A task runs on the
 * calling thread, so a test can look at the reply and the files straight after call, without
 * waiting.
 */
#pragma once
// Test support: a BridgeHost whose tasks run inline and whose folders are a fresh temporary tree,
// and a call helper that answers the one reply.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "src/bridge/dispatcher.h"

namespace quenzo::bridge::testing {

class TempTree {
 public:
  TempTree() {
    // The process id keeps parallel test runs apart, and the counter keeps the trees within one
    // process apart.
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("quenzo-bridge-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(root_);
  }
  ~TempTree() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path make_dir(const std::string& name) const {
    std::filesystem::create_directories(root_ / name);
    return root_ / name;
  }

 private:
  std::filesystem::path root_;
};

struct TestHost {
  // Declared before host, so the folders are removed only after the host is destroyed.
  TempTree tree;
  BridgeHost host;

  TestHost() {
    host.run_task = [](Lane, std::function<void()> job) { job(); };
    host.post_to_main = [](std::function<void()> job) { job(); };
    const auto root = tree.root();
    host.folders.data_root = [dir = tree.make_dir("data")] { return dir; };
    host.folders.temp = [dir = tree.make_dir("tmp")] { return dir; };
    host.folders.download = [dir = tree.make_dir("Downloads")] { return dir; };
    host.folders.home = [root] { return root; };
    host.identity = {"Quenzo", "2.0.1", "com.dorvask.quenzo", "6.4.2"};
    register_bridge_commands(host);
  }

  std::filesystem::path data() const { return host.folders.data_root(); }
  std::filesystem::path temp() const { return host.folders.temp(); }
  std::filesystem::path downloads() const { return host.folders.download(); }

  Reply call(std::string_view name, std::string_view args = "{}",
             const CallContext& caller = CallContext{}) {
    std::optional<Reply> answer;
    int replies = 0;
    dispatch(host, name, args, caller, [&](Reply reply) {
      ++replies;
      answer = std::move(reply);
    });
    // Checked before the dereference: without a reply answer is empty, and a second reply would
    // have overwritten the first.
    if (replies != 1) throw std::logic_error("expected exactly one reply");
    return *answer;
  }
};

}  // namespace quenzo::bridge::testing
