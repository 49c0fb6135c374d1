#pragma once

#include <QMainWindow>

#include "src/app/exit_texts.h"
#include "src/app/run_end.h"
#include "src/config/app_config.h"

class QWebEngineView;
class QWebEnginePage;

namespace quenzo::shell {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(const config::WindowConfig& window, QWidget* parent = nullptr);
  QWebEngineView* view() const { return view_; }
  // A page's full-screen request (the kiosk's) is accepted and the window follows it; leaving
  // it gives back the window the host configured.
  void follow_full_screen_requests(QWebEnginePage* page);
  // The close box reads these texts (the page's language); without them it reads in English.
  void use_exit_texts(const ExitTexts* texts) { exit_texts_ = texts; }
  // Shows the window maximized. Some window managers (openbox) drop a maximized state asked
  // before they managed the new window: a drop before `page` first loads is asked again at once,
  // and without one the state is asked again once that load ends.
  void show_maximized(QWebEnginePage* page);

 signals:
  // The user confirmed the exit (once per process, whatever the number of boxes answered).
  void exitConfirmed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWebEngineView* view_;
  ExitConfirmation exit_confirmation_;
  const ExitTexts* exit_texts_ = nullptr;
  bool was_full_screen_ = false;
  bool hold_maximized_ = false;
};

}  // namespace quenzo::shell
