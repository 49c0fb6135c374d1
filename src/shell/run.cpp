#include "src/shell/run.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/app/run_end.h"
#include "src/app/setup.h"
#include "src/app/state.h"
#include "src/backup/auto_backup.h"
#include "src/bridge/backup_commands.h"
#include "src/bridge/bridge_host.h"
#include "src/bridge/cloud_commands.h"
#include "src/bridge/data_server_commands.h"
#include "src/bridge/device_commands.h"
#include "src/bridge/host_commands.h"
#include "src/bridge/printer_commands.h"
#include "src/bridge/relaunch.h"
#include "src/bridge/updater_commands.h"
#include "src/cloud/poller.h"
#include "src/config/app_config.h"
#include "src/config/embedded_asset_table.h"
#include "src/core/download_name.h"
#include "src/core/log.h"
#include "src/core/run_with_stack.h"
#include "src/data_root/app_folders.h"
#include "src/data_root/paths.h"
#include "src/data_server/launcher.h"
#include "src/shell/app_page.h"
#include "src/shell/asset_scheme.h"
#include "src/shell/bridge_transport.h"
#include "src/shell/exit_signals.h"
#include "src/shell/main_window.h"
#include "src/shell/qt_dialogs.h"

namespace quenzo::shell {
namespace {

constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;
// How long the exit waits for command tasks still running.
constexpr std::chrono::milliseconds kTaskStopLimit{1500};

// Any local process could drive the pages, and through them the bridge, over the remote
// debugging port: only test builds honour it, and only on loopback.
void restrict_remote_debugging() {
#ifdef QUENZO_TEST_BUILD
  const char* value = std::getenv("QTWEBENGINE_REMOTE_DEBUGGING");
  if (value && std::string(value).starts_with("127.0.0.1:")) return;
#endif
  ::unsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
}

// Test builds may move the data server off 8090 so a test never meets a real server.
void apply_test_data_server_port() {
#ifdef QUENZO_TEST_BUILD
  if (const char* value = std::getenv("QUENZO_TEST_DATA_SERVER_PORT")) {
    const int port = std::atoi(value);
    if (port > 0 && port < 65536) set_data_server_port_for_tests(static_cast<std::uint16_t>(port));
  }
#endif
}

// The start-up bench's floor: the same window, host and data server showing a static page of the
// bench's own instead of the pages. Test builds only.
QUrl test_start_page() {
#ifdef QUENZO_TEST_BUILD
  if (const char* file = std::getenv("QUENZO_TEST_START_PAGE"); file && *file)
    return QUrl::fromLocalFile(QString::fromLocal8Bit(file));
#endif
  return {};
}

void save_downloads_to_user_folder(QWebEngineProfile* profile) {
  QObject::connect(
      profile, &QWebEngineProfile::downloadRequested, [](QWebEngineDownloadRequest* download) {
        const auto folder = downloads_dir();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const auto target = unique_path_in(
            folder, sanitize_download_name(download->downloadFileName().toStdString()));
        download->setDownloadDirectory(QString::fromStdString(folder.string()));
        download->setDownloadFileName(QString::fromStdString(target.filename().string()));
        log_info("app_lib", "[Main] saving download to " + target.string());
        download->accept();
      });
}

void configure_page_settings(QWebEngineSettings* settings) {
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  // A client terminal reaches its data server at a plain-HTTP LAN address from our secure origin.
  settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, true);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
  // The kitchen and queue boards run unattended: their chimes and spoken calls cannot wait for
  // a click.
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  // The kiosk asks for full screen on entry; the view refuses it unless this is on and the
  // window accepts the request (MainWindow::follow_full_screen_requests).
  settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
}

}  // namespace

int run(int argc, char** argv) {
  (void)argc;
  // Writing to a child that already exited (the superuser password on its standard input) must
  // fail as an error, not end the host.
  std::signal(SIGPIPE, SIG_IGN);
  restrict_remote_debugging();
  apply_test_data_server_port();

  // Assembled before anything reads it (the log folder's name comes from it), on its own stack.
  const config::AppConfig* app = nullptr;
  const config::AssetTable* assets = nullptr;
  const std::string thread_error = run_with_stack(kConfigThreadStack, [&] {
    app = &config::app_config();
    assets = &config::embedded_asset_table();
  });
  if (!thread_error.empty()) {
    std::fprintf(stderr, "%s\n", thread_error.c_str());
    return 1;
  }
  open_log_file(app_log_dir() / "quenzo.log");

  static AppState state;

  // The bridge outlives the application object and the page that use it.
  bridge::BridgeHost bridge_host;
  bool relaunch_requested = false;
  bridge_host.identity = {app->product_name, app->version, app->identifier, {}};
  bridge_host.state = &state;
  bridge_host.folders.data_root = [] { return data_root().path; };

  // Setup runs before the window and its web engine are made, so a server terminal's data server
  // opens its store while they start: neither waits for the other. It needs nothing of Qt. The
  // page it asks to clear does not exist yet; it is cleared once made, before its first load.
  bool clear_page_storage = false;
  SetupHooks hooks;
  hooks.clear_page_storage = [&clear_page_storage] {
    clear_page_storage = true;
    return true;
  };
  setup_app(state, hooks);

  register_app_scheme();
  // Chromium obeys switches on the command line; the program takes none, so Qt sees argv[0] only.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication application(qt_argc, qt_argv);
  QApplication::setApplicationName(QString::fromStdString(app->product_name));
  QApplication::setApplicationVersion(QString::fromStdString(app->version));
  // The compiled-in default icon of every window (and of the close boxes).
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/32x32.png")));
  // The window is hidden while the exit backup runs; that must not end the process early.
  QApplication::setQuitOnLastWindowClosed(false);
  shell::QtDialogs dialogs;
  bridge_host.dialogs = &dialogs;
  connect_bridge_host_to_qt(bridge_host);
  bridge::register_bridge_commands(bridge_host);
  bridge::register_host_commands(bridge_host);
  bridge::register_data_server_commands(bridge_host);
  bridge::register_cloud_commands(bridge_host);
  bridge::register_device_commands(bridge_host);
  bridge::register_printer_commands(bridge_host);
  bridge::register_backup_commands(bridge_host);
  bridge::register_updater_commands(bridge_host);

  // Off the record: the pages' storage lives only as long as this process.
  auto* profile = new QWebEngineProfile(&application);
  profile->installUrlSchemeHandler(kAppScheme, new AssetSchemeHandler(*assets, profile));
  save_downloads_to_user_folder(profile);

  MainWindow window(app->window);
  window.use_exit_texts(&bridge_host.exit_texts);
  auto* page = new AppPage(profile, window.view());
  configure_page_settings(page->settings());
  window.view()->setPage(page);
  window.follow_full_screen_requests(page);
  install_bridge(page, bridge_host);

  QObject::connect(&window, &MainWindow::exitConfirmed, &application, [&bridge_host, &window] {
    // A server terminal with automatic backup writes it first, off the GUI thread; every path
    // ends in an exit with code 0. The online link stops now, not after the backup.
    request_cloud_link_stop(state.cloud_runtime);
    backup::exit_backup_hook(bridge::app_exit_flow(
        bridge_host, [&window] { window.hide(); }, [] { QCoreApplication::exit(0); }));
  });
  // A relaunch the pages ask for (after a restore, an update or a role change) runs no exit
  // backup: after a restore it would write the restored, older data over the last backup of the
  // data as it was, and a role change has nothing to back up yet.
  bridge_host.restart = [&relaunch_requested] {
    request_cloud_link_stop(state.cloud_runtime);
    relaunch_requested = true;
    QCoreApplication::exit(0);
  };
  QObject::connect(&application, &QCoreApplication::aboutToQuit, [&bridge_host, &window] {
    // The window goes at once; nothing below waits on the network for more than a moment.
    window.hide();
    bridge_host.closing.request_stop();
    stop_cloud_link(state.cloud_runtime);
    stop_child_process(state.child_process);
  });
  route_exit_signals_to(&application, [](QObject*) { QCoreApplication::exit(0); });

  if (app->window.fullscreen) {
    window.showFullScreen();
  } else if (app->window.maximized) {
    window.show_maximized(page);
  } else {
    window.show();
  }

  QUrl start_url = test_start_page();
  if (start_url.isEmpty()) {
    start_url =
        QUrl(QStringLiteral("%1/%2").arg(kAppOrigin, QString::fromStdString(app->window.url)));
  } else {
    page->allow_page(start_url);
  }
  if (clear_page_storage) {
    // Errors are ignored: before the first load the page has no storage to clear.
    page->runJavaScript(QStringLiteral("try { window.localStorage.clear(); } catch (e) {}"));
  }
  // Setup has run, so the pages never see a stale role or settings file.
  QTimer::singleShot(0, &window, [page, start_url] { page->load(start_url); });

  const int code = application.exec();
  // A command task still waiting (a printer, a download) does not hold the process: past the
  // limit it is left behind.
  const bool tasks_ended = bridge_host.stop_tasks(kTaskStopLimit);
  if (!tasks_ended) log_warn("app_lib", "[Main] a command task was still running at exit");
  return end_run(
      {[] { stop_child_process(state.child_process); },
       [] { stop_pocketbase(state.child_process); }, [] { return bridge::relaunch_self(); },
       [](const std::string& text) { log_error("app_lib", text); },
       [](int exit_code) { std::_Exit(exit_code); }},
      code, relaunch_requested, tasks_ended);
}

}  // namespace quenzo::shell
