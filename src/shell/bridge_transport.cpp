/*
 * Carries calls from a web page to the host's command dispatcher and brings answers and events
 * back. A call enters invoke with its document's token, passes through bridge::dispatch, and its
 * answer is posted to the GUI thread, where send_reply emits it. Hub events are posted the same
 * way and leave through the event signal. Posted work holds the transport in a QPointer, so
 * whatever arrives after its destruction is dropped. The host is held by reference and must
 * outlive the transport.
 */
#include "src/shell/bridge_transport.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QtGlobal>
#include <memory>

#include "src/bridge/dispatcher.h"
#include "src/core/log.h"
#include "src/shell/app_page.h"
#include "src/shell/bridge_bootstrap.h"

namespace quenzo::shell {
namespace {

QString to_json_text(const bridge::json& value) {
  return QString::fromStdString(bridge::Reply::json_text(value));
}

// Runs job on the GUI thread, after the current event when already there. Once the application
// is gone (a task ending during shutdown) the job is dropped.
void post_to_gui(std::function<void()> job) {
  if (auto* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
  }
}

QString web_channel_script() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!file.open(QIODevice::ReadOnly)) {
    log_error("app_lib",
              "qwebchannel.js is missing from the Qt resources: the pages get no bridge");
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

}  // namespace

BridgeTransport::BridgeTransport(QWebEnginePage* page, bridge::BridgeHost& host,
                                 QString window_label)
    : QObject(page), page_(page), host_(host), window_label_(std::move(window_label)) {
  // The name and payload are references, so both are converted to owned strings before the job is
  // queued; the job may run after this callback has returned.
  hub_page_ = host_.events->add_page([self = QPointer<BridgeTransport>(this)](
                                         const std::string& name, const bridge::json& payload) {
    post_to_gui([self, name = QString::fromStdString(name), text = to_json_text(payload)] {
      if (self) emit self->event(name, text);
    });
  });
}

BridgeTransport::~BridgeTransport() { host_.events->remove_page(hub_page_); }

void BridgeTransport::invoke(const QString& token, const QString& id, const QString& command,
                             const QString& args) {
  if (token != document_) {
    // A new document: the old one's listeners went with it.
    document_ = token;
    // This happens before the dispatch below, so a listener registered by this same call is not
    // wiped.
    host_.events->forget_listeners(hub_page_);
  }
  bridge::CallContext caller;
  caller.window_label = window_label_.toStdString();
  // The origin is read from the page itself at the time of the call, not taken from the caller's
  // arguments; with the page gone it counts as not ours.
  caller.app_origin = page_ && is_app_origin(page_->url());
  caller.page = hub_page_;

  // The views handed to dispatch point into these two arrays and are valid only until invoke
  // returns.
  const QByteArray name = command.toUtf8();
  const QByteArray args_text = args.toUtf8();
  bridge::dispatch(host_, std::string_view(name.constData(), name.size()),
                   std::string_view(args_text.constData(), args_text.size()), caller,
                   [self = QPointer<BridgeTransport>(this), token, id](bridge::Reply answer) {
                     // The answer is queued even when dispatch answers at once, so reply is never
                     // emitted from inside invoke.
                     post_to_gui([self, token, id, answer = std::move(answer)] {
                       if (self) self->send_reply(token, id, answer);
                     });
                   });
}

void BridgeTransport::send_reply(const QString& token, const QString& id,
                                 const bridge::Reply& answer) {
  // Replies of a document that has been replaced go nowhere.
  if (token != document_) return;
  emit reply(token, id, answer.ok,
             QString::fromStdString(answer.ok ? answer.success_text() : answer.error));
}

BridgeTransport* install_bridge(QWebEnginePage* page, bridge::BridgeHost& host,
                                const QString& window_label) {
  auto* transport = new BridgeTransport(page, host, window_label);
  auto* channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("quenzo"), transport);
  page->setWebChannel(channel, QWebEngineScript::MainWorld);

  QWebEngineScript script;
  script.setName(QStringLiteral("quenzo-bridge"));
  // The library comes first because the bootstrap runs after it in the same script; the newline
  // keeps its last line from running into the bootstrap's first.
  script.setSourceCode(web_channel_script() + QStringLiteral("\n") + bridge_bootstrap_script());
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  page->scripts().insert(script);
  return transport;
}

void connect_bridge_host_to_qt(bridge::BridgeHost& host) {
  host.post_to_main = post_to_gui;
  host.identity.shell_version = qVersion();
  // The sink holds the hub weakly, so it does not keep it alive; lines logged after the hub is
  // gone are skipped here.
  add_log_sink([events = std::weak_ptr<bridge::EventHub>(host.events)](const std::string& line) {
    if (auto hub = events.lock()) hub->emit_event("log://log", {{"message", line}});
  });
}

}  // namespace quenzo::shell
