#pragma once

#include <QMainWindow>

#include "src/config/app_config.h"

class QWebEngineView;

namespace quenzo::shell {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(const config::WindowConfig& window, QWidget* parent = nullptr);
  QWebEngineView* view() const { return view_; }

 signals:
  // The user confirmed the exit (once per process, whatever the number of boxes answered).
  void exitConfirmed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWebEngineView* view_;
  bool exit_flow_started_ = false;
};

}  // namespace quenzo::shell
