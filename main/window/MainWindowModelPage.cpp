// The main window's model set-up: the load buttons, the orientation, the cut plane, the billet, the cut
// model's size, turn and position, and the machining border, with the scene kept in step. The numbers live in
// the window's TModelPlacement; the options follow them as they change.
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "base/MainMessages.h"
#include "compute/BatchRunModel.h"
#include "controls/LengthSpinBox.h"
#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"
#include "geometry/Billet.h"
#include "geometry/ModelImport.h"
#include "geometry/StlFile.h"
#include "model/CarMode.h"
#include "model/MachiningTypes.h"
#include "window/MainWindow.h"
#include "window/ToolPage.h"
#include "window/CarCentrePage.h"
#include "window/LoadPage.h"

namespace {

// Limits arrive as doubles for both kinds, and an integer edit cuts them to int. The edit has no
// parent until the layout holding it is installed on a widget. Callers set the starting value
// before they connect OnChange, so building a page does not count as a change.
TSpinSliderEdit* NumberEdit(const char* name, TNumberType type, double minimum, double maximum, double increment) {
  auto* edit = new TSpinSliderEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetNumberType(type);
  edit->SetIncrement(increment);
  if (type == TNumberType::ntInteger) {
    edit->SetMinValue(static_cast<int>(minimum));
    edit->SetMaxValue(static_cast<int>(maximum));
  } else {
    edit->SetMinValueFloat(minimum);
    edit->SetMaxValueFloat(maximum);
    edit->SetFormatString(QStringLiteral("0.000"));
  }
  return edit;
}

// The object name matters beyond display: ModelPageShown asks PlanButton for "CentraliseButt",
// "BottomButt" and "AutoSizeBillet", so a name changed here must be changed there too.
QPushButton* PageButton(const QString& caption, const char* name) {
  auto* button = new QPushButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// Every triangle of `form` as placed, three scene points each.
std::vector<TVector3f> PlacedTriangles(const TFreeForm& form) {
  std::vector<TVector3f> points = form.Triangles();
  for (TVector3f& v : points) v = form.Placed(v);
  return points;
}

// The user's side of a model load: the window's message box and Yes/No question.
class TWindowImportHost : public TModelImportHost {
public:
  // The callbacks are called without a test, so both must hold a function.
  TWindowImportHost(std::function<void(const QString&)> show, std::function<bool(const QString&)> ask)
      : show_(std::move(show)), ask_(std::move(ask)) {}
  void ShowMessage(const QString& text) override { show_(text); }
  bool Confirm(const QString& question) override { return ask_(question); }

private:
  std::function<void(const QString&)> show_;
  std::function<bool(const QString&)> ask_;
};

}  // namespace

// OpenFileDialog, when set, takes the place of Qt's dialog. Callers read an empty result as a
// cancelled choice.
QString TMLRK3DProForm::ChooseFile(const QString& caption, const QString& folder, const QString& filter) {
  if (OpenFileDialog) return OpenFileDialog(caption, folder, filter);
  return QFileDialog::getOpenFileName(this, caption, folder, filter);
}

// Nothing is changed before the empty check, so cancelling keeps the current job and its mode.
void TMLRK3DProForm::Open3DButtClick() {
  const QString file = ChooseFile(QString(), options_.LastOpenDirectory(), MainCaption(TMainCaption::ModelFilter));
  if (file.isEmpty()) return;
  options_.LastFileWasTorvex = false;
  SetTorvexMode(false);
  OpenModelFile(file);
}

// Repeats the last opening by its kind: a picture first, then a car, then a plain model. The mode
// is set before the file is loaded, as on a first opening.
void TMLRK3DProForm::ReOpenClick() {
  if (options_.LastFileWasBMP) {
    SetTorvexMode(false);
    OpenImageFile(options_.LastBMPUsed());
    return;
  }
  if (options_.LastFileWasTorvex) {
    // Unlike OpenTorvexButtClick, this gives up silently when the tool does not suit, before the
    // mode changes.
    if (!CarToolOK(ToolOffsets)) return;
    SetTorvexMode(true);
    carCentrePage_->Edit()->setValue(0);
    options_.CarCentre = 0;
  } else {
    SetTorvexMode(false);
  }
  OpenModelFile(options_.LastFileUsed());
}

// A car needs a tool that CarToolOK accepts. If there is none the user may edit the tools, and
// only a second, successful check leads on to the file dialog.
void TMLRK3DProForm::OpenTorvexButtClick() {
  if (!CarToolOK(ToolOffsets)) {
    if (!AskYesNo(MainMessage(TMainMessage::CarToolQuestion))) return;
    // The editor opens on the tool the question is about.
    if (ToolOffsets.Count() > 0) ToolOffsets.SetCurrentIndex(1);
    toolPage_->EditToolingClick();
    if (!CarToolOK(ToolOffsets)) return;
  }
  const QString file = ChooseFile(QString(), options_.LastOpenDirectory(), MainCaption(TMainCaption::ModelFilter));
  if (file.isEmpty()) return;
  options_.LastFileWasTorvex = true;
  SetTorvexMode(true);
  carCentrePage_->Edit()->setValue(0);
  options_.CarCentre = 0;
  OpenModelFile(file);
}

// While a car is open its sizes overwrite the user's billet in the options, so the user's settings
// wait in carModeSettings_ until the mode is left. Calling this with false again finds nothing
// waiting and only sets the flag.
void TMLRK3DProForm::SetTorvexMode(bool car) {
  // The test of TorvexMode keeps the first copy when one car follows another; a new copy would
  // hold the first car's billet.
  if (car && !TorvexMode) carModeSettings_ = TCarModeSettings::Take(options_);
  if (!car && carModeSettings_) {
    carModeSettings_->GiveBack(options_);
    carModeSettings_.reset();
    const bool changing = modelChanging_;
    // Keeps the edits' handlers from treating these writes as the user's. The previous value is
    // restored, not plain false, so a caller that had the flag up keeps it.
    modelChanging_ = true;
    SetBilletSize(options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ, true);
    // Copied first, so a handler started by one datum edit cannot change the values meant for the
    // others.
    const double datum[3] = {options_.DatumPosX, options_.DatumPosY, options_.DatumPosZ};
    for (int a = 0; a < 3; ++a) datumEdits_[a]->setValue(datum[a]);
    for (TLengthSpinBox* edit : datumEdits_) edit->setEnabled(true);
    modelChanging_ = changing;
  }
  // Assigned after the settings are back, so the handlers run above still see the old mode.
  TorvexMode = car;
}

// Brings the window back to an unloaded, unscaled and unturned state. For a project being opened,
// the job project, the placed flag and projectPlace_ survive, since SetupPositionSliders needs the
// last two later.
void TMLRK3DProForm::ResetModelState() {
  // A new job is not the project of the job before it.
  if (!openingProject_) {
    jobProject_.clear();
    options_.ModelPlaced = false;
    projectPlace_ = false;
  }
  projectCutPlane_ = false;
  projectPicture_ = false;
  const bool changing = modelChanging_;
  // ScaleChange, BorderSizeChange and CutPlaneHeightChange store to the options only while this
  // flag is down. Without it the scale reset to 100 below would replace a project's own scale.
  modelChanging_ = true;
  placement_.ResetModelState();
  // Cleared by hand, because with the flag up BorderSizeChange passes the value to the placement
  // and not to the options.
  options_.XBorderSize = options_.YBorderSize = 0;
  for (TSpinSliderEdit* edit : borderEdits_) edit->SetValueFloat(0);
  // QPushButton emits clicked for the user's clicks but not for setChecked, so SortBoundary has to
  // be called here, after the button it reads has changed.
  modelBoundsButt_->setChecked(true);
  SortBoundary();
  updateCPType_ = false;
  scaleEdit_->SetValueFloat(100);
  sizeRotateEdit_->SetValue(0);
  // Ends in UpdateModelBounds, which works on the old model still in loadedModel_; with no mesh
  // there is nothing to turn back.
  if (!loadedModel_.MeshObjects.empty()) ResetRotationsClick();
  loadedModel_.Position = {};
  MarkToolPathsDirty();
  BitmapMode = false;
  Simulated = false;
  if (simulationPage_) simulationPage_->InvalidateGrid();
  updateCPType_ = true;
  commands_->ClearPlans();
  computation_->TempModelDirty = true;
  modelChanging_ = changing;
}

// A missing path or a folder is refused before anything is reset. From ResetModelState on the old
// job is gone, and a failed load leaves ModelLoaded false.
bool TMLRK3DProForm::OpenModelFile(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    ShowMessage(MainMessage(TMainMessage::ModelFileMissing));
    return false;
  }
  ResetModelState();
  displayModel_ = TFreeForm{};
  // A project answers the inches question as it was answered when the job was set up.
  if (!openingProject_) options_.ModelInInches = false;
  TWindowImportHost host([this](const QString& text) { ShowMessage(text); },
                         [this](const QString& question) {
                           // Other questions go straight to the user. The inches answer is kept in
                           // the options, and while a project opens it is read from there without
                           // asking.
                           if (question != MainMessage(TMainMessage::ModelInInches)) return AskYesNo(question);
                           if (!openingProject_) options_.ModelInInches = AskYesNo(question);
                           return options_.ModelInInches;
                         });
  // The global function fills loadedModel_ and placement_, so the reset has to come before it;
  // done afterwards it would wipe the new placement.
  const TModelLoadResult loaded = ::OpenModelFile(path, loadedModel_, placement_, host);
  currentModelCropped_ = false;
  loadPage_->InvertButton()->show();
  if (loaded != TModelLoadResult::Loaded) {
    ModelLoaded = false;
    // Also needed after a failure, because displayModel_ is empty by now and the scene still shows
    // the old one.
    ShowModelsInScene();
    if (ActivePage() == TWizardPage::LoadModel) EnableNext(false);
    return false;
  }
  title_->setText(MainCaption(TMainCaption::FilePrefix) + QFileInfo(path).fileName());
  title_->setToolTip(path);
  // Reached only when the load succeeded, so ReOpenClick keeps the last path that worked.
  options_.SetLastFileUsed(path);
  options_.LastFileWasBMP = false;
  commands_->ClearPlans();
  ModelLoaded = true;
  RedrawBillet();
  ShowModelsInScene();
  scene_->ResetView();
  if (ActivePage() == TWizardPage::LoadModel) EnableNext(true);
  return true;
}

void TMLRK3DProForm::InvertModelButtClick() {
  // A model without vertices has no shape to invert and no bounds to renew.
  if (!loadedModel_.HasVertices()) return;
  InvertLoadedModel(loadedModel_, currentModelCropped_, placement_.ModelSizeZ);
  UpdateModelBounds();
}

// One gate for both STL exports: an empty result means stop, and except for a cancelled dialog the
// user has already been told why. The suffix is compared in upper case, so "a.Stl" is accepted and
// plain "a" is not.
QString TMLRK3DProForm::ChooseModelStlFile() {
  const QString file = SaveFileDialog
                           ? SaveFileDialog(MainCaption(TMainCaption::StlExportTitle), QString(),
                                            MainCaption(TMainCaption::StlExportFilter))
                           : QFileDialog::getSaveFileName(this, MainCaption(TMainCaption::StlExportTitle), QString(),
                                                          MainCaption(TMainCaption::StlExportFilter));
  if (file.isEmpty()) return {};
  // STL is the one format the model is written in.
  if (QFileInfo(file).suffix().toUpper() != QStringLiteral("STL")) {
    ShowMessage(MainMessage(TMainMessage::ExportNameInvalid).arg(file));
    return {};
  }
  if (!HasMachiningModel()) {
    ShowMessage(MainMessage(TMainMessage::NoModelToSave));
    return {};
  }
  return file;
}

// Writes the display model through the placement, as WriteTempModel does for machining, whereas
// SaveDisplayedModelClick writes it as the view shows it.
void TMLRK3DProForm::ExportStlClick() {
  const QString file = ChooseModelStlFile();
  if (file.isEmpty()) return;
  if (!::WriteTempModel(placement_, displayModel_, file))
    ShowMessage(MainMessage(TMainMessage::FileNotWritten).arg(file, QStringLiteral("STL")));
}

void TMLRK3DProForm::SaveDisplayedModelClick() {
  const QString file = ChooseModelStlFile();
  if (file.isEmpty()) return;
  // A copy as the view places it: the displayed model itself keeps its own frame.
  TFreeForm shown = displayModel_;
  // Only the copy's vertices move. Doing this to displayModel_ itself would place it twice at the
  // next ShowModelsInScene.
  for (TMeshObject& mesh : shown.MeshObjects)
    for (TVector3f& v : mesh.Vertices) v = placement_.DisplayToScene(v);
  if (!WriteStlFile(shown, file))
    ShowMessage(MainMessage(TMainMessage::FileNotWritten).arg(file, QStringLiteral("STL")));
}

bool TMLRK3DProForm::WriteTempModel(const QString& fileName) {
  // When set, this takes over completely, so neither the check for a model nor the messages below
  // apply.
  if (WriteCutModel) return WriteCutModel(fileName);
  if (!ModelLoaded || !HasMachiningModel()) {
    ShowMessage(MainMessage(TMainMessage::NoModelToMachine));
    return false;
  }
  if (::WriteTempModel(placement_, displayModel_, fileName)) return true;
  ShowMessage(MainMessage(TMainMessage::TempFileNotWritable).arg(fileName));
  return false;
}

// ---- Orientation ----

QWidget* TMLRK3DProForm::BuildOrientatePage(QWidget* widget, QVBoxLayout* layout) {
  auto* grid = new QGridLayout;
  const char* names[3] = {"XRotationEdit", "YRotationEdit", "ZRotationEdit"};
  for (int a = 0; a < 3; ++a) {
    // The limits reach one step of 90 outside 0 to 270, so the user can step past either end.
    // RotationEditChange then replaces the value with the one NormaliseRotationEdit gives.
    rotationEdits_[a] = NumberEdit(names[a], TNumberType::ntInteger, -90, 360, 90);
    rotationEdits_[a]->SetValue(0);
    grid->addWidget(new QLabel(QString(QChar(u'X' + a))), a, 0);
    grid->addWidget(rotationEdits_[a], a, 1);
    connect(rotationEdits_[a], &TSpinSliderEdit::OnChange, this, [this, a] { RotationEditChange(a); });
  }
  layout->addLayout(grid);
  auto* reset = PageButton(MainCaption(TMainCaption::ResetButton), "ResetRotations");
  connect(reset, &QPushButton::clicked, this, [this] { ResetRotationsClick(); });
  layout->addWidget(reset);
  return widget;
}

// Takes one axis from its edit to the model, the scene and the options. A value that needs
// normalising is first written back, and the call this sets off does the work.
void TMLRK3DProForm::RotationEditChange(int axis) {
  TSpinSliderEdit* edit = rotationEdits_[axis];
  const int value = edit->Value();
  const int shown = NormaliseRotationEdit(value);
  // This settles only because a normalised value comes back unchanged from NormaliseRotationEdit;
  // otherwise each write would start another.
  if (shown != value) {
    edit->SetValue(shown);  // reports the change again with the shown value
    return;
  }
  double& angle = axis == 0 ? loadedModel_.PitchAngle : axis == 1 ? loadedModel_.TurnAngle : loadedModel_.RollAngle;
  // A repeated report of the same angle stops here, before the bounds are worked out and the tool
  // path is hidden for nothing.
  if (angle == shown) return;
  angle = shown;
  const bool changing = modelChanging_;
  modelChanging_ = true;
  UpdateModelBounds();
  modelChanging_ = changing;
  float& stored = axis == 0 ? options_.LastPitchAngle : axis == 1 ? options_.LastTurnAngle : options_.LastRollAngle;
  stored = static_cast<float>(shown);
  computation_->TempModelDirty = true;
}

void TMLRK3DProForm::ResetRotationsClick() {
  for (TSpinSliderEdit* edit : rotationEdits_) {
    // With the edit's signals blocked RotationEditChange does not run for each axis, so the bounds
    // are worked out once at the end. The model's angles and the stored options must then be
    // cleared here by hand.
    const QSignalBlocker quiet(edit);
    edit->SetValue(0);
  }
  loadedModel_.ResetRotations();
  options_.LastPitchAngle = options_.LastTurnAngle = options_.LastRollAngle = 0;
  UpdateModelBounds();
}

// Call this after a change to the loaded model's shape or turn. The bounds come first, as the
// cutting plane, the billet walls and the labels are taken from them.
void TMLRK3DProForm::UpdateModelBounds() {
  placement_.UpdateModelBounds(loadedModel_);
  MarkToolPathsDirty();
  ShowModelsInScene();
  UpdateSizeLabels();
}

// Records that the paths no longer match the model, hides the drawn one, and blocks Next while the
// machining page is open.
void TMLRK3DProForm::MarkToolPathsDirty() {
  ToolPathsDirty = true;
  scene_->SetObjectVisible(TSceneObject::ToolPathDirect, false);
  if (ActivePage() == TWizardPage::MachiningTab) EnableNext(false);
}

// Rebuilds all model geometry in the scene from current state and changes neither model nor
// placement, so repeated calls cost time but do no harm.
void TMLRK3DProForm::ShowModelsInScene() {
  scene_->SetLoadedModel(PlacedTriangles(loadedModel_));
  std::vector<TVector3f> display = displayModel_.Triangles();
  for (TVector3f& v : display) v = placement_.DisplayToScene(v);
  scene_->SetDisplayModel(std::move(display));
  scene_->SetBilletWalls(ComputeBilletWalls(placement_, ActivePage() == TWizardPage::DefineBillet));
  scene_->SetCutModelBoxes(CutModelBoundsBox(placement_), CutModelBaseBox(placement_));
  PlaceCuttingPlane();
}

// ---- Cut plane ----

QWidget* TMLRK3DProForm::BuildCutPlanePage(QWidget* widget, QVBoxLayout* layout) {
  // These limits only serve until the page is shown, when SizeCuttingPlane replaces them with
  // limits taken from the model.
  cutPlaneEdit_ = NumberEdit("CutPlaneHeight", TNumberType::ntFloat, -500, -1, 1);
  cutPlaneEdit_->SetValueFloat(-1);
  layout->addWidget(cutPlaneEdit_);
  connect(cutPlaneEdit_, &TSpinSliderEdit::OnChange, this, [this] { CutPlaneHeightChange(); });
  auto* centre = PageButton(MainCaption(TMainCaption::CentreButton), "CentraliseButt");
  auto* bottom = PageButton(MainCaption(TMainCaption::BottomButton), "BottomButt");
  connect(centre, &QPushButton::clicked, this,
          [this] { SetCutPlane(-placement_.ModelSizeZ / 2, TCutPlaneType::cpMiddle); });
  connect(bottom, &QPushButton::clicked, this, [this] {
    // Heights count down from the model's top, so for a Z size of 40 the bottom is -40 and the
    // centre button gives -20. The size is read at the click, not when the page is built.
    SetCutPlane(-placement_.ModelSizeZ, TCutPlaneType::cpBottom);
    RedrawBillet();
  });
  layout->addWidget(centre);
  layout->addWidget(bottom);
  return widget;
}

// The range depends on the units as well as on the placement, so it has to be set again for each
// model before a height is written to the edit.
void TMLRK3DProForm::SizeCuttingPlane() {
  const TCutPlaneRange range = CutPlaneRange(placement_, options_.LastUnits == TUnits::Inch);
  cutPlaneEdit_->SetMinValueFloat(range.Minimum);
  cutPlaneEdit_->SetMaxValueFloat(range.Maximum);
  PlaceCuttingPlane();
}

// The scene wants the height from its own origin: with position 0, a Z size of 40 and a cut at -30
// it is 0 + 20 - 30 = -10. The half width adds 7.5 to half the longer side, which keeps the plane
// visible round the model.
void TMLRK3DProForm::PlaceCuttingPlane() {
  const double half = (std::max(placement_.ModelSizeX, placement_.ModelSizeY) + 15) / 2;
  scene_->SetCuttingPlane(static_cast<float>(loadedModel_.Position.Z + placement_.ModelSizeZ / 2 + placement_.CutPlane),
                          static_cast<float>(half));
}

// Sets height and type together for choices made by the program or a button. Heights entered in
// the edit arrive through CutPlaneHeightChange instead.
void TMLRK3DProForm::SetCutPlane(double height, TCutPlaneType type) {
  // With the flag down the edit's report does not turn the type into cpValue, which would lose the
  // middle or bottom choice.
  updateCPType_ = false;
  cutPlaneEdit_->SetValueFloat(height);
  // Written after the edit, whose handler has just stored the edit's own version here. This puts
  // back the exact height, even if the edit limited or rounded it.
  placement_.CutPlane = height;
  options_.CutPlaneHeight = height;
  options_.CutPlaneType = type;
  PlaceCuttingPlane();
  updateCPType_ = true;
}

// Restores a saved cut plane on the model just loaded. The type and height are read into locals
// before SetCutPlane writes those options again.
void TMLRK3DProForm::ApplyProjectCutPlane() {
  SizeCuttingPlane();
  const TCutPlaneType type = options_.CutPlaneType;
  const double height = CutPlaneFromOptions(options_, placement_.ModelSizeZ);
  // SizeCuttingPlane's range may not reach a freely chosen height, so the minimum is lowered: with
  // a Z size of 40, a saved -45 gives -45, while a saved -10 gives -40.
  if (type == TCutPlaneType::cpValue) cutPlaneEdit_->SetMinValueFloat(std::min(height, -placement_.ModelSizeZ));
  SetCutPlane(height, type);
  // Taken after SetCutPlane, so it is the exact height and not the edit's version of it.
  placement_.OriginalCutPlane = placement_.CutPlane;
}

// The placement and the drawn plane follow each change, but the options are written only when
// neither SetCutPlane nor a model reset caused it.
void TMLRK3DProForm::CutPlaneHeightChange() {
  placement_.CutPlane = cutPlaneEdit_->ValueFloat();
  PlaceCuttingPlane();
  if (updateCPType_ && !modelChanging_) {
    options_.CutPlaneType = TCutPlaneType::cpValue;
    options_.CutPlaneHeight = placement_.CutPlane;
  }
  // Changes made on other pages must not move this value, because SizeEditDblClick uses it as the
  // model's depth at 100 %.
  if (ActivePage() == TWizardPage::CutPlaneTab) placement_.OriginalCutPlane = placement_.CutPlane;
}

// Turns the loaded model into the display model cut at the plane. A false result, given after a
// message, makes LeavingModelPage hold the wizard on the cut plane page.
bool TMLRK3DProForm::BuildTheCutModel() {
  UpdateModelBounds();
  // An extent of 0 means the model is within the limit. Any other value is the size reported to
  // the user, and the grid is not built.
  if (const double extent = TModelPlacement::OversizedExtent(loadedModel_); extent != 0.0) {
    ShowMessage(MainMessage(TMainMessage::ModelBeyondPrecision)
                    .arg(options_.LastFileUsed(), QString::number(extent, 'g', 3),
                         QString::number(TModelPlacement::kLargestModelSize, 'g', 3)));
    return false;
  }
  placement_.OriginalCutPlane = placement_.CutPlane;
  BuildCutModel(loadedModel_, options_.Accuracy(), options_.AccurateModelGrid, placement_, modelGrid_, displayModel_);
  // A model too thin for any grid cell would be placed as 0 x 0 x 0 and machined as air: it stays on this page.
  const bool noExtent =
      !(placement_.CutModelSizeX > 0) || !(placement_.CutModelSizeY > 0) || !(placement_.CutModelSizeZ > 0);
  // Written as !(size > 0), the test also catches NaN, which size <= 0 would let through. A model
  // without vertices is not stopped here.
  if (loadedModel_.HasVertices() && noExtent) {
    ShowMessage(MainMessage(TMainMessage::ModelWithoutExtent).arg(options_.LastFileUsed()));
    return false;
  }
  // The edits are filled silently, so the new sizes are not read back as a request to scale.
  WriteSizeEdits(placement_.CutModelSizeX, placement_.CutModelSizeY, placement_.CutModelSizeZ);
  computation_->TempModelDirty = true;
  RedrawBillet();
  ShowModelsInScene();
  return true;
}

// ---- Billet ----

QWidget* TMLRK3DProForm::BuildBilletPage(QWidget* widget, QVBoxLayout* layout) {
  auto* grid = new QGridLayout;
  const char* names[3] = {"XBilletEdit", "YBilletEdit", "ZBilletEdit"};
  const double values[3] = {options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ};
  // Each change restarts the single-shot timer, so the billet is updated once, 200 ms after the
  // last of a run of changes, rather than at every step. It is created before the edits whose
  // handlers start it.
  billetChangeTimer_ = new QTimer(this);
  billetChangeTimer_->setSingleShot(true);
  billetChangeTimer_->setInterval(200);
  connect(billetChangeTimer_, &QTimer::timeout, this, [this] { BilletEditChange(); });
  for (int a = 0; a < 3; ++a) {
    billetEdits_[a] = NumberEdit(names[a], TNumberType::ntFloat, 0, a == 2 ? 500 : 2000, 1);
    // Set before OnChange is connected, so the starting size does not start the timer.
    billetEdits_[a]->SetValueFloat(values[a]);
    grid->addWidget(new QLabel(QString(QChar(u'X' + a))), a, 0);
    grid->addWidget(billetEdits_[a], a, 1);
    connect(billetEdits_[a], &TSpinSliderEdit::OnChange, this, [this] { billetChangeTimer_->start(); });
  }
  placement_.SetBilletSize(values[0], values[1], values[2]);
  layout->addLayout(grid);
  auto* autosize = PageButton(MainCaption(TMainCaption::AutoSizeBilletButton), "AutoSizeBillet");
  connect(autosize, &QPushButton::clicked, this, [this] { AutoSizeBilletClick(); });
  layout->addWidget(autosize);
  return widget;
}

// The common way to change the billet. BilletEditChange passes false for updateEdits so that the
// fields in use are left alone; sizes that come from elsewhere pass true.
void TMLRK3DProForm::SetBilletSize(double x, double y, double z, bool updateEdits) {
  placement_.SetBilletSize(x, y, z);
  options_.BilletSizeX = x;
  options_.BilletSizeY = y;
  options_.BilletSizeZ = z;
  scene_->SetBillet(x, y, z);
  if (updateEdits) {
    billetChanging_ = true;
    const double sizes[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) billetEdits_[a]->SetValueFloat(sizes[a]);
    // OnChange only starts the timer, which would fire after billetChanging_ is down again.
    // Stopping it here keeps BilletEditChange from storing the edits' version over the exact
    // sizes.
    billetChangeTimer_->stop();
    billetChanging_ = false;
  }
  UpdateDatum();
  UpdateSizeLabels();
  ShowModelsInScene();
}

// Runs when the timer ends, or directly from ModelPageShown. The bounds update that follows also
// hides tool paths made for the old billet.
void TMLRK3DProForm::BilletEditChange() {
  if (billetChanging_) return;
  SetBilletSize(billetEdits_[0]->ValueFloat(), billetEdits_[1]->ValueFloat(), billetEdits_[2]->ValueFloat(), false);
  UpdateModelBounds();
}

void TMLRK3DProForm::AutoSizeBilletClick() {
  placement_.FitBilletToModel();
  // FitBilletToModel has changed only the placement; this carries the result to the options, the
  // scene and the edits.
  SetBilletSize(placement_.BilletSizeX, placement_.BilletSizeY, placement_.BilletSizeZ, true);
}

// ---- Model size ----

QWidget* TMLRK3DProForm::BuildModelSizePage(QWidget* widget, QVBoxLayout* layout) {
  auto* grid = new QGridLayout;
  scaleEdit_ = NumberEdit("Scale", TNumberType::ntFloat, 1, 3000, 5);
  scaleEdit_->SetValueFloat(100);
  grid->addWidget(new QLabel(MainCaption(TMainCaption::ScaleLabel)), 0, 0);
  grid->addWidget(scaleEdit_, 0, 1);
  connect(scaleEdit_, &TSpinSliderEdit::OnChange, this, [this] { ScaleChange(); });
  // The reset goes through the edit, so ScaleChange does the rest as for a typed value.
  connect(scaleEdit_, &TSpinSliderEdit::OnDblClick, this, [this] { scaleEdit_->SetValueFloat(100); });
  const char* names[3] = {"SizeXEdit", "SizeYEdit", "SizeZEdit"};
  for (int a = 0; a < 3; ++a) {
    sizeEdits_[a] = NumberEdit(names[a], TNumberType::ntFloat, 1, 3000, 1);
    grid->addWidget(new QLabel(QString(QChar(u'X' + a))), a + 1, 0);
    grid->addWidget(sizeEdits_[a], a + 1, 1);
    connect(sizeEdits_[a], &TSpinSliderEdit::OnChange, this, [this, a] { SizeEditChange(a); });
    connect(sizeEdits_[a], &TSpinSliderEdit::OnDblClick, this, [this, a] { SizeEditDblClick(a); });
  }
  sizeRotateEdit_ = NumberEdit("SizeRotate", TNumberType::ntInteger, 0, 360, 5);
  sizeRotateEdit_->SetValue(0);
  grid->addWidget(new QLabel(MainCaption(TMainCaption::RotateLabel)), 4, 0);
  grid->addWidget(sizeRotateEdit_, 4, 1);
  connect(sizeRotateEdit_, &TSpinSliderEdit::OnChange, this, [this] { SizeRotateChange(); });
  connect(sizeRotateEdit_, &TSpinSliderEdit::OnDblClick, this, [this] { sizeRotateEdit_->SetValue(0); });
  layout->addLayout(grid);
  auto* fit = PageButton(MainCaption(TMainCaption::FitToBilletButton), "AutoSizeModel");
  connect(fit, &QPushButton::clicked, this, [this] { FitModelToBillet(); });
  layout->addWidget(fit);
  billetSmallerPanel_ = new QLabel(MainCaption(TMainCaption::ModelOutsideBillet));
  billetSmallerPanel_->setObjectName(QStringLiteral("BilletSmallerPanel"));
  // Hidden until CheckModelInBillet finds the model outside the billet.
  billetSmallerPanel_->hide();
  layout->addWidget(billetSmallerPanel_);
  return widget;
}

// SizeEditChange returns at once while allowSizeUpdate_ is down, so these writes do not change the
// scale. The flag is left true whatever it was before.
void TMLRK3DProForm::WriteSizeEdits(double x, double y, double z) {
  allowSizeUpdate_ = false;
  const double sizes[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) sizeEdits_[a]->SetValueFloat(sizes[a]);
  allowSizeUpdate_ = true;
}

// Every change of size ends here, whether it began in the scale edit or in a size edit. The
// placement takes the scale first; bounds, position, billet and the inside check are then worked
// out from it.
void TMLRK3DProForm::ScaleChange() {
  placement_.SetScalePercent(scaleEdit_->ValueFloat());
  if (!modelChanging_) options_.Scale = placement_.ScalePercent();
  UpdateModelBounds();
  PlaceCutModel();
  ResetModelPlacement();
  RedrawBillet();
  CheckModelInBillet();
  // When a size edit started the change, SizeEditChange has already filled the other two, and
  // rewriting all three would disturb the field being typed in.
  if (!modelEditChanging_) WriteSizeEdits(placement_.CutModelSizeX, placement_.CutModelSizeY, placement_.CutModelSizeZ);
  computation_->TempModelDirty = true;
}

// One size sets the scale for the whole model: SizeFromEdit gives the other two sizes and the
// percentage, the other edits are filled silently, and writing the scale edit lets ScaleChange
// apply it.
void TMLRK3DProForm::SizeEditChange(int axis) {
  if (!allowSizeUpdate_) return;
  const TSizeEdits edits = placement_.SizeFromEdit(static_cast<TSizeAxis>(axis), sizeEdits_[axis]->ValueFloat());
  allowSizeUpdate_ = false;
  const double sizes[3] = {edits.X, edits.Y, edits.Z};
  // The edit that reported is skipped, so its text stays as the user entered it.
  for (int a = 0; a < 3; ++a)
    if (a != axis) sizeEdits_[a]->SetValueFloat(sizes[a]);
  allowSizeUpdate_ = true;
  modelEditChanging_ = true;
  scaleEdit_->SetValueFloat(edits.ScalePercent);
  modelEditChanging_ = false;
}

// The Z reference is the depth kept above the cut: the plane lies at a negative height, so an
// original cut at -20 gives a size of 20.
void TMLRK3DProForm::SizeEditDblClick(int axis) {
  // The edit's 100 % value; the other edits and the scale follow.
  const double references[3] = {placement_.OriginalCutSizeX, placement_.OriginalCutSizeY,
                                std::abs(placement_.OriginalCutPlane)};
  allowSizeUpdate_ = true;
  sizeEdits_[axis]->SetValueFloat(references[axis]);
}

// The turn changes the room the model takes in the billet, so it is placed anew before the bounds,
// the position and the inside check are renewed.
void TMLRK3DProForm::SizeRotateChange() {
  placement_.Rotation = sizeRotateEdit_->Value();
  PlaceCutModel();
  UpdateModelBounds();
  ResetModelPlacement();
  RedrawBillet();
  CheckModelInBillet();
  computation_->TempModelDirty = true;
}

// An empty result means there is no scale to apply, and the model is left alone. Otherwise the
// scale goes through its edit, so ScaleChange stores it; the calls after it place the model even
// if the edit has no change to report.
void TMLRK3DProForm::FitModelToBillet() {
  const std::optional<double> scale = placement_.FitModelToBillet();
  if (!scale) return;
  scaleEdit_->SetValueFloat(*scale);
  PlaceCutModel();
  ResetModelPlacement();
  RedrawBillet();
}

void TMLRK3DProForm::PlaceCutModel() {
  placement_.PlaceCutModel();
  ShowModelsInScene();
}

void TMLRK3DProForm::ResetModelPlacement() {
  placement_.ResetModelPlacement();
  ShowModelsInScene();
}

// Colours the model red, shows the warning and blocks Next while the model does not fit. Pages are
// compared by their enum order, so on those before ModelSize nothing is touched, Next included.
void TMLRK3DProForm::CheckModelInBillet() {
  if (static_cast<int>(ActivePage()) < static_cast<int>(TWizardPage::ModelSize)) return;
  const bool inside = placement_.ModelInBillet();
  scene_->SetModelColour(inside ? ModelSceneColour() : TSceneColour{1, 0, 0, 1});
  billetSmallerPanel_->setVisible(!inside);
  EnableNext(inside);
}

// ---- Position ----

QWidget* TMLRK3DProForm::BuildPositionPage(QWidget* widget, QVBoxLayout* layout) {
  zSlider_ = new TBigSlider;
  zSlider_->setObjectName(QStringLiteral("ZPosSlider"));
  xySlider_ = new TBigSliderXY;
  xySlider_->setObjectName(QStringLiteral("XYPosSlider"));
  // What the offsets are and what each button does, said beside them and on every field.
  using C = TMainCaption;
  const auto caption = [layout](C id, const char* name) {
    auto* label = new QLabel(MainCaption(id));
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    layout->addWidget(label);
  };
  // Each text serves as tooltip and as accessible name, so a screen reader gives the same
  // explanation.
  const auto tip = [](QWidget* field, C id) {
    field->setToolTip(MainCaption(id));
    field->setAccessibleName(MainCaption(id));
  };
  tip(xySlider_->BottomOffsetEditX(), C::OffsetLeftTip);
  tip(xySlider_->TopOffsetEditX(), C::OffsetRightTip);
  tip(xySlider_->BottomOffsetEditY(), C::OffsetFrontTip);
  tip(xySlider_->TopOffsetEditY(), C::OffsetBackTip);
  tip(zSlider_->TopOffsetEdit(), C::OffsetTopTip);
  tip(zSlider_->BottomOffsetEdit(), C::OffsetBottomTip);
  // The order must follow the pad's tags, row by row from the top left: 0 is top left, 4 the
  // centre and 8 bottom right.
  const C pads[9] = {C::PadTopLeftTip,    C::PadTopMiddleTip, C::PadTopRightTip,
                     C::PadMiddleLeftTip, C::PadCentreTip,    C::PadMiddleRightTip,
                     C::PadBottomLeftTip, C::PadBottomMiddleTip, C::PadBottomRightTip};
  for (int tag = 0; tag < 9; ++tag) tip(xySlider_->PadButton(tag), pads[tag]);
  caption(C::PositionXYLabel, "PositionXYLabel");
  layout->addWidget(xySlider_, 1);
  caption(C::PositionZLabel, "PositionZLabel");
  layout->addWidget(zSlider_, 1);
  return widget;
}

// Fits both sliders to the billet and the cut model, picks the starting place, then passes it to
// the placement. The handlers are detached until both limits and values are set.
void TMLRK3DProForm::SetupPositionSliders() {
  // With a handler attached, centring the model would overwrite options_.ModelPosX and ModelPosY
  // before they are read for a project's saved place.
  zSlider_->OnChange = nullptr;
  xySlider_->OnChange = nullptr;
  zSlider_->SetMax(0);
  // Z runs from 0 at the billet's top down to minus its depth, so a billet 50 deep spans 0 to -50.
  zSlider_->SetMin(-placement_.BilletSizeZ);
  zSlider_->SetCubeMax(0);
  zSlider_->SetCubeMin(-placement_.CutModelSizeZ);
  zSlider_->SetSliderEnabled(true);
  // A project's model goes back where it was placed; a new one starts at the top (a relief just off the floor).
  const bool restore = projectPlace_ && options_.ModelPlaced && !TorvexMode;
  // The saved value is the gap below the billet's top, counted as positive, so a gap of 5 becomes
  // a top value of -5.
  if (restore) zSlider_->SetTopValue(-options_.ModelZPos);
  else if (BitmapMode) zSlider_->SetBottomValue(0.5);
  else zSlider_->SetTopValue(1.0);
  xySlider_->SetMinX(0);
  xySlider_->SetMaxX(placement_.BilletSizeX);
  xySlider_->SetMinY(0);
  xySlider_->SetMaxY(placement_.BilletSizeY);
  xySlider_->SetCubeMinX(0);
  xySlider_->SetCubeMaxX(placement_.CutModelSizeX);
  xySlider_->SetCubeMinY(0);
  xySlider_->SetCubeMaxY(placement_.CutModelSizeY);
  xySlider_->SetSliderEnabled(true);
  // Centres first; a restored project then replaces the X and Y found here.
  xySlider_->Centre();
  if (restore) {
    xySlider_->SetBottomValueX(options_.ModelPosX);
    xySlider_->SetBottomValueY(options_.ModelPosY);
  }
  // The saved place is used for one visit only; without this the page would go on treating the job
  // as a freshly opened project.
  projectPlace_ = false;
  const auto zChanged = [this](TBigSlider*) {
    // The slider is the source: its offset goes to the placement and the options, and the
    // temporary model is marked for rebuilding because the cut has moved.
    placement_.ModelPosZ = zSlider_->TopOffset();
    options_.ModelZPos = placement_.ModelPosZ;
    options_.ModelPlaced = true;
    computation_->TempModelDirty = true;
    PlaceCutModel();
    RedrawBillet();
  };
  const auto xyChanged = [this](TBigSliderXY*) {
    placement_.ModelPosX = xySlider_->X().BottomOffset;
    placement_.ModelPosY = xySlider_->Y().BottomOffset;
    options_.ModelPosX = placement_.ModelPosX;
    options_.ModelPosY = placement_.ModelPosY;
    options_.ModelPlaced = true;
    computation_->TempModelDirty = true;
    PlaceCutModel();
    RedrawBillet();
  };
  zSlider_->OnChange = zChanged;
  xySlider_->OnChange = xyChanged;
  if (TorvexMode) {
    // The car is placed so that it can be turned about its chamber centre and cut from the other side.
    zSlider_->SetSliderEnabled(false);
    xySlider_->SetSliderEnabled(false);
    // Centres the car in the billet's depth: a billet of 50 and a car of 42 give -(50 - 42) / 2 =
    // -4, with 4 left above and below.
    zSlider_->SetTopValue(-(options_.DefaultTorvexBilletZ - torvexCarSize_.Z) / 2);
    xySlider_->SetBottomValueX(0);
    // A larger car centre moves the car down in Y: with a default of 30 and a CarCentre of 4 the
    // bottom value is 26.
    xySlider_->SetBottomValueY(options_.DefaultTorvexCarCentre - options_.CarCentre);
    const TUnits units = options_.LastUnits;
    carOffsetLabels_[0]->setText(MainCaption(TMainCaption::OffsetFromLeft) +
                                 FormatLength(units, xySlider_->X().BottomValue));
    carOffsetLabels_[1]->setText(MainCaption(TMainCaption::OffsetFromBottom) +
                                 FormatLength(units, xySlider_->Y().BottomValue));
    carOffsetLabels_[2]->setText(MainCaption(TMainCaption::OffsetFromTop) + FormatLength(units, zSlider_->TopValue()));
  }
  // The values above were partly set with no handler attached, so both are run by hand. This also
  // means that just showing the page marks the model as placed.
  zChanged(zSlider_);
  xyChanged(xySlider_);
}

// ---- Machining border ----

QWidget* TMLRK3DProForm::BuildBoundaryPage(QWidget* widget, QVBoxLayout* layout) {
  billetBoundsButt_ = PageButton(MainCaption(TMainCaption::BilletBoundsButton), "BilletBoundsButt");
  modelBoundsButt_ = PageButton(MainCaption(TMainCaption::ModelBoundsButton), "ModelBoundsButt");
  for (QPushButton* button : {billetBoundsButt_, modelBoundsButt_}) {
    button->setCheckable(true);
    // Auto-exclusive buttons under one parent act like radio buttons, so choosing one releases the
    // other, and SortBoundary need read only the billet button.
    button->setAutoExclusive(true);
    connect(button, &QPushButton::clicked, this, [this] { SortBoundary(); });
    layout->addWidget(button);
  }
  modelBoundsButt_->setChecked(true);
  auto* grid = new QGridLayout;
  const char* names[2] = {"XBorderSize", "YBorderSize"};
  const double values[2] = {options_.XBorderSize, options_.YBorderSize};
  for (int a = 0; a < 2; ++a) {
    borderEdits_[a] = NumberEdit(names[a], TNumberType::ntFloat, 0, 250, 1);
    borderEdits_[a]->SetValueFloat(values[a]);
    grid->addWidget(new QLabel(QString(QChar(u'X' + a))), a, 0);
    grid->addWidget(borderEdits_[a], a, 1);
    connect(borderEdits_[a], &TSpinSliderEdit::OnChange, this, [this, a] { BorderSizeChange(a); });
  }
  layout->addLayout(grid);
  return widget;
}

// Takes the choice of bounds from the buttons to the placement and the machining parameters.
// Borders apply to the model's bounds only, so their edits are disabled for the billet. Call it
// after setChecked, which does not run it.
void TMLRK3DProForm::SortBoundary() {
  const bool billet = billetBoundsButt_->isChecked();
  placement_.BilletBoundsDown = billet;
  for (TSpinSliderEdit* edit : borderEdits_) edit->setEnabled(!billet);
  commands_->LocalParams.BoundaryStyle = billet ? TBoundaryStyle::bsBillet : TBoundaryStyle::bsModel;
  PlaceCutModel();
  RedrawBillet();
}

void TMLRK3DProForm::BorderSizeChange(int axis) {
  const double value = borderEdits_[axis]->ValueFloat();
  // A border written during a model reset reaches the placement but not the options.
  if (!modelChanging_) (axis == 0 ? options_.XBorderSize : options_.YBorderSize) = value;
  (axis == 0 ? placement_.XBorderSize : placement_.YBorderSize) = value;
  PlaceCutModel();
  RedrawBillet();
}

// ---- The wizard's model steps ----

void TMLRK3DProForm::ModelPageShown(TWizardPage page) {
  // Prepares each page from the current job as it appears. Several cases use a flag once and clear
  // it, so the first visit after loading can differ from later ones.
  switch (page) {
    case TWizardPage::LoadModel: scaleEdit_->SetValueFloat(100); break;
    case TWizardPage::CutPlaneTab: {
      scaleEdit_->SetValueFloat(100);
      // The limits are set before the height, so the edit is given a range that suits this model.
      SizeCuttingPlane();
      // A car is cut a little past its middle: with a Z size of 40 and 2 past the centre the
      // height is -20 - 2 = -22. The other models start from a project's saved plane, used once,
      // or from the middle.
      if (TorvexMode) SetCutPlane(-placement_.ModelSizeZ / 2 - options_.TorvexCutPastCentreZ, TCutPlaneType::cpMiddle);
      else if (projectCutPlane_) ApplyProjectCutPlane();
      else SetCutPlane(-placement_.ModelSizeZ / 2, TCutPlaneType::cpMiddle);
      projectCutPlane_ = false;
      for (const char* name : {"CentraliseButt", "BottomButt"}) PlanButton(name)->setEnabled(!TorvexMode);
      cutPlaneEdit_->setEnabled(!TorvexMode);
      loadedModel_.Position = {};
      ShowModelsInScene();
      break;
    }
    case TWizardPage::DefineBillet: {
      billetChanging_ = false;
      for (TSpinSliderEdit* edit : billetEdits_) edit->setEnabled(!TorvexMode);
      PlanButton("AutoSizeBillet")->setEnabled(!TorvexMode);
      if (TorvexMode) {
        SetBilletSize(options_.DefaultTorvexBilletX, options_.DefaultTorvexBilletY, options_.DefaultTorvexBilletZ,
                      true);
      } else if (BitmapMode && projectPicture_) {
        // A picture project keeps the billet it was saved with.
        BilletEditChange();
      } else if (BitmapMode) {
        // A new picture takes the default picture billet once; a relief billet is always 3 mm deep.
        const double x = bitmapJustLoaded_ ? options_.DefaultImageX : placement_.BilletSizeX;
        const double y = bitmapJustLoaded_ ? options_.DefaultImageY : placement_.BilletSizeY;
        // Cleared as soon as the default size has been read, so a later visit keeps the X and Y
        // the user has set.
        bitmapJustLoaded_ = false;
        SetBilletSize(x, y, 3, true);
      }
      else if (billetEdits_[0]->ValueFloat() < 1)
        AutoSizeBilletClick();
      else
        BilletEditChange();
      // Each visit to the billet page returns to the model's bounds, and SortBoundary must follow
      // because setChecked does not emit clicked.
      modelBoundsButt_->setChecked(true);
      SortBoundary();
      break;
    }
    case TWizardPage::ModelSize: {
      sizeEdits_[2]->setEnabled(!BitmapMode);
      // SizeEditChange ignores reports while this is down, and the loop below depends on it to
      // change the scale.
      allowSizeUpdate_ = true;
      // Each size larger than the billet is cut to it, X, then Y, then Z, each after the step before.
      const double billet[3] = {placement_.BilletSizeX, placement_.BilletSizeY, placement_.BilletSizeZ};
      for (int a = 0; a < 3; ++a) {
        // Read anew for each axis, because cutting one size scales the others. For a billet of 100
        // by 50 and an unturned model of 200 by 80, X becomes 100, which halves Y to 40, and Y
        // then needs no cut.
        const double size[3] = {placement_.CutModelSizeX, placement_.CutModelSizeY, placement_.CutModelSizeZ};
        if (billet[a] < size[a]) sizeEdits_[a]->SetValueFloat(billet[a]);
      }
      PlaceCutModel();
      ResetModelPlacement();
      RedrawBillet();
      CheckModelInBillet();
      break;
    }
    case TWizardPage::SetupBMP:
      // The billet's depth limits the relief, and the limit is set before the value it applies to.
      bmpDepthEdit_->SetMaxValueFloat(placement_.BilletSizeZ);
      // A new picture starts 1.5 mm deep; a picture project keeps the depth it was saved with.
      bmpDepthEdit_->SetValueFloat(projectPicture_ ? options_.BitmapDepth : 1.5);
      // The billet page reads this flag as well, so of the two pages only this one clears it.
      projectPicture_ = false;
      break;
    case TWizardPage::TorvexModelPosition:
    case TWizardPage::ModelPosition: SetupPositionSliders(); break;
    case TWizardPage::ModelBoundary:
      // A car has a fixed border and always uses the model's bounds, so the choice is made here
      // and then locked.
      if (TorvexMode) {
        modelBoundsButt_->setChecked(true);
        borderEdits_[0]->SetValueFloat(kCarBorderX);
        borderEdits_[1]->SetValueFloat(kCarBorderY);
      }
      for (QPushButton* button : {billetBoundsButt_, modelBoundsButt_}) button->setEnabled(!TorvexMode);
      SortBoundary();
      // Must come after SortBoundary, which enables the border edits by the choice of bounds alone
      // and would unlock them for a car.
      for (TSpinSliderEdit* edit : borderEdits_) edit->setEnabled(!TorvexMode && !placement_.BilletBoundsDown);
      break;
    case TWizardPage::MachiningTab:
      scene_->SetObjectVisible(TSceneObject::ToolPathDirect, true);
      break;
    default: break;
  }
}

// Does the work a page owes the next one. Only a failed cut returns false; the relief and the
// boundary are finished without a check.
bool TMLRK3DProForm::LeavingModelPage(TWizardPage page) {
  // The order of the tests matters: BuildTheCutModel rebuilds the display model, so it may run
  // only when the cut plane page of a model that is not a picture is left.
  if (page == TWizardPage::CutPlaneTab && !BitmapMode && !BuildTheCutModel()) return false;
  if (page == TWizardPage::SetupBMP) BuildRelief();
  if (page == TWizardPage::ModelBoundary) SortBoundary();
  return true;
}
