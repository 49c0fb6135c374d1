#include "src/shell/app_page.h"

#include "src/core/log.h"
#include "src/core/system_opener.h"
#include "src/shell/asset_scheme.h"

namespace quenzo::shell {
namespace {

// A throwaway page for window.open and target=_blank: its first navigation is handed to the
// system's opener and the page deletes itself.
class ExternalLinkPage : public QWebEnginePage {
 public:
  ExternalLinkPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    const QByteArray link = url.toEncoded();
    if (!open_with_system(std::string_view(link.constData(), link.size()))) {
      log_warn("app_lib", "refused to open link " + link.toStdString());
    }
    deleteLater();
    return false;
  }
};

}  // namespace

bool is_app_origin(const QUrl& url) {
  return url.scheme() == QLatin1String(kAppScheme) && url.host() == QLatin1String("app");
}

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
  if (!is_main_frame) return true;
  if (is_app_origin(url)) return true;
  if (!allowed_page_.isEmpty() && url == allowed_page_) return true;
  const QByteArray link = url.toEncoded();
  if (!open_with_system(std::string_view(link.constData(), link.size()))) {
    log_warn("app_lib", "refused navigation to " + link.toStdString());
  }
  return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType) {
  return new ExternalLinkPage(profile(), this);
}

void AppPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                       int line, const QString& source) {
  // Page errors reach the log so a field report shows them; warnings and info stay quiet.
  if (level == ErrorMessageLevel) {
    log_warn(
        "app_lib::webview",
        QStringLiteral("%1 (%2:%3)").arg(message, source, QString::number(line)).toStdString());
  }
}

}  // namespace quenzo::shell
