/*
 * Plays the user from two first-in, first-out queues: confirms_ for the boxes, and paths_ shared
 * by the file, folder and printer pickers. Each question logs itself in asked_ before it draws an
 * answer, so one that throws is still on record. mutex_ guards the log and both queues.
 */
#include "src/bridge/dialog_service.h"

#include <stdexcept>

namespace quenzo::bridge {

void ScriptedDialogs::answer_confirm(bool ok) {
  std::lock_guard lock(mutex_);
  confirms_.push_back(ok);
}

// An empty optional is an answer of its own, a cancelled picker, and differs from an empty queue.
void ScriptedDialogs::answer_path(std::optional<std::filesystem::path> path) {
  std::lock_guard lock(mutex_);
  paths_.push_back(std::move(path));
}

// Returns a copy, so the caller can read it while further questions are logged.
std::vector<ScriptedDialogs::Asked> ScriptedDialogs::asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

bool ScriptedDialogs::confirm(const std::string& title, const std::string& text) {
  std::lock_guard lock(mutex_);
  asked_.push_back({"confirm", title, text});
  if (confirms_.empty()) throw std::logic_error("no scripted answer for the box \"" + text + "\"");
  const bool ok = confirms_.front();
  confirms_.pop_front();
  return ok;
}

std::optional<std::filesystem::path> ScriptedDialogs::pick_file(const std::string& title,
                                                                const FileFilter& filter) {
  {
    // The block ends this lock before next_path takes mutex_ again; std::mutex is not recursive,
    // so it must not be held across that call.
    std::lock_guard lock(mutex_);
    asked_.push_back({"pick_file", title, filter.name});
  }
  return next_path("file picker");
}

std::optional<std::filesystem::path> ScriptedDialogs::pick_folder(const std::string& title) {
  {
    std::lock_guard lock(mutex_);
    asked_.push_back({"pick_folder", title, {}});
  }
  return next_path("folder picker");
}

std::optional<std::string> ScriptedDialogs::pick_printer(const std::string& title,
                                                         const std::string& text,
                                                         const std::vector<std::string>&) {
  {
    std::lock_guard lock(mutex_);
    asked_.push_back({"pick_printer", title, text});
  }
  auto path = next_path("printer picker");
  if (!path) return std::nullopt;
  return path->string();
}

std::optional<std::filesystem::path> ScriptedDialogs::next_path(const std::string& kind) {
  std::lock_guard lock(mutex_);
  if (paths_.empty()) throw std::logic_error("no scripted answer for the " + kind);
  auto path = std::move(paths_.front());
  paths_.pop_front();
  return path;
}

}  // namespace quenzo::bridge
