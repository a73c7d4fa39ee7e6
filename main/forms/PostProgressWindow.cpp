/*
 * Shows how many blocks the post-processor has written, fed by the OnProgress callback it installs
 * in post_. Showing the window starts a chain of two single-shot timers: the first calls
 * OnShowingNow, the second closes the window. ProgressShown follows the window's visibility, and
 * the destructor takes the callback back, so post_ must outlive the window.
 */
#include "forms/PostProgressWindow.h"

#include <QCoreApplication>
#include <QLabel>

#include "nc/PostProcessor.h"

TPostProgressWindow::TPostProgressWindow(TPostProc& post, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), post_(post) {
  setWindowTitle(QStringLiteral("Post Processor"));
  setFixedSize(391, 94);
  auto* label = new QLabel(QStringLiteral("Posting:"), this);
  label->move(16, 36);
  status_ = new QLabel(this);
  QFont bold = status_->font();
  bold.setBold(true);
  status_->setFont(bold);
  status_->setGeometry(80, 36, 290, 20);
  startTimer_.setInterval(100);
  startTimer_.setSingleShot(true);
  endTimer_.setInterval(1500);
  endTimer_.setSingleShot(true);
  connect(&startTimer_, &QTimer::timeout, this, &TPostProgressWindow::StartTimerTimer);
  connect(&endTimer_, &QTimer::timeout, this, &TPostProgressWindow::EndTimerTimer);
  post_.OnProgress = [this](int lines) {
    ShowLines(lines);
    // Lets the window repaint and its timers fire while posting keeps this thread busy.
    QCoreApplication::processEvents();
  };
}

TPostProgressWindow::~TPostProgressWindow() {
  post_.ProgressShown = false;
  post_.OnProgress = nullptr;
}

void TPostProgressWindow::showEvent(QShowEvent* event) {
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  post_.ProgressShown = true;
  startTimer_.start();
  QDialog::showEvent(event);
}

void TPostProgressWindow::hideEvent(QHideEvent* event) {
  post_.ProgressShown = false;
  QDialog::hideEvent(event);
}

void TPostProgressWindow::StartTimerTimer() {
  if (OnShowingNow) OnShowingNow();
  ShowLines(static_cast<int>(post_.CNCProg.size()));
  repaint();
  // Started after OnShowingNow returns, so the 1500 ms do not include the time that call takes.
  endTimer_.start();
}

void TPostProgressWindow::EndTimerTimer() { close(); }

void TPostProgressWindow::ShowLines(int lines) { status_->setText(QString::number(lines) + QStringLiteral(" blocks")); }
