#pragma once
// The page's end of the command bridge over Qt WebChannel: one object, "quenzo", whose invoke
// slot takes a call and whose reply and event signals answer it, always on the GUI thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "src/bridge/bridge_host.h"

class QWebEnginePage;

namespace quenzo::shell {

class BridgeTransport : public QObject {
  Q_OBJECT
 public:
  BridgeTransport(QWebEnginePage* page, bridge::BridgeHost& host, QString window_label);
  ~BridgeTransport() override;

 public slots:
  // token: the calling document's own random text; id: the call's number in that document;
  // args: the arguments object as JSON text.
  void invoke(const QString& token, const QString& id, const QString& command, const QString& args);

 signals:
  void reply(const QString& token, const QString& id, bool ok, const QString& value);
  void event(const QString& name, const QString& payload);

 private:
  void send_reply(const QString& token, const QString& id, const bridge::Reply& answer);

  QPointer<QWebEnginePage> page_;
  bridge::BridgeHost& host_;
  QString window_label_;
  std::uint64_t hub_page_ = 0;
  QString document_;  // token of the document now shown
};

// Sets up the page's web channel with the bridge object and injects qwebchannel.js with the
// bootstrap (document creation, main world, main frame only). Call once, right after the page
// is created and before it loads; the transport belongs to the page.
BridgeTransport* install_bridge(QWebEnginePage* page, bridge::BridgeHost& host,
                                const QString& window_label = QStringLiteral("main"));

// Fills the host's Qt hooks: post_to_main through the application's event loop, the toolkit
// version, and the forwarding of every log line to the pages as the event log://log. Call once,
// after the QApplication exists.
void connect_bridge_host_to_qt(bridge::BridgeHost& host);

}  // namespace quenzo::shell
