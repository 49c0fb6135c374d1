#pragma once
// Dialog answers scripted for a whole run of the real program (test builds only): the answers
// are a JSON list given in place, or the path of a file holding one. The file is read again at
// every question, so a test can add answers it only learns on the way (the name of a backup it
// just wrote). true/false answer a box, a text answers a picker with that path (or that printer's
// name), null cancels a picker.

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "src/bridge/dialog_service.h"

namespace quenzo::bridge {

class DialogScript : public DialogService {
 public:
  // `source` starts with '[' for a list in place; anything else names the file.
  explicit DialogScript(std::string source);

  bool confirm(const std::string& title, const std::string& text) override;
  std::optional<std::filesystem::path> pick_file(const std::string& title,
                                                 const FileFilter& filter) override;
  std::optional<std::filesystem::path> pick_folder(const std::string& title) override;
  std::optional<std::string> pick_printer(const std::string& title, const std::string& text,
                                          const std::vector<std::string>& printers) override;

 private:
  // Queues the answers added since the last question; throws std::runtime_error on a script
  // that is not a list of those answers.
  void take_new_answers();

  std::string source_;
  std::mutex mutex_;
  std::size_t taken_ = 0;
  ScriptedDialogs answers_;
};

}  // namespace quenzo::bridge
