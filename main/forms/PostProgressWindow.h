#pragma once
// The post-processor's small progress window: "Posting:" and the number of program lines written so far. It
// comes up at the centre of its owner while a posted program is written and closes itself 1.6 seconds after it
// was shown (or when the caller closes it); the output goes on whether it shows or not.

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;
class TPostProc;

class TPostProgressWindow : public QDialog {
  Q_OBJECT
public:
  TPostProgressWindow(TPostProc& post, QWidget* owner = nullptr);
  ~TPostProgressWindow() override;

  // Called once the window has come up.
  std::function<void()> OnShowingNow;
  QLabel* Status() const { return status_; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void StartTimerTimer();
  void EndTimerTimer();
  void ShowLines(int lines);

  TPostProc& post_;
  QLabel* status_;
  QTimer startTimer_, endTimer_;
};
