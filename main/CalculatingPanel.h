#pragma once
// The panel shown while the kernel computes: the progress bar and its " n %" label. And the application-wide
// Esc filter that stops a computation: it sees every key press the program receives, not the keyboard's state.

#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QWidget>

#include <functional>

class TCalculatingPanel : public QWidget {
  Q_OBJECT
public:
  explicit TCalculatingPanel(QWidget* parent = nullptr);

  // Percent above 100 fills the bar, 0 and below empties it; the label reads " <percent> %".
  void ShowProgress(int percent);
  QProgressBar* ProgBar() const { return bar_; }
  QLabel* ProgLabel() const { return label_; }

private:
  QProgressBar* bar_;
  QLabel* label_;
};

// While it lives, every Esc key press the application receives calls `onEscape` (and is consumed).
class TEscapeKeyFilter : public QObject {
  Q_OBJECT
public:
  explicit TEscapeKeyFilter(std::function<void()> onEscape);
  ~TEscapeKeyFilter() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::function<void()> onEscape_;
};

// Handles pending events once, then tells whether Esc was pressed since the previous question.
bool EscapePressed();
