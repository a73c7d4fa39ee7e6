#pragma once
// The custom-bounds window ("Custom Border..."): six edits for the minimum and maximum corner, kept in order
// (a minimum never above its maximum), reported a short while after the last change, with "&OK" and
// "C&ancel". It stays on top and does not block the main window, whose view shows the box meanwhile.

#include <QDialog>
#include <QTimer>

#include <functional>

#include "base/GeneralUtils.h"
#include "model/PlanBounds.h"

class QDoubleSpinBox;
class QPushButton;

class TCustomBorder : public QDialog {
  Q_OBJECT
public:
  explicit TCustomBorder(QWidget* parent = nullptr);

  // Fills the edits without reporting a change.
  void SetBox(const TPlanBox& box);
  const TPlanBox& Box() const { return box_; }
  // Applies the pending edits now instead of after the change delay.
  void ApplyEdits();
  // The edits show and read inches or millimetres; they hold millimetres either way.
  void SetUnits(TUnits units);

  std::function<void(const TPlanBox&)> OnChange;
  std::function<void(const TPlanBox&)> OnOK;
  std::function<void()> OnCancel;

  QDoubleSpinBox* Edits[6];  // X, Y, Z minimum (tags 1-3), then X, Y, Z maximum (tags 4-6)
  QPushButton* BoundsWinOK;
  QPushButton* BoundsWinCancel;
  static constexpr int kChangeDelayMs = 400;

private:
  void EditChanged(int tag);

  TPlanBox box_;
  QTimer delay_;
  int pendingMask_ = 0;
  bool setting_ = false;
};
