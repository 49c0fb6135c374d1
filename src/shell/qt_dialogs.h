#pragma once
// The host's dialogs as Qt widgets. They always run on the GUI thread; a caller on another
// thread waits for the answer through a promise. Test builds answer from
// QUENZO_TEST_DIALOG_ANSWERS instead when it is set (see DialogScript), so a real-app test
// drives the pickers and boxes without a person.

#include <memory>

#include "src/bridge/dialog_service.h"

namespace quenzo::shell {

class QtDialogs : public bridge::DialogService {
 public:
  QtDialogs();

  bool confirm(const std::string& title, const std::string& text) override;
  std::optional<std::filesystem::path> pick_file(const std::string& title,
                                                 const bridge::FileFilter& filter) override;
  std::optional<std::filesystem::path> pick_folder(const std::string& title) override;
  std::optional<std::string> pick_printer(const std::string& title, const std::string& text,
                                          const std::vector<std::string>& printers) override;

 private:
  std::unique_ptr<bridge::DialogService> scripted_;
};

}  // namespace quenzo::shell
