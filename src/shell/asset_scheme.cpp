#include "src/shell/asset_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "src/config/serve_asset_request.h"

namespace quenzo::shell {

void register_app_scheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure: module scripts and crypto.randomUUID need a secure context. CORS-enabled: the pages
  // load their own chunks with import() and reach the data server with fetch and EventSource.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                  QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
}

AssetSchemeHandler::AssetSchemeHandler(const config::AssetTable& table, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), table_(table) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  // The encoded form keeps %3F and %2F, which the serving rules decode themselves.
  const QByteArray url = job->requestUrl().toEncoded();
  auto answer = config::serve_asset_request(table_, std::string_view(url.constData(), url.size()),
                                            kAppOrigin);
  if (answer.status != 200) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  QByteArray content_type = "text/html";
  for (const auto& [name, value] : answer.headers) {
    if (name == "Content-Type") content_type = QByteArray::fromStdString(value);
  }
  auto* body = new QBuffer(job);
  body->setData(QByteArray::fromStdString(answer.body));
  body->open(QIODevice::ReadOnly);
  job->reply(content_type, body);
}

}  // namespace quenzo::shell
