#pragma once
// The host's own dialogs (the exit confirmation, the backup pickers). Each call blocks its
// caller until the user answers, so it is made from a task or a dialog thread, never from the
// event-loop thread of a page call. Tests script the answers, so nothing ever waits on a person.

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quenzo::bridge {

struct FileFilter {
  std::string name;                     // "Quenzo Backup"
  std::vector<std::string> extensions;  // {"qbk"}
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // OK/Cancel box; true for OK, false for Cancel or a closed box.
  virtual bool confirm(const std::string& title, const std::string& text) = 0;
  // nothing when the user cancels.
  virtual std::optional<std::filesystem::path> pick_file(const std::string& title,
                                                         const FileFilter& filter) = 0;
  virtual std::optional<std::filesystem::path> pick_folder(const std::string& title) = 0;
  // One of the given printers; nothing when the user cancels.
  virtual std::optional<std::string> pick_printer(const std::string& title, const std::string& text,
                                                  const std::vector<std::string>& printers) = 0;
};

// Answers from a script in the order given and records what was asked. A question with no
// scripted answer throws std::logic_error rather than blocking.
class ScriptedDialogs : public DialogService {
 public:
  struct Asked {
    std::string kind;  // "confirm", "pick_file", "pick_folder", "pick_printer"
    std::string title;
    std::string text;
  };

  void answer_confirm(bool ok);
  void answer_path(std::optional<std::filesystem::path> path);
  std::vector<Asked> asked() const;

  bool confirm(const std::string& title, const std::string& text) override;
  std::optional<std::filesystem::path> pick_file(const std::string& title,
                                                 const FileFilter& filter) override;
  std::optional<std::filesystem::path> pick_folder(const std::string& title) override;
  // Answered from the same list as the pickers: a path's text names the printer.
  std::optional<std::string> pick_printer(const std::string& title, const std::string& text,
                                          const std::vector<std::string>& printers) override;

 private:
  std::optional<std::filesystem::path> next_path(const std::string& kind);

  mutable std::mutex mutex_;
  std::deque<bool> confirms_;
  std::deque<std::optional<std::filesystem::path>> paths_;
  std::vector<Asked> asked_;
};

}  // namespace quenzo::bridge
