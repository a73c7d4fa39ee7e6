#pragma once
// The panel shown while the kernel computes: the progress bar and its " n %" label.

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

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
