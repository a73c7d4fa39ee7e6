#pragma once
// The modal parameter dialog of a plan ("Machining Parameters"): tool, step-over in millimetres and in percent
// of the tool's diameter (each follows the other), step-down, feed, speed, heights, angles, directions and the
// six bounds, with buttons that fill the bounds by the billet or the model rule.

#include <QDialog>

#include <functional>
#include <vector>

#include "base/GeneralUtils.h"
#include "geometry/RapidGuard.h"
#include "model/MachiningStrategy.h"
#include "model/PlanBounds.h"
#include "model/ToolOffsets.h"

class QAbstractSpinBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The dialog's result for "Custom . . .", beside Accepted and Rejected.
inline constexpr int kCustomBoundsResult = 4;

// The diameter step-over percentages are taken of: a tool without a positive diameter counts as 6.35 mm, as in
// the macros written for it.
double StepOverDiameter(const TToolData& tool);

// "T:" + n + " - D:" + the diameter in display units + "mm - " (or "\" - ") + the tool's description.
QString ToolListLine(TUnits units, int number, const TToolData& tool);

class TMachParamEdit : public QDialog {
  Q_OBJECT
public:
  TMachParamEdit(const TToolOffsets& tools, const TMachiningParams& params, TUnits units, TMachiningType type,
                 bool viewOnly, const QString& caption, QWidget* parent = nullptr);

  // The parameters as the dialog leaves them: the edits once OK or "Custom . . ." took them.
  const TMachiningParams& Params() const { return params_; }

  std::function<bool(TPlanBox&)> OnGetBilletBounds;
  std::function<bool(TPlanBox&)> OnGetModelBounds;

  // The step-over the plan holds, in place of the one its percent gives: an existing plan machines at its
  // millimetres. The percent shown follows them.
  void ShowHeldStepOver();
  // Takes the edits into the parameters (OK and "Custom . . ."); an edit still showing the value it was filled
  // with keeps the plan's own, unrounded.
  void StoreParams();
  // Tells the user why OK was refused; a message box unless replaced.
  std::function<void(const QString&)> ShowRefusal;
  // The first number typed into a field outside the field's range, as a message; empty when there is none. A
  // spin box turns such text back to its last value as it loses focus: unchecked, OK would keep that value
  // without a word.
  QString RangeRefusal() const;
  // The plan's number in the list, or the one a new plan will have: the refusal of a feed of 0 names it.
  int PlanNumber = 1;
  // The billet the plan is cut from: bounds reaching below its bottom are refused. No depth, no such check.
  TGuardBillet Billet;

  QLineEdit* DescriptionEdit;
  QComboBox* ToolList;
  QDoubleSpinBox* StepOverVal;
  QDoubleSpinBox* StepOverPercent;
  QLabel* UnitLabel;
  QCheckBox* VerticalStepoverCheck;
  QDoubleSpinBox* StepDownVal;
  QCheckBox* AdaptiveCheck;
  QDoubleSpinBox* FeedVal;
  QSpinBox* SpeedVal;
  QDoubleSpinBox* SafeHeightVal;
  QSpinBox* AngleVal;
  QDoubleSpinBox* RestAmountVal;
  QDoubleSpinBox* RampInVal;
  QCheckBox* ContactCheck;
  QSpinBox* NumOffsetsVal;
  QGroupBox* CutDirection;
  QGroupBox* MillingStyle;
  QDoubleSpinBox* BoundEdits[6];  // X, Y, Z minimum, then X, Y, Z maximum
  QPushButton* BilletButt;
  QPushButton* ModelButt;
  QPushButton* CustomButt;
  QPushButton* OKButt;
  QPushButton* CancelButt;
  QGroupBox* ToolPanel;
  QGroupBox* GeneralPanel;
  QGroupBox* BoundaryPanel;

private:
  QGroupBox* BuildToolPanel();
  QGroupBox* BuildGeneralPanel();
  QGroupBox* BuildBoundaryPanel();
  QHBoxLayout* BuildButtons();
  void ConnectEdits();
  void ShowReadOnly();
  void Fill();
  void PercentChanged();
  void StepOverChanged();
  void ToolChanged();
  void BoundEdited();
  // Keeps what the user types into `edit`, labelled `label`, to be judged against its range at OK.
  void WatchTyping(QAbstractSpinBox* edit, const QString& label);
  // Puts the text typed into each field back, where the spin box turned it back to its value as it lost focus.
  void ShowTypedValues();
  // Tells the user why the edits cannot be taken, if they cannot (OK and "Custom . . ."): a value outside its
  // field's range, a feed of 0, or bounds below the billet's bottom.
  bool Refused();
  // The bounds as the edits give them, in millimetres.
  TPlanBox EditedBounds() const;
  void FillBounds(const TPlanBox& box);
  double SelectedDiameter() const;
  void RecordFilled();
  // The edit's value in millimetres, or `held` when it shows what it was filled with.
  double LengthOf(const QDoubleSpinBox* edit, double held) const;
  int CheckedIndex(const QButtonGroup* group) const;

  const TToolOffsets& tools_;
  TMachiningParams params_;
  TUnits units_;
  TMachiningType type_;
  QButtonGroup* directionGroup_;
  QButtonGroup* styleGroup_;
  bool changingPercent_ = false;
  bool changingStepOver_ = true;
  bool formLoading_ = false;
  struct TTypedValue {
    QAbstractSpinBox* edit;
    QString label, text;
  };
  std::vector<TTypedValue> typed_;
  // What each length edit showed when it was filled.
  std::vector<std::pair<const QDoubleSpinBox*, double>> filled_;
  // A tool change takes the step-over's percent of the new tool, unless millimetres were typed or held.
  bool stepOverFromPercent_ = true;
  // The box the bound edits were last filled with, and whether the user has typed in them since.
  TPlanBox shownBounds_;
  bool boundsTyped_ = false;
};
