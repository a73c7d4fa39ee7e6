#pragma once
// The panel shown while the kernel computes: the progress bar, its " n %" label and the Cancel button.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class TCalculatingPanel : public QWidget {
  Q_OBJECT
public:
  explicit TCalculatingPanel(QWidget* parent = nullptr);

  // Percent above 100 fills the bar, 0 and below empties it; the label reads " <percent> %".
  void ShowProgress(int percent);
  QProgressBar* ProgBar() const { return bar_; }
  QLabel* ProgLabel() const { return label_; }
  QPushButton* CancelButton() const { return cancel_; }

signals:
  // The user asked to stop the computation (the Cancel button).
  void CancelRequested();

private:
  QProgressBar* bar_;
  QLabel* label_;
  QPushButton* cancel_;
};
