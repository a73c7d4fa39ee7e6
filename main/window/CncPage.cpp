/*
 * Collects the machine control, the datum and the file name, and writes the computed plans as a
 * posted or a native program. Both ways of saving first mark stale plans and stop if any need
 * recalculating, then fill a TNcJob from the plans, tools, options and this page's values and hand
 * it to TNcOutput. The datum edits, the options and the marker in the scene are kept in step by
 * UpdateDatum. Build must run before the other methods, which use its widgets unchecked.
 */
#include "window/CncPage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "compute/PlanCommands.h"
#include "controls/LengthSpinBox.h"
#include "geometry/Billet.h"
#include "model/CarMode.h"
#include "nc/NcOutput.h"
#include "nc/Simulator.h"
#include "window/ModelSetupState.h"
#include "window/PageEdits.h"
#include "window/WizardJob.h"
#include "window/WizardMessages.h"
#include "window/WizardNcOutput.h"
#include "window/WizardPlans.h"
#include "window/WizardScene.h"
#include "window/WizardParts.h"

TCncPageController::TCncPageController(TWizardJob& job, TWizardMessages& messages, TWizardPlans& plans,
                                       TWizardScene& scene, TWizardNcOutput& nc, TOptions& options,
                                       TModelSetupState& model, TPostProc& post, TNetUtil& netUtil)
    : job_(job),
      messages_(messages),
      plans_(plans),
      scene_(scene),
      nc_(nc),
      options_(options),
      model_(model),
      post_(post),
      netUtil_(netUtil) {}

QWidget* TCncPageController::Build() {
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("CNCTab"));
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(new QLabel(MainCaption(TMainCaption::CncCaption)));
  postCombo_ = new QComboBox;
  postCombo_->setObjectName(QStringLiteral("PostCombo"));
  postCombo_->addItems(post_.PostNamesList);
  // Chosen before the handler below is connected, so opening the page does not rewrite the user's
  // stored post.
  SelectOptionsPost();
  connect(postCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The car's post is fixed by the car job, not chosen: the next job starts on the user's own choice.
    if (index < 0 || job_.TorvexMode()) return;
    options_.LastPostIndex = index;
    options_.LastPostName = postCombo_->itemText(index);
  });
  layout->addWidget(postCombo_);
  auto* datum = new QGridLayout;
  const char* names[3] = {"XDatumPos", "YDatumPos", "ZDatumPos"};
  const double values[3] = {options_.DatumPosX, options_.DatumPosY, options_.DatumPosZ};
  for (int a = 0; a < 3; ++a) {
    datumEdits_[a] = new TLengthSpinBox;
    datumEdits_[a]->setObjectName(QString::fromLatin1(names[a]));
    // The range must come before the value: a QDoubleSpinBox clamps to its range, which by default
    // starts at 0, and would turn a stored -50 into 0.
    datumEdits_[a]->setRange(-10000, 10000);
    datumEdits_[a]->setValue(values[a]);
    datum->addWidget(new QLabel(QString(QChar(u'X' + a))), a, 0);
    datum->addWidget(datumEdits_[a], a, 1);
  }
  // Connected in a second loop, once all three edits exist and hold their stored values. A change
  // on one axis runs UpdateDatum, which reads every edit and writes every axis back to the
  // options.
  for (int a = 0; a < 3; ++a)
    connect(datumEdits_[a], &QDoubleSpinBox::valueChanged, this, [this, a](double v) { DatumPosChange(a, v); });
  layout->addLayout(datum);
  auto* posted = PageButton(MainCaption(TMainCaption::SaveCncButton), "SaveCNCButt");
  auto* native = PageButton(MainCaption(TMainCaption::SaveNativeButton), "SaveFNCButt");
  // The empty name makes the save ask for a file; a caller that passes a name gets no file dialog.
  connect(posted, &QPushButton::clicked, this, [this] { SavePostedProgram({}); });
  connect(native, &QPushButton::clicked, this, [this] { SaveNativeProgram({}); });
  layout->addWidget(posted);
  layout->addWidget(native);
  auto* quit = PageButton(MainCaption(TMainCaption::QuitButton), "QuitButt");
  connect(quit, &QPushButton::clicked, this, [this] { job_.CloseWindow(); });
  layout->addWidget(quit);
  layout->addStretch();
  return widget;
}

void TCncPageController::Shown() {
  const bool car = job_.TorvexMode();
  // Undoes the lock an earlier car job may have left; it is set again below if this job is a car
  // too.
  postCombo_->setEnabled(true);
  // A car job may have left its own post selected, so the user's choice is brought back from the
  // options.
  if (!car) SelectOptionsPost();
  for (TLengthSpinBox* edit : datumEdits_) edit->setEnabled(!car);
  if (!car) return;
  datumEdits_[0]->setValue(0);
  datumEdits_[1]->setValue(options_.DefaultTorvexCarCentre);
  // Half the billet's depth below zero: a default depth of 80 gives a Z datum of -40.
  datumEdits_[2]->setValue(-(options_.DefaultTorvexBilletZ / 2));
  // A negative index means the list has no post for the car. The user is told, and the list stays
  // enabled.
  if (const int carPost = CarPostIndex(post_.PostNamesList); carPost >= 0) {
    postCombo_->setCurrentIndex(carPost);
    postCombo_->setEnabled(false);
  } else {
    messages_.ShowMessage(MainMessage(TMainMessage::CarPostMissing).arg(netUtil_.Get_app_path()));
  }
}

TNcModelValues TCncPageController::NcModelValues() const {
  TNcModelValues values;
  values.BilletSizeX = options_.BilletSizeX;
  values.BilletSizeY = options_.BilletSizeY;
  values.BilletSizeZ = options_.BilletSizeZ;
  values.BitmapMode = job_.BitmapMode();
  values.TorvexMode = job_.TorvexMode();
  values.Units = options_.LastUnits;
  values.FileName = job_.BitmapMode() ? options_.LastBMPUsed() : options_.LastFileUsed();
  // The datum is filled in after this call, so the values in the edits stand whatever the call has
  // written.
  nc_.FillNcModelValues(values);
  values.XDatumPos = datumEdits_[0]->value();
  values.YDatumPos = datumEdits_[1]->value();
  values.ZDatumPos = datumEdits_[2]->value();
  return values;
}

// Returns true when everything was written, and false on a refusal, a cancelled question or a
// failed write. A name passed in skips the file dialog and is not remembered as the last saved
// program.
bool TCncPageController::SavePostedProgram(QString fileName) {
  const bool car = job_.TorvexMode();
  int index = postCombo_->currentIndex();
  // Plans not computed since they or what they were computed from changed give nothing to write: said before any
  // question or file dialog.
  plans_.Commands().MarkStalePlans();
  if (const QString refusal = RecalculationRefusal(plans_.Plans()); !refusal.isEmpty()) {
    messages_.ShowMessage(refusal);
    return false;
  }
  // The list opens on the maker's own dialect, which other controls misread: the user says which control the
  // first program is for, choosing from a list where nothing is chosen yet, and the answer is kept as the post
  // chosen. The car's post is fixed by the car job.
  if (!car && options_.LastPostName.isEmpty() && postCombo_->count() > 0) {
    // The -1 opens the list with nothing selected. A result outside the list, as after a cancel,
    // ends the save with the options untouched.
    index = nc_.ChoosePost(post_.PostNamesList, -1);
    if (index < 0 || index >= postCombo_->count()) return false;
    postCombo_->setCurrentIndex(index);
    // Stored here as well as in the combo's handler, because currentIndexChanged is not sent when
    // the user picks the entry already selected; without this the question would come back for the
    // next program.
    options_.LastPostIndex = index;
    options_.LastPostName = postCombo_->itemText(index);
  }
  if (fileName.isEmpty()) {
    // The chosen definition, read afresh, declares the file type its control expects.
    post_.SetPostFileIndex(index);
    // A definition that names no file type gets "nc".
    const QString extension = post_.FileExtension().isEmpty() ? QStringLiteral("nc") : post_.FileExtension();
    const QString folder =
        options_.LastSavedFNCDir().isEmpty() ? options_.LastOpenDirectory() : options_.LastSavedFNCDir();
    const QString proposed = ProposedPostedFileName(car, options_.LastFileWasBMP, options_.LastFileUsed(),
                                                    options_.LastBMPUsed(), extension);
    const QString start = folder.isEmpty() ? proposed : QDir(folder).filePath(proposed);
    const QString filter = PostedSaveFilter(post_.PostNamesList.value(index), extension);
    fileName = nc_.ChooseProgramFile(start, filter, extension);
    if (fileName.isEmpty()) return false;
    // Only a name without any suffix is completed: with "tap" as the extension, "part" becomes
    // "part.tap", while "part.v2" already has a suffix and stays.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".") + extension;
    options_.SetLastSavedFNC(fileName);
  }
  TNcJob job(plans_.Plans(), plans_.Tools(), options_);
  job.Model = NcModelValues();
  job.DefaultParams = plans_.Commands().WorkingParams();
  job.HandOver = SimulatorHandOver();
  job.Inputs << options_.LastProjectFile() << options_.LastToolFile();
  TNcOutput output(post_);
  TNcResult written = output.WritePostedProgram(job, index, fileName, false);
  // A car takes two programs, the second under the left-hand name. It is written only if the first
  // succeeded, and its result replaces the first, so a failure here returns false although the
  // first file already exists.
  if (written && car)
    written = output.WritePostedProgram(job, index, LeftHandFileName(fileName, QFileInfo(fileName).suffix()), true);
  if (!written) messages_.ShowMessage(written.error);
  else options_.NativeOutput = false;
  return static_cast<bool>(written);
}

void TCncPageController::SelectOptionsPost() {
  // An empty list has nothing to select, so the options are not consulted.
  if (postCombo_->count() > 0) postCombo_->setCurrentIndex(OptionsPostIndex(options_, post_.PostNamesList));
}

// Follows the same order as the posted save but needs no post, so it neither asks for a control
// nor reads the combo. A car job also gets a single file here.
bool TCncPageController::SaveNativeProgram(QString fileName) {
  plans_.Commands().MarkStalePlans();
  if (const QString refusal = RecalculationRefusal(plans_.Plans()); !refusal.isEmpty()) {
    messages_.ShowMessage(refusal);
    return false;
  }
  if (fileName.isEmpty()) {
    fileName = QFileDialog::getSaveFileName(messages_.DialogParent(), QString(),
                                            ProposedNativeFileName(options_.LastFileUsed()),
                                            MainCaption(TMainCaption::NativeFilter));
    if (fileName.isEmpty()) return false;
  }
  TNcJob job(plans_.Plans(), plans_.Tools(), options_);
  job.Model = NcModelValues();
  job.DefaultParams = plans_.Commands().WorkingParams();
  job.HandOver = SimulatorHandOver();
  const TNcResult written = TNcOutput::WriteNativeProgram(job, fileName);
  // On failure the options keep the previous kind of output. Warnings belong to a program that was
  // written, so they are shown after this and do not change the result.
  if (!written) {
    messages_.ShowMessage(written.error);
    return false;
  }
  options_.NativeOutput = true;
  for (const QString& warning : written.warnings) messages_.ShowMessage(warning);
  return true;
}

std::function<void(const QString&)> TCncPageController::SimulatorHandOver() {
  // With direct output off the job carries an empty function. The setting is read when the job is
  // built, not when the file is finished.
  if (!nc_.DirectOutput()) return {};
  // The function captures this controller, so it must not be kept longer than the controller
  // lives.
  return [this](const QString& file) { nc_.SendToSimulator(file); };
}

// Fits the datum to the billet as placed now: each edit gets its new range, the options take the
// value that results, and the marker is drawn last from the clamped values. An X datum of 150 with
// a new maximum of 100 becomes 100 in all three.
void TCncPageController::UpdateDatum() {
  const TModelPlacement& placement = model_.Placement;
  const TDatumRanges r = DatumRanges(placement);
  const double limits[3][2] = {{r.MinX, r.MaxX}, {r.MinY, r.MaxY}, {r.MinZ, r.MaxZ}};
  // In the same axis order as the edits and the limits, since one index runs through all three
  // arrays.
  double* const stored[3] = {&options_.DatumPosX, &options_.DatumPosY, &options_.DatumPosZ};
  for (int a = 0; a < 3; ++a) {
    // Narrowing a range can change the value, and the signal would lead through DatumPosChange
    // back into this method while the other axes still have their old ranges. The blocker lasts
    // for one pass of the loop.
    const QSignalBlocker quiet(datumEdits_[a]);
    datumEdits_[a]->setRange(limits[a][0], limits[a][1]);
    // A datum the new billet clamps is the one the program uses: its comment must say the same.
    if (!model_.ModelChanging) *stored[a] = datumEdits_[a]->value();
  }
  scene_.PlaceDatum(DatumScenePosition(placement, {static_cast<float>(datumEdits_[0]->value()),
                                                   static_cast<float>(datumEdits_[1]->value()),
                                                   static_cast<float>(datumEdits_[2]->value())}));
}

void TCncPageController::DatumPosChange(int axis, double value) {
  UpdateDatum();
  // While the window changes the model the marker still follows, but the user's stored datum is
  // kept.
  if (model_.ModelChanging) return;
  (axis == 0 ? options_.DatumPosX : axis == 1 ? options_.DatumPosY : options_.DatumPosZ) = value;
}

// The controller keeps references to these parts, not copies, so they must outlive it.
std::unique_ptr<TWizardPageController> MakeCncPage(const TWizardParts& parts) {
  return std::make_unique<TCncPageController>(parts.Job, parts.Messages, parts.Plans, parts.Scene, parts.Nc,
                                              parts.Options, parts.Model, parts.Post, parts.NetUtil);
}
