#include "src/shell/main_window.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

namespace quenzo::shell {

MainWindow::MainWindow(const config::WindowConfig& window, QWidget* parent)
    : QMainWindow(parent), view_(new QWebEngineView(this)) {
  setObjectName(QString::fromStdString(window.label));
  setWindowTitle(QString::fromStdString(window.title));
  resize(window.width, window.height);
  if (!window.resizable) setFixedSize(window.width, window.height);
  setCentralWidget(view_);

  // window.print() from a page: the system's print dialog, then the page is printed natively.
  connect(view_, &QWebEngineView::printRequested, this, [this] {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The printer must outlive the asynchronous print job.
    connect(
        view_, &QWebEngineView::printFinished, this, [printer](bool) {}, Qt::SingleShotConnection);
    view_->print(printer.get());
  });
}

void MainWindow::follow_full_screen_requests(QWebEnginePage* page) {
  connect(page, &QWebEnginePage::fullScreenRequested, this,
          [this](QWebEngineFullScreenRequest request) {
            if (request.toggleOn()) {
              was_full_screen_ = isFullScreen();
              request.accept();
              showFullScreen();
              return;
            }
            request.accept();
            if (!was_full_screen_) showNormal();
          });
}

void MainWindow::show_maximized(QWebEnginePage* page) {
  hold_maximized_ = true;
  // Still held when the first page has loaded: asked once more then, as it always was; a window
  // already maximized does not move.
  connect(
      page, &QWebEnginePage::loadFinished, this,
      [this](bool) {
        if (!hold_maximized_) return;
        hold_maximized_ = false;
        showMaximized();
      },
      Qt::SingleShotConnection);
  showMaximized();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Asked again as soon as the manager drops it, not once the first page has loaded: the resize
  // and the web view's new frame buffers then land before the page's start rather than in its
  // middle, on the GUI thread that the page's first storage read waits on.
  constexpr Qt::WindowStates kHeld =
      Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
  if (event->type() != QEvent::WindowStateChange || !hold_maximized_ ||
      windowState().testAnyFlags(kHeld))
    return;
  hold_maximized_ = false;
  QTimer::singleShot(0, this, [this] { showMaximized(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Never close at once: ask first, without blocking the event loop. Each request opens its own
  // box, a window of its own that blocks nothing, so a second close request opens a second box;
  // the first OK starts the exit flow and later ones do nothing more. Qt's widgets live on the
  // GUI thread only, so the box is shown there without waiting instead of on a thread of its own.
  event->ignore();
  const ExitTexts::Texts texts =
      exit_texts_ ? exit_texts_->current()
                  : ExitTexts::Texts{std::string(kExitTitle), std::string(kExitQuestion)};
  auto* box = new QMessageBox(QMessageBox::Question, QString::fromStdString(texts.title),
                              QString::fromStdString(texts.question),
                              QMessageBox::Ok | QMessageBox::Cancel, nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  connect(box, &QMessageBox::finished, this, [this](int result) {
    if (exit_confirmation_.answer(result == QMessageBox::Ok)) emit exitConfirmed();
  });
  box->show();
}

}  // namespace quenzo::shell
