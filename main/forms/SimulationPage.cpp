/*
 * Runs the material-removal simulation on the user-interface thread, one slice per tick of
 * sliceTimer_. GoClick resets the grid, starts the run and then the timer; each RunSlice advances
 * run_, which works on grid_, and ShowProgress carries the changed cells into field_ and on to the
 * scene. Pause and stop set flags in run_ that later slices act on, and EndRun brings the page
 * back to rest. The scene holds a pointer to field_ from the constructor on, so the destructor
 * withdraws it. The flashing frame at the top is driven by its own timer.
 */
#include "forms/SimulationPage.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "controls/PickerPreview.h"
#include "forms/CaptureView.h"
#include "forms/PickerMaterial.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "view/SceneView.h"

namespace {

// Eight phases of 50 ms make one flash last 400 ms.
constexpr int kFlashPhaseMs = 50;
constexpr int kFlashPhases = 8;

// Takes the lowest byte as the first component and sets the fourth to 255: 0xFF8000 gives {0, 128,
// 255, 255}.
TSimulationField::TColour ColourBytes(int windowColour) {
  return {static_cast<std::uint8_t>(windowColour & 0xFF), static_cast<std::uint8_t>((windowColour >> 8) & 0xFF),
          static_cast<std::uint8_t>((windowColour >> 16) & 0xFF), 255};
}

QToolButton* ToggleButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setObjectName(QString::fromLatin1(name));
  button->setCheckable(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

}  // namespace

TNextFlash::TNextFlash(QWidget* parent) : QFrame(parent), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("NextFlash"));
  setFixedSize(12, 12);
  setAutoFillBackground(true);
  timer_->setInterval(kFlashPhaseMs);
  connect(timer_, &QTimer::timeout, this, [this] { Phase(); });
}

// Shows the first lime phase at once instead of after the first tick; a call during a flash starts
// it over from phase 0.
void TNextFlash::Flash() {
  phase_ = 0;
  Phase();
  timer_->start();
}

bool TNextFlash::Flashing() const { return timer_->isActive(); }

// Even phases are lime and odd ones take the button colour, so phases 0 to 7 give four of each.
// The ninth call finds phase_ at 8, stops the timer and leaves the button colour.
void TNextFlash::Phase() {
  QPalette colours = palette();
  if (phase_ >= kFlashPhases) {
    timer_->stop();
    colours.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(colours);
    return;
  }
  const bool lime = phase_ % 2 == 0;
  if (lime) ++limePhases_;
  colours.setColor(QPalette::Window, lime ? QColor(0, 255, 0) : QApplication::palette().color(QPalette::Button));
  setPalette(colours);
  ++phase_;
}

// run_ is built from grid_, so grid_ must stay declared before it in the class.
TSimulationPage::TSimulationPage(const TMachiningList& plans, const TToolOffsets& tools, const TOptionValues& options,
                                 TSceneView& scene, QWidget* parent)
    : QWidget(parent), plans_(plans), options_(options), scene_(scene), sceneAlive_(&scene), run_(grid_, tools),
      sliceTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("SimulationTab"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Simulation")));
  auto* buttons = new QGridLayout;
  goButt_ = ToggleButton(QStringLiteral("Play"), "SimGoButt", this);
  stopButt_ = ToggleButton(QStringLiteral("Stop"), "SimStopButt", this);
  pauseButt_ = ToggleButton(QStringLiteral("Pause"), "SimPauseButt", this);
  turboButt_ = ToggleButton(QStringLiteral("Turbo"), "SimTurboButt", this);
  turboButt_->setChecked(true);
  auto* snapShot = new QToolButton(this);
  snapShot->setObjectName(QStringLiteral("SnapShot"));
  snapShot->setText(QStringLiteral("Snapshot"));
  snapShot->setToolTip(QStringLiteral("Take Snapshot of current simulation and save bitmap"));
  buttons->addWidget(goButt_, 0, 0);
  buttons->addWidget(pauseButt_, 0, 1);
  buttons->addWidget(stopButt_, 0, 2);
  buttons->addWidget(turboButt_, 1, 0);
  buttons->addWidget(snapShot, 1, 2);
  layout->addLayout(buttons);
  auto* speedRow = new QGridLayout;
  speed_ = new QSlider(Qt::Horizontal, this);
  speed_->setObjectName(QStringLiteral("SimSpeed"));
  speed_->setRange(kSpeedMinimum, kSpeedMaximum);
  // Range and value are set before valueChanged is connected, so building the page does not call
  // SpeedChange.
  speed_->setValue(kSpeedMinimum);
  speedRow->addWidget(new QLabel(QStringLiteral("Slow")), 0, 0);
  speedRow->addWidget(speed_, 0, 1);
  speedRow->addWidget(new QLabel(QStringLiteral("Fast")), 0, 2);
  layout->addLayout(speedRow);
  layout->addStretch();

  // Play and stop are one group in which both may be up; pressing one releases the other.
  connect(goButt_, &QToolButton::clicked, this, [this] { GoClick(); });
  connect(stopButt_, &QToolButton::clicked, this, [this] { StopClick(); });
  connect(pauseButt_, &QToolButton::clicked, this, [this] { PauseClick(); });
  connect(turboButt_, &QToolButton::clicked, this, [this] { TurboClick(); });
  connect(speed_, &QSlider::valueChanged, this, [this](int position) { SpeedChange(position); });
  connect(snapShot, &QToolButton::clicked, this, [this] { SnapShotClick(); });
  connect(sliceTimer_, &QTimer::timeout, this, [this] { RunSlice(); });

  // A default that callers may replace; exec blocks until the viewer is closed, so the form can
  // live on the stack.
  ShowCapture = [this](const QImage& picture, const QString& caption) {
    TBMPOutputForm form(this);
    form.SetPicture(picture);
    form.setWindowTitle(caption);
    // The picture's own size when the screen holds it, else half the screen.
    const QSize screen = form.screen()->availableGeometry().size();
    if (picture.width() < screen.width() && picture.height() < screen.height())
      form.resize(picture.size());
    else
      form.resize(screen / 2);
    form.exec();
  };
  // Matches the turbo button, which was checked by code and so sent no click.
  run_.SetTurbo(true);
  scene_.SetSimulationField(&field_);
  // Installed on the application, so Escape is noticed whichever widget has the focus.
  qApp->installEventFilter(this);
}

TSimulationPage::~TSimulationPage() {
  if (qApp) qApp->removeEventFilter(this);
  // The scene may already be destroyed here; the QPointer is then null, whereas the reference
  // scene_ would dangle.
  if (sceneAlive_) sceneAlive_->SetSimulationField(nullptr);
}

bool TSimulationPage::eventFilter(QObject*, QEvent* event) {
  // While paused, a held Escape lets the run go on move by move; key repeats do not count as letting go.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && !(event->type() == QEvent::KeyRelease && key->isAutoRepeat()))
      run_.SetEscapeHeld(event->type() == QEvent::KeyPress);
  }
  // Nothing is consumed, so the key still reaches the widget it was meant for.
  return false;
}

void TSimulationPage::Enter() {
  run_.SetPaused(false);
  if (!run_.Running()) pauseButt_->setChecked(false);
  // Besides a stale grid, one with fewer than 10 cells along X counts as not built.
  if (staleGrid_ || grid_.CountX() < 10) ResetGrid();
}

// The field is built from the grid, so the grid is reset first. The removed colour comes from the
// last material applied, which therefore survives a reset.
void TSimulationPage::ResetGrid() {
  grid_.Reset(options_.SimAccuracy, options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ, 0);
  staleGrid_ = false;
  run_.RestoreStep();
  field_.SetColours(ColourBytes(options_.BilletColor), removedColour_);
  field_.Build(grid_, grid_.Accuracy());
  scene_.FieldChanged();
}

// Keeps the cut colour in removedColour_ for later resets. Only colours and texture change here;
// the field's geometry is not rebuilt.
void TSimulationPage::ApplySimulationMaterial(bool diffuseMode, int materialColour, const QImage& picture) {
  const TSimulationField::TColour white{255, 255, 255, 255};
  removedColour_ = diffuseMode && picture.isNull() ? ColourBytes(materialColour) : white;
  field_.SetColours(ColourBytes(options_.BilletColor), removedColour_);
  scene_.SetSimulationTexture(picture);
  scene_.FieldChanged();
}

void TSimulationPage::PreparePicker(TMaterialPicker& picker, const TOptionValues& options) const {
  picker.SetTextureDirectory(options.TextureDirectory);
  picker.SetCustomTexture(options.CustomTexture);
  picker.SetMaterialColor(options.MaterialColor);
  picker.SetMaterialType(options.MaterialType);
  // The mode is kept by the page and not taken from the options; TakeMaterial reads it back from
  // the picker.
  picker.UseDiffuseColorMode = diffuseMode_;
  picker.Initialise();
}

void TSimulationPage::TakeMaterial(const TMaterialPicker& picker) {
  diffuseMode_ = picker.UseDiffuseColorMode;
  const TPreviewMaterial& material = picker.Preview();
  // A texture that is not enabled is passed on as a null image, which lets the diffuse colour
  // apply.
  ApplySimulationMaterial(diffuseMode_, picker.MaterialColor(), material.TextureEnabled ? material.Texture : QImage());
}

void TSimulationPage::LoadMaterial(const TOptionValues& options) {
  TMaterialPicker picker(this);
  PreparePicker(picker, options);
  TakeMaterial(picker);
}

void TSimulationPage::SelectMaterialClick(TOptionValues& options) {
  TMaterialPicker picker(this);
  PreparePicker(picker, options);
  // Each refresh of the picker puts its present material on the billet while the dialog is still
  // open. The callback refers to the local picker, so it must not be called after this method
  // returns.
  picker.OnRefresh = [this, &picker] { TakeMaterial(picker); };
  if (ShowMaterialPicker)
    ShowMaterialPicker(picker);
  else
    picker.exec();
  // Written back however the picker was closed; TakeMaterial then applies the final state even if
  // no refresh reported it.
  options.CustomTexture = picker.CustomTexture();
  options.MaterialColor = picker.MaterialColor();
  options.MaterialType = picker.MaterialType();
  TakeMaterial(picker);
}

void TSimulationPage::SetFieldStep(double step) {
  // Rebuilding covers the whole grid, so it is skipped when the step is unchanged; an empty field
  // is built in either case.
  if (step == field_.Step() && !field_.Empty()) return;
  field_.Build(grid_, step);
  scene_.FieldChanged();
}

// Either resumes a paused run or starts a new one from a fresh billet. In the first case the timer
// is still ticking at the paused rate, and clearing the pause is enough: the next Refresh slice
// sets the running rate again.
void TSimulationPage::GoClick() {
  stopButt_->setChecked(false);
  goButt_->setChecked(true);
  if (run_.Paused() && run_.Running()) {
    // A paused run goes on where it stopped.
    run_.SetPaused(false);
    pauseButt_->setChecked(false);
    return;
  }
  run_.SetPaused(false);
  pauseButt_->setChecked(false);
  // No slice of an earlier run may come in while the grid is being reset.
  sliceTimer_->stop();
  ResetGrid();
  // The speed is set before the field is built, because the sampling step is read from the run
  // afterwards.
  run_.SetSpeed(speed_->value());
  SetFieldStep(run_.SamplingStep());
  if (SetWizardButtonsEnabled) SetWizardButtonsEnabled(false);
  run_.SetTurbo(turboButt_->isChecked());
  if (!run_.Start(plans_, options_.ArcStepSize)) {
    if (ShowMessage) ShowMessage(MainMessage(TMainMessage::NothingToSimulate));
    // The wizard buttons were disabled above; EndRun enables them again and releases the play
    // button.
    EndRun();
    return;
  }
  // A period of 0 ms fires whenever the event loop has no other events waiting, so the run goes as
  // fast as it can while the page still answers clicks.
  sliceTimer_->start(kRunSliceMs);
}

void TSimulationPage::StopClick() {
  // The pause is lifted so that the run can get to its end. The timer is left running on purpose:
  // the slice that reports Finished does the rest through EndRun.
  run_.SetPaused(false);
  pauseButt_->setChecked(false);
  if (SetWizardButtonsEnabled) SetWizardButtonsEnabled(true);
  if (FlashNextButton) FlashNextButton();
  stopButt_->setChecked(false);
  goButt_->setChecked(false);
  // The run ends at its next move.
  run_.Stop();
}

void TSimulationPage::PauseClick() {
  run_.SetPaused(pauseButt_->isChecked());
  if (pauseButt_->isChecked()) {
    // Full detail while paused.
    run_.RestoreStep();
    SetFieldStep(run_.SamplingStep());
  }
  // A run that is not going on has no timer to slow down.
  if (run_.Running()) sliceTimer_->setInterval(run_.Paused() ? kPausedSliceMs : kRunSliceMs);
}

void TSimulationPage::SpeedChange(int position) {
  // Without a run the new position needs no action, since GoClick reads the slider when it starts
  // one.
  if (!run_.Running()) return;
  run_.SetSpeed(position);
  SetFieldStep(run_.SamplingStep());
}

void TSimulationPage::TurboClick() { run_.SetTurbo(turboButt_->isChecked()); }

void TSimulationPage::SnapShotClick() { CaptureView(1.0); }

QImage TSimulationPage::CapturedView(double scale) {
  const QSize view = scene_.ViewSize();
  // With the default rounding mode a half goes to the even neighbour: 401 pixels at scale 0.5 are
  // 200.5 and become 200.
  const auto side = [scale](int pixels) { return static_cast<int>(std::nearbyint(pixels * scale)); };
  QImage picture = scene_.RenderImage({side(view.width()), side(view.height())});
  if (picture.isNull()) return picture;
  picture = picture.convertToFormat(QImage::Format_RGB888);
  // Dots per inch are turned into dots per metre, as QImage wants them: scale 1 gives 96 / 0.0254
  // = 3779.5, stored as 3780.
  const int dotsPerMetre = static_cast<int>(std::lround(std::nearbyint(scale * 96) / 0.0254));
  picture.setDotsPerMeterX(dotsPerMetre);
  picture.setDotsPerMeterY(dotsPerMetre);
  return picture;
}

void TSimulationPage::CaptureView(double scale) {
  const QImage picture = CapturedView(scale);
  if (picture.isNull() || !ShowCapture) return;
  ShowCapture(picture, QString::fromLatin1(kSimulationCaptureCaption));
}

void TSimulationPage::ShowProgress() {
  const TCellRect changed = grid_.TakeChanged();
  const bool moved = !(run_.ToolPoint() == shownToolPoint_);
  // A slice that neither changed cells nor moved the tool causes no redraw, which matters while
  // paused, when slices keep coming every 20 ms.
  if (changed.Empty() && !moved) return;
  field_.Update(grid_, changed);
  shownToolPoint_ = run_.ToolPoint();
  // With an empty tool table there is no shape to draw, so the tool is left as it is.
  if (!grid_.ToolTable().empty()) {
    scene_.SetSimTool(grid_.ToolScenePosition(run_.ToolPoint()), ShapeSimTool(grid_.Tool()));
    scene_.SetObjectVisible(TSceneObject::ToolTip, true);
  }
  scene_.FieldChanged();
}

// Slices go on during a pause, at the slower rate, so that a held Escape or a lifted pause is
// noticed. The result of each slice chooses the period before the next one.
void TSimulationPage::RunSlice() {
  switch (run_.RunSlice()) {
    case TSimulationRun::TSlice::Refresh:
      ShowProgress();
      sliceTimer_->setInterval(kRunSliceMs);
      break;
    case TSimulationRun::TSlice::Paused:
      ShowProgress();
      sliceTimer_->setInterval(kPausedSliceMs);
      break;
    case TSimulationRun::TSlice::Finished:
      // The last changes are drawn first, and OnSimulated is called before EndRun enables the
      // wizard buttons.
      ShowProgress();
      if (OnSimulated) OnSimulated();
      EndRun();
      break;
  }
}

// Shared by a finished run and one that could not start. The timer stops first, and the step is
// restored before the field is set to it, so the billet at rest is drawn in full detail.
void TSimulationPage::EndRun() {
  sliceTimer_->stop();
  if (SetWizardButtonsEnabled) SetWizardButtonsEnabled(true);
  if (FlashNextButton) FlashNextButton();
  run_.RestoreStep();
  SetFieldStep(run_.SamplingStep());
  goButt_->setChecked(false);
}
