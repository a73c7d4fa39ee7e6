/*
 * Edits a copy of one plan's machining parameters. The constructor builds the panels, Fill writes
 * the parameters into the edits, and only then are the signals connected. From there, step-over as
 * a length and as a percent drive each other, and typed text is kept beside the values the edits
 * hold. OK and the custom button both pass through Refused before StoreParams, so edits are not
 * taken while a refusal stands. Lengths are held in millimetres and divided by 25.4 for display in
 * inches; LengthOf returns the held value for an edit still showing what it was filled with.
 */
#include "forms/PlanDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "base/MainMessages.h"
#include "base/NumberText.h"
#include "compute/MacroWriter.h"
#include "compute/PlanRefusals.h"
#include "compute/StrategyTable.h"

namespace {

QDoubleSpinBox* RealEdit(double min, double max, double step) {
  auto* edit = new QDoubleSpinBox;
  edit->setDecimals(3);
  edit->setRange(min, max);
  edit->setSingleStep(step);
  return edit;
}

QSpinBox* IntegerEdit(int min, int max, int step) {
  auto* edit = new QSpinBox;
  edit->setRange(min, max);
  edit->setSingleStep(step);
  return edit;
}

// Each button's id is its position in items. Fill and StoreParams cast these ids to and from the
// direction and style enums, so the order of the texts must follow the order of the enum values.
QGroupBox* RadioGroup(const QString& title, const QStringList& items, QButtonGroup*& group, QWidget* owner) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(owner);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i]);
    group->addButton(button, i);
    layout->addWidget(button);
  }
  return box;
}

}  // namespace

QString ToolListLine(TUnits units, int number, const TToolData& tool) {
  return QStringLiteral("T:%1 - D:").arg(number) + FormatLength(units, tool.Diameter()) +
         (units == TUnits::Inch ? QStringLiteral("\" - ") : QStringLiteral("mm - ")) + tool.Description();
}

double StepOverDiameter(const TToolData& tool) { return 2 * TMacroTool::From(tool).Radius; }

// The tool list is kept by reference and must outlive the dialog. The parameters are copied, so
// the caller's set stays as it was and the result is read through Params().
TMachParamEdit::TMachParamEdit(const TToolOffsets& tools, const TMachiningParams& params, TUnits units,
                               TMachiningType type, bool viewOnly, const QString& caption, QWidget* parent)
    : QDialog(parent), tools_(tools), params_(params), units_(units), type_(type) {
  setObjectName(QStringLiteral("MachParamEdit"));
  auto* top = new QVBoxLayout(this);
  auto* header = new QFormLayout;
  DescriptionEdit = new QLineEdit;
  header->addRow(QStringLiteral("Description:"), DescriptionEdit);
  top->addLayout(header);
  top->addWidget(BuildToolPanel());
  top->addWidget(BuildGeneralPanel());
  top->addWidget(BuildBoundaryPanel());
  top->addLayout(BuildButtons());

  Fill();
  for (auto [edit, label] : std::initializer_list<std::pair<QAbstractSpinBox*, const char*>>{
           {StepOverVal, "Step Over:"}, {StepOverPercent, "Step Over (%):"}, {StepDownVal, "Step Down:"},
           {FeedVal, "Feedrate:"}, {SpeedVal, "Spindle Speed:"}, {SafeHeightVal, "Safe Height:"},
           {AngleVal, "Raster Angle:"}, {RestAmountVal, "Finishing Amount:"}, {RampInVal, "Ramp In Radius:"},
           {NumOffsetsVal, "Parallel pencil count:"}})
    WatchTyping(edit, QString::fromLatin1(label));
  // Connected after Fill, so that filling the edits does not set off the step-over, tool and
  // bounds handlers.
  ConnectEdits();
  if (viewOnly) ShowReadOnly();
  QString title = caption.isEmpty() ? QStringLiteral("Machining Parameters") : caption;
  setWindowTitle(viewOnly ? title + QStringLiteral(" - (Read Only)") : title);
}

QGroupBox* TMachParamEdit::BuildToolPanel() {
  ToolPanel = new QGroupBox(QStringLiteral(" Tool Data"));
  auto* toolForm = new QFormLayout(ToolPanel);
  ToolList = new QComboBox;
  toolForm->addRow(QStringLiteral("Tool:"), ToolList);
  // The ranges given while building are millimetres. Fill divides the length ranges for inches, so
  // 0.1 to 100 becomes 0.0039 to 3.937.
  StepOverVal = RealEdit(0.1, 100, 0.1);
  UnitLabel = new QLabel(QStringLiteral("mm"));
  auto* stepRow = new QHBoxLayout;
  stepRow->addWidget(StepOverVal);
  stepRow->addWidget(UnitLabel);
  StepOverPercent = RealEdit(0.1, 1000, 1);
  stepRow->addWidget(StepOverPercent);
  stepRow->addWidget(new QLabel(QStringLiteral("%")));
  toolForm->addRow(QStringLiteral("Step Over:"), stepRow);
  VerticalStepoverCheck = new QCheckBox(QStringLiteral("Create vertical step overs"));
  toolForm->addRow(VerticalStepoverCheck);
  StepDownVal = RealEdit(0.1, 100, 0.1);
  toolForm->addRow(QStringLiteral("Step Down:"), StepDownVal);
  AdaptiveCheck = new QCheckBox(QStringLiteral("Adaptive Stepdown"));
  toolForm->addRow(AdaptiveCheck);
  FeedVal = RealEdit(0, 25000, 100);
  toolForm->addRow(QStringLiteral("Feedrate:"), FeedVal);
  SpeedVal = IntegerEdit(1000, 25000, 100);
  toolForm->addRow(QStringLiteral("Spindle Speed:"), SpeedVal);
  return ToolPanel;
}

QGroupBox* TMachParamEdit::BuildGeneralPanel() {
  GeneralPanel = new QGroupBox(QStringLiteral(" General Machining"));
  auto* general = new QFormLayout(GeneralPanel);
  SafeHeightVal = RealEdit(0.1, 500, 0.1);
  general->addRow(QStringLiteral("Safe Height:"), SafeHeightVal);
  AngleVal = IntegerEdit(0, 360, 1);
  general->addRow(QStringLiteral("Raster Angle:"), AngleVal);
  // A negative amount can be typed, to be refused at OK with the range the kernel takes (see RangeRefusal).
  RestAmountVal = RealEdit(-1, 1, 0.1);
  general->addRow(QStringLiteral("Finishing Amount:"), RestAmountVal);
  RampInVal = RealEdit(0.1, 50, 0.1);
  general->addRow(QStringLiteral("Ramp In Radius:"), RampInVal);
  ContactCheck = new QCheckBox(QStringLiteral("Use contact area only"));
  general->addRow(ContactCheck);
  NumOffsetsVal = IntegerEdit(1, 100, 1);
  general->addRow(QStringLiteral("Parallel pencil count:"), NumOffsetsVal);
  CutDirection = RadioGroup(QStringLiteral("Cut Direction"),
                            {QStringLiteral("One Way"), QStringLiteral("Bi-Directional"), QStringLiteral("Down Mill"),
                             QStringLiteral("Up Mill")},
                            directionGroup_, this);
  MillingStyle = RadioGroup(QStringLiteral("Milling Style"),
                            {QStringLiteral("Climb Milling"), QStringLiteral("Conventional"),
                             QStringLiteral("Bi-Directional")},
                            styleGroup_, this);
  general->addRow(CutDirection);
  general->addRow(MillingStyle);
  return GeneralPanel;
}

QGroupBox* TMachParamEdit::BuildBoundaryPanel() {
  BoundaryPanel = new QGroupBox(QStringLiteral(" Machining Boundary"));
  auto* bounds = new QGridLayout(BoundaryPanel);
  bounds->addWidget(new QLabel(QStringLiteral("Minimum")), 0, 1);
  bounds->addWidget(new QLabel(QStringLiteral("Maximum")), 0, 2);
  const char* axes[3] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; ++a) {
    bounds->addWidget(new QLabel(QString::fromLatin1(axes[a])), a + 1, 0);
    BoundEdits[a] = RealEdit(-1000, 1000, 1);
    BoundEdits[a + 3] = RealEdit(-3000, 3000, 1);
    bounds->addWidget(BoundEdits[a], a + 1, 1);
    bounds->addWidget(BoundEdits[a + 3], a + 1, 2);
  }
  auto* ruleRow = new QHBoxLayout;
  ruleRow->addWidget(new QLabel(QStringLiteral("Set Boundary to .....")));
  BilletButt = new QPushButton(QStringLiteral("Billet"));
  ModelButt = new QPushButton(QStringLiteral("Model"));
  CustomButt = new QPushButton(QStringLiteral("Custom . . ."));
  ruleRow->addWidget(BilletButt);
  ruleRow->addWidget(ModelButt);
  ruleRow->addWidget(CustomButt);
  bounds->addLayout(ruleRow, 4, 0, 1, 3);
  return BoundaryPanel;
}

QHBoxLayout* TMachParamEdit::BuildButtons() {
  auto* buttons = new QHBoxLayout;
  OKButt = new QPushButton(QStringLiteral("OK"));
  CancelButt = new QPushButton(QStringLiteral("Cancel"));
  OKButt->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OKButt);
  buttons->addWidget(CancelButt);
  return buttons;
}

void TMachParamEdit::ConnectEdits() {
  // What the user types last is the step-over a change of tool keeps: millimetres, or a percent of the tool.
  for (auto [edit, fromPercent] : {std::pair<QDoubleSpinBox*, bool>{StepOverVal, false}, {StepOverPercent, true}})
    if (auto* line = edit->findChild<QLineEdit*>())
      connect(line, &QLineEdit::textEdited, this, [this, percent = fromPercent] { stepOverFromPercent_ = percent; });
  connect(StepOverPercent, &QDoubleSpinBox::valueChanged, this, [this] { PercentChanged(); });
  connect(StepOverVal, &QDoubleSpinBox::valueChanged, this, [this] { StepOverChanged(); });
  connect(ToolList, &QComboBox::currentIndexChanged, this, [this] { ToolChanged(); });
  for (QDoubleSpinBox* edit : BoundEdits) connect(edit, &QDoubleSpinBox::valueChanged, this, [this] { BoundEdited(); });
  connect(BilletButt, &QPushButton::clicked, this, [this] {
    TPlanBox box;
    // Without a callback, or when it returns false, the bounds stay as they are. A filled box also
    // clears boundsTyped_, so it is later taken unrounded.
    if (OnGetBilletBounds && OnGetBilletBounds(box)) FillBounds(box);
  });
  connect(ModelButt, &QPushButton::clicked, this, [this] {
    TPlanBox box;
    if (OnGetModelBounds && OnGetModelBounds(box)) FillBounds(box);
  });
  connect(OKButt, &QPushButton::clicked, this, [this] {
    if (Refused()) return;
    StoreParams();
    accept();
  });
  connect(CancelButt, &QPushButton::clicked, this, &QDialog::reject);
  // "Custom . . ." takes the edits as OK does.
  connect(CustomButt, &QPushButton::clicked, this, [this] {
    if (Refused()) return;
    StoreParams();
    // StoreParams does not touch the boundary style, so it is set here even when no bound was
    // typed. The separate result code lets the caller tell this exit from OK.
    params_.BoundaryStyle = TBoundaryStyle::bsCustom;
    done(kCustomBoundsResult);
  });
}

// Must run after ConnectEdits, because it removes the OK handler made there. In the other order OK
// would also check and store the edits.
void TMachParamEdit::ShowReadOnly() {
  DescriptionEdit->setReadOnly(true);
  ToolPanel->setEnabled(false);
  GeneralPanel->setEnabled(false);
  BoundaryPanel->setEnabled(false);
  CancelButt->hide();
  // OK only closes: a view changes nothing.
  disconnect(OKButt, &QPushButton::clicked, nullptr, nullptr);
  connect(OKButt, &QPushButton::clicked, this, &QDialog::accept);
}

// The order matters. Decimals and ranges come before the values, since a spin box rounds and
// clamps what it is given, and the tool is selected before the step-over, since SelectedDiameter
// reads the tool list.
void TMachParamEdit::Fill() {
  formLoading_ = true;
  // Fields the strategy does not use are disabled but still filled, so StoreParams finds a value
  // in each of them.
  const TStrategy& strategy = StrategyOf(type_);
  StepOverVal->setEnabled(strategy.Uses(pcStepOver));
  StepOverPercent->setEnabled(strategy.Uses(pcStepOver));
  CutDirection->setEnabled(strategy.Uses(pcStepOver));
  StepDownVal->setEnabled(strategy.Uses(pcStepDown));
  AdaptiveCheck->setEnabled(strategy.Uses(pcAdaptive));
  AngleVal->setEnabled(strategy.Uses(pcAngle));
  RestAmountVal->setEnabled(strategy.Uses(pcRest));
  ContactCheck->setEnabled(strategy.Uses(pcContact));
  NumOffsetsVal->setEnabled(strategy.Uses(pcOffsets));
  VerticalStepoverCheck->setEnabled(strategy.Uses(pcVertical));
  // One of the two groups is visible at a time, yet both are filled below and both are stored.
  MillingStyle->setVisible(strategy.Uses(pcMillingStyle));
  CutDirection->setVisible(!strategy.Uses(pcMillingStyle));

  const bool inch = units_ == TUnits::Inch;
  const double unit = inch ? 25.4 : 1.0;
  UnitLabel->setText(inch ? QStringLiteral("inch") : QStringLiteral("mm"));
  // Divides the edit's present range, so for inches it may run only once per edit; a second pass
  // would shrink the range again. Decimals are set first because the spin box rounds its range to
  // them: 0.1 mm becomes 0.0039 inch at four decimals but 0.004 at three.
  const auto lengthEdit = [&](QDoubleSpinBox* edit, double step) {
    edit->setDecimals(inch ? 4 : 3);
    if (inch) {
      edit->setRange(edit->minimum() / unit, edit->maximum() / unit);
      edit->setSingleStep(step);
    }
  };
  lengthEdit(StepOverVal, 0.0039);
  lengthEdit(StepDownVal, 0.0039);
  lengthEdit(SafeHeightVal, 0.0394);
  lengthEdit(RampInVal, 0.00394);
  lengthEdit(RestAmountVal, 0.00394);
  lengthEdit(FeedVal, 3.937);
  for (QDoubleSpinBox* edit : BoundEdits) lengthEdit(edit, 0.0394);

  ToolList->clear();
  for (int n = 1; n <= tools_.Count(); ++n) ToolList->addItem(ToolListLine(units_, n, tools_.GetItemData(n)));
  // Tool numbers start at 1 and list rows at 0: tool 3 is row 2. StoreParams adds the 1 back.
  ToolList->setCurrentIndex(params_.ToolNum - 1);

  DescriptionEdit->setText(params_.Description);
  StepOverPercent->setValue(params_.StepOverPercent);
  StepDownVal->setValue(params_.StepDown / unit);
  FeedVal->setValue(params_.Feed / unit);
  SpeedVal->setValue(params_.Speed);
  SafeHeightVal->setValue(params_.SafeHeight / unit);
  AngleVal->setValue(params_.Angle);
  RestAmountVal->setValue(params_.RestAmount / unit);
  RampInVal->setValue(params_.RampInRadius / unit);
  AdaptiveCheck->setChecked(params_.AdaptiveStepdown);
  ContactCheck->setChecked(params_.ContactOnly);
  VerticalStepoverCheck->setChecked(params_.VerticalStepover);
  NumOffsetsVal->setMaximum(100);
  // A count of 0 or less is shown as 5, and StoreParams then writes that 5 into the parameters.
  NumOffsetsVal->setValue(params_.NumOffsets > 0 ? params_.NumOffsets : 5);
  // button() gives null for a value that has no button. The group then stays unchecked and
  // CheckedIndex reads it as 0.
  if (QAbstractButton* b = directionGroup_->button(static_cast<int>(params_.MachiningDirection))) b->setChecked(true);
  if (QAbstractButton* b = styleGroup_->button(static_cast<int>(params_.MachiningStyle))) b->setChecked(true);
  FillBounds({params_.BoundsMin, params_.BoundsMax});
  // The length shown follows from the percent, not from StepOverMM: 40 % of a 6 mm tool shows 2.4
  // mm. ShowHeldStepOver replaces it where the plan's own millimetres count.
  StepOverVal->setValue(params_.StepOverPercent / 100 * SelectedDiameter() / unit);
  changingStepOver_ = false;
  formLoading_ = false;
  RecordFilled();
}

// Call this before the user edits anything. RecordFilled takes whatever the edits show as their
// filled values, so a feed already changed would be stored as the old one.
void TMachParamEdit::ShowHeldStepOver() {
  const double unit = units_ == TUnits::Inch ? 25.4 : 1.0;
  // Both flags are raised so that neither setValue recalculates the other edit from a rounded
  // figure.
  changingStepOver_ = changingPercent_ = true;
  StepOverVal->setValue(params_.StepOverMM / unit);
  StepOverPercent->setValue(params_.StepOverMM / SelectedDiameter() * 100);
  changingStepOver_ = changingPercent_ = false;
  // Cleared before RecordFilled, which then records the length too, so an untouched step-over is
  // stored as the exact StepOverMM.
  stepOverFromPercent_ = false;
  RecordFilled();
}

void TMachParamEdit::RecordFilled() {
  filled_.clear();
  for (const QDoubleSpinBox* edit : {StepOverPercent, StepDownVal, FeedVal, SafeHeightVal, RestAmountVal, RampInVal})
    filled_.emplace_back(edit, edit->value());
  // Millimetres worked out from the percent are no value the plan holds.
  if (!stepOverFromPercent_) filled_.emplace_back(StepOverVal, StepOverVal->value());
}

// Keeps rounding out of untouched values. A held 1 mm shows as 0.0394 inch, which would read back
// as 1.00076 mm. The exact comparison works because both sides come from the same edit's value();
// a user who returns to the shown figure gets the held value again.
double TMachParamEdit::LengthOf(const QDoubleSpinBox* edit, double held) const {
  for (const auto& [filledEdit, shown] : filled_)
    if (filledEdit == edit && edit->value() == shown) return held;
  return edit == StepOverPercent ? edit->value() : edit->value() * (units_ == TUnits::Inch ? 25.4 : 1.0);
}

void TMachParamEdit::WatchTyping(QAbstractSpinBox* edit, const QString& label) {
  auto* line = edit->findChild<QLineEdit*>();
  if (!line) return;
  const auto forget = [this, edit] { std::erase_if(typed_, [edit](const TTypedValue& t) { return t.edit == edit; }); };
  connect(line, &QLineEdit::textEdited, this, [this, edit, label, forget](const QString& text) {
    // Dropping the old entry first leaves at most one per edit, in the order of last typing, which
    // is the order RangeRefusal checks them in.
    forget();
    typed_.push_back({edit, label, text});
  });
  // Stepped or set to another value, the field no longer holds what was typed; turned back, it keeps its value.
  const auto stepped = [this, edit, line, forget] {
    for (const TTypedValue& t : typed_)
      if (t.edit == edit && t.text != line->text()) return forget();
  };
  if (auto* real = qobject_cast<QDoubleSpinBox*>(edit)) connect(real, &QDoubleSpinBox::valueChanged, this, stepped);
  if (auto* whole = qobject_cast<QSpinBox*>(edit)) connect(whole, &QSpinBox::valueChanged, this, stepped);
}

void TMachParamEdit::ShowTypedValues() {
  // setText does not emit textEdited, so the handler that rewrites typed_ stays out of this loop.
  for (const TTypedValue& t : typed_)
    if (auto* line = t.edit->findChild<QLineEdit*>()) line->setText(t.text);
}

QString TMachParamEdit::RangeRefusal() const {
  // The kernel leaves no negative stock: it refuses a negative finishing amount, so the dialog does, however the
  // amount was entered.
  const auto least = [this](const QAbstractSpinBox* edit, double min) { return edit == RestAmountVal ? 0.0 : min; };
  for (const TTypedValue& t : typed_) {
    const std::optional<double> value = TextToFloat(t.text.trimmed());
    // Text that does not read as a number is passed over.
    if (!value) continue;
    double min = 0, max = 0;
    if (const auto* real = qobject_cast<const QDoubleSpinBox*>(t.edit)) {
      min = least(real, real->minimum());
      max = real->maximum();
      // A value the edit shows as its bound is the bound.
      const double scale = std::pow(10.0, real->decimals());
      // With three decimals and a maximum of 100, 100.0004 rounds to 100 and passes, while
      // 100.0006 rounds to 100.001 and is refused.
      const double shown = std::round(*value * scale) / scale;
      if (shown >= min && shown <= max) continue;
    } else if (const auto* whole = qobject_cast<const QSpinBox*>(t.edit)) {
      min = whole->minimum();
      max = whole->maximum();
      if (*value >= min && *value <= max) continue;
    }
    return MainMessage(TMainMessage::PlanValueOutOfRange)
        .arg(t.label, t.text.trimmed(), QString::number(min), QString::number(max));
  }
  // Catches a negative amount that was not typed, such as one stepped to with the arrows or filled
  // from the plan. A strategy that does not use the amount has the field disabled and is not held
  // to this.
  if (RestAmountVal->isEnabled() && RestAmountVal->value() < 0)
    return MainMessage(TMainMessage::PlanValueOutOfRange)
        .arg(QStringLiteral("Finishing Amount:"), RestAmountVal->text(), QStringLiteral("0"),
             QString::number(RestAmountVal->maximum()));
  return {};
}

// Reports one reason at a time: each later check runs only while no earlier one has given a text.
// The dialog stays open after a refusal and the callers store nothing.
bool TMachParamEdit::Refused() {
  QString refusal = RangeRefusal();
  // A feed of 0 lies in the edit's range, but no control cuts at it: refused as the batch run refuses it.
  if (refusal.isEmpty())
    refusal = PlanRatesRefusal(PlanNumber, DescriptionEdit->text(), LengthOf(FeedVal, params_.Feed), SpeedVal->value());
  // As Calculate: a box by rule is worked out on the model as placed; only bounds set by hand are cut as they stand.
  if (refusal.isEmpty() && params_.BoundaryStyle == TBoundaryStyle::bsCustom)
    refusal = PlanBoxRefusal(PlanNumber, DescriptionEdit->text(), EditedBounds(), Billet);
  if (refusal.isEmpty()) return false;
  // The refused fields show what was typed, for the user to correct, and stay refused until they are.
  ShowTypedValues();
  if (ShowRefusal) ShowRefusal(refusal);
  else QMessageBox::warning(this, windowTitle(), refusal);
  return true;
}

double TMachParamEdit::SelectedDiameter() const {
  // An empty tool list still needs a diameter for the percent to be divided by.
  if (tools_.Count() == 0) return 6.35;
  return StepOverDiameter(tools_.GetItemData(ToolList->currentIndex() + 1));
}

// Raising changingStepOver_ stops the length from writing back. On a 6.35 mm tool, 33.333 % gives
// 2.117 mm after rounding, which would return as 33.339 % and overwrite what the user is typing.
void TMachParamEdit::PercentChanged() {
  if (changingPercent_) return;
  changingStepOver_ = true;
  const double unit = units_ == TUnits::Inch ? 25.4 : 1.0;
  StepOverVal->setValue(StepOverPercent->value() / 100 * SelectedDiameter() / unit);
  changingStepOver_ = false;
}

// The mirror of PercentChanged: 2 mm on an 8 mm tool gives 25 %.
void TMachParamEdit::StepOverChanged() {
  if (changingStepOver_) return;
  changingPercent_ = true;
  const double unit = units_ == TUnits::Inch ? 25.4 : 1.0;
  StepOverPercent->setValue(StepOverVal->value() * unit / SelectedDiameter() * 100);
  changingPercent_ = false;
}

void TMachParamEdit::ToolChanged() {
  if (formLoading_) return;
  // From a 6 mm to a 10 mm tool, a typed 40 % stays and the length goes from 2.4 to 4 mm; a typed
  // 2.4 mm stays and the percent becomes 24.
  if (stepOverFromPercent_) PercentChanged();
  else StepOverChanged();
}

// The first change by the user makes the boundary custom, and from then on Refused checks it
// against the billet. Fills made by code are kept out by formLoading_.
void TMachParamEdit::BoundEdited() {
  if (formLoading_) return;
  params_.BoundaryStyle = TBoundaryStyle::bsCustom;
  boundsTyped_ = true;
}

void TMachParamEdit::FillBounds(const TPlanBox& box) {
  const double unit = units_ == TUnits::Inch ? 25.4 : 1.0;
  const float values[6] = {box.Min.X, box.Min.Y, box.Min.Z, box.Max.X, box.Max.Y, box.Max.Z};
  const bool wasLoading = formLoading_;
  formLoading_ = true;
  for (int i = 0; i < 6; ++i) BoundEdits[i]->setValue(values[i] / unit);
  // Restored instead of cleared, because Fill calls this while it is still loading.
  formLoading_ = wasLoading;
  shownBounds_ = box;
  boundsTyped_ = false;
}

int TMachParamEdit::CheckedIndex(const QButtonGroup* group) const {
  // checkedId() is -1 when no button is checked; the first choice then stands in.
  const int id = group->checkedId();
  return id < 0 ? 0 : id;
}

// Checks nothing itself, so the button handlers call Refused first. Each held value passed to
// LengthOf is the parameter about to be overwritten.
void TMachParamEdit::StoreParams() {
  params_.ToolNum = ToolList->currentIndex() + 1;
  // A length worked out from the percent is not in filled_, so it is read from the edit: 40 % of a
  // 6 mm tool stores 2.4, whatever StepOverMM held before.
  params_.StepOverMM = LengthOf(StepOverVal, params_.StepOverMM);
  params_.StepOverPercent = LengthOf(StepOverPercent, params_.StepOverPercent);
  params_.StepDown = LengthOf(StepDownVal, params_.StepDown);
  params_.SafeHeight = LengthOf(SafeHeightVal, params_.SafeHeight);
  params_.RampInRadius = LengthOf(RampInVal, params_.RampInRadius);
  params_.RestAmount = LengthOf(RestAmountVal, params_.RestAmount);
  params_.Feed = LengthOf(FeedVal, params_.Feed);
  params_.AdaptiveStepdown = AdaptiveCheck->isChecked();
  params_.ContactOnly = ContactCheck->isChecked();
  params_.VerticalStepover = VerticalStepoverCheck->isChecked();
  params_.MachiningDirection = static_cast<TMachDir>(CheckedIndex(directionGroup_));
  params_.MachiningStyle = static_cast<TMachStyle>(CheckedIndex(styleGroup_));
  const TPlanBox bounds = EditedBounds();
  params_.BoundsMin = bounds.Min;
  params_.BoundsMax = bounds.Max;
  params_.Description = DescriptionEdit->text();
  params_.Angle = AngleVal->value();
  params_.Speed = SpeedVal->value();
  params_.NumOffsets = NumOffsetsVal->value();
}

TPlanBox TMachParamEdit::EditedBounds() const {
  // Bounds the user did not type are the box they were filled with, not its figures as the edits round them.
  if (!boundsTyped_) return shownBounds_;
  const double unit = units_ == TUnits::Inch ? 25.4 : 1.0;
  // boundsTyped_ covers the box as a whole, so after one change all six bounds are read from the
  // edits; 2 inch becomes 50.8 mm.
  const auto at = [&](int i) { return static_cast<float>(BoundEdits[i]->value() * unit); };
  return {{at(0), at(1), at(2)}, {at(3), at(4), at(5)}};
}
