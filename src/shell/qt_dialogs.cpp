/*
 * Shows the host's message box, pickers and printer list, and returns the user's choice to the
 * calling thread. Each request goes to scripted_ when that is set; otherwise on_gui_thread runs
 * the Qt dialog on the application's thread and hands back its result. A cancelled dialog comes
 * back as false or an empty optional.
 */
#include "src/shell/qt_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>
#include <QThread>
#include <cstdlib>
#include <future>
#include <stdexcept>

#include "src/bridge/dialog_script.h"

namespace quenzo::shell {
namespace {

template <typename Answer>
Answer on_gui_thread(std::function<Answer()> ask) {
  auto* app = QCoreApplication::instance();
  if (!app) throw std::runtime_error("Dialogs are not available while Quenzo shuts down");
  // On the GUI thread the dialog must run directly: queuing it and then waiting would block the
  // very loop that has to run it.
  if (QThread::currentThread() == app->thread()) return ask();
  // Should the application end first, the queued call is destroyed unrun and the waiter gets a
  // broken promise instead of waiting forever.
  auto answered = std::make_shared<std::promise<Answer>>();
  auto answer = answered->get_future();
  QMetaObject::invokeMethod(
      app,
      [answered, ask = std::move(ask)] {
        // An exception from the dialog is stored in the promise and rethrown to the waiting caller
        // by get, instead of escaping into the event loop.
        try {
          answered->set_value(ask());
        } catch (...) {
          answered->set_exception(std::current_exception());
        }
      },
      Qt::QueuedConnection);
  return answer.get();
}

std::optional<std::filesystem::path> chosen(const QString& path) {
  // Qt's file dialogs return an empty string when the user cancels.
  if (path.isEmpty()) return std::nullopt;
  return std::filesystem::path(path.toStdString());
}

}  // namespace

QtDialogs::QtDialogs() {
#ifdef QUENZO_TEST_BUILD
  // An unset or empty variable leaves scripted_ null, so the real dialogs appear.
  if (const char* answers = std::getenv("QUENZO_TEST_DIALOG_ANSWERS"); answers && *answers) {
    scripted_ = std::make_unique<bridge::DialogScript>(answers);
  }
#endif
}

bool QtDialogs::confirm(const std::string& title, const std::string& text) {
  if (scripted_) return scripted_->confirm(title, text);
  return on_gui_thread<bool>([title, text] {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok | QMessageBox::Cancel);
    // Only OK counts as consent; closing the box or pressing Escape gives false.
    return box.exec() == QMessageBox::Ok;
  });
}

std::optional<std::filesystem::path> QtDialogs::pick_file(const std::string& title,
                                                          const bridge::FileFilter& filter) {
  if (scripted_) return scripted_->pick_file(title, filter);
  return on_gui_thread<std::optional<std::filesystem::path>>([title, filter] {
    QStringList patterns;
    for (const auto& extension : filter.extensions) {
      patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    }
    // A filter named Images with the extensions png and jpg becomes "Images (*.png *.jpg)". Both
    // values go into one arg call, so a "%2" inside the name is not taken for a placeholder.
    const QString name_filter =
        QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.name), patterns.join(' '));
    return chosen(QFileDialog::getOpenFileName(nullptr, QString::fromStdString(title), QString(),
                                               name_filter));
  });
}

std::optional<std::filesystem::path> QtDialogs::pick_folder(const std::string& title) {
  if (scripted_) return scripted_->pick_folder(title);
  return on_gui_thread<std::optional<std::filesystem::path>>([title] {
    return chosen(QFileDialog::getExistingDirectory(nullptr, QString::fromStdString(title)));
  });
}

std::optional<std::string> QtDialogs::pick_printer(const std::string& title,
                                                   const std::string& text,
                                                   const std::vector<std::string>& printers) {
  if (scripted_) return scripted_->pick_printer(title, text, printers);
  return on_gui_thread<std::optional<std::string>>([title, text, printers] {
    QStringList names;
    for (const auto& printer : printers) names << QString::fromStdString(printer);
    bool ok = false;
    // The first printer is preselected and the list is not editable, so an accepted answer is one
    // of the given names.
    const QString chosen = QInputDialog::getItem(
        nullptr, QString::fromStdString(title), QString::fromStdString(text), names, 0, false, &ok);
    if (!ok || chosen.isEmpty()) return std::optional<std::string>();
    return std::optional<std::string>(chosen.toStdString());
  });
}

}  // namespace quenzo::shell
