#pragma once
// The main window's page: it stays on the application's origin; links that leave it go to the
// system's opener instead.

#include <QUrl>
#include <QWebEnginePage>

namespace quenzo::shell {

class AppPage : public QWebEnginePage {
  Q_OBJECT
 public:
  AppPage(QWebEngineProfile* profile, QObject* parent);

  // One page off the origin that the window may still show (a test build's stand-in start page).
  void allow_page(const QUrl& url) { allowed_page_ = url; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override;

 private:
  QUrl allowed_page_;
};

bool is_app_origin(const QUrl& url);

}  // namespace quenzo::shell
