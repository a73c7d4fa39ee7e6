#pragma once
// The application-wide Esc filter that stops a computation: it sees every key press the program receives, not
// the keyboard's state. It needs no widget, so that the computation can stop on Esc without a window.

#include <QObject>

#include <functional>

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

// Starts noting Esc presses for EscapePressed, once per application; the calculating panel starts it too.
void EnsureEscapeWatch();
// Handles pending events once, then tells whether Esc was pressed since the previous question.
bool EscapePressed();
