// The main window's model set-up: loading a model, the steps the set-up pages share with the scene kept in
// step, and the hand-over to each page's controller as it is shown and left. The numbers live in the window's
// TModelPlacement; the options follow them as they change.
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "base/MainMessages.h"
#include "base/NumberText.h"
#include "controls/LengthSpinBox.h"
#include "controls/SpinSliderEdit.h"
#include "geometry/Billet.h"
#include "geometry/ModelImport.h"
#include "geometry/StlFile.h"
#include "model/CarMode.h"
#include "model/ModelFile.h"
#include "window/BilletPage.h"
#include "window/BoundaryPage.h"
#include "window/CarCentrePage.h"
#include "window/CncPage.h"
#include "window/CutPlanePage.h"
#include "window/LoadPage.h"
#include "window/MainWindow.h"
#include "window/ModelSizePage.h"
#include "window/OrientatePage.h"
#include "window/PositionPage.h"
#include "window/ReliefPage.h"
#include "window/ToolPage.h"

namespace {

// Every triangle of `form` as placed, three scene points each.
std::vector<TVector3f> PlacedTriangles(const TFreeForm& form) {
  // The points are a local list, so placing them leaves the form's own vertices in their own
  // frame.
  std::vector<TVector3f> points = form.Triangles();
  for (TVector3f& v : points) v = form.Placed(v);
  return points;
}

// The user's side of a model load: the window's message box and Yes/No question.
class TWindowImportHost : public TModelImportHost {
public:
  // Both callbacks must be set, since calling an empty std::function throws
  // std::bad_function_call.
  TWindowImportHost(std::function<void(const QString&)> show, std::function<bool(const QString&)> ask)
      : show_(std::move(show)), ask_(std::move(ask)) {}
  void ShowMessage(const QString& text) override { show_(text); }
  bool Confirm(const QString& question) override { return ask_(question); }

private:
  std::function<void(const QString&)> show_;
  std::function<bool(const QString&)> ask_;
};

}  // namespace

// Options and car mode are touched only after a file has been chosen, so a cancelled dialog
// changes nothing. Car mode is left before the load, which puts the user's own billet and datum
// back before the new model is drawn.
void TMLRK3DProForm::Open3DButtClick() {
  const QString file =
      dialogs_->ChooseFile(QString(), options_.LastOpenDirectory(), MainCaption(TMainCaption::ModelFilter));
  if (file.isEmpty()) return;
  options_.LastFileWasTorvex = false;
  SetTorvexMode(false);
  OpenModelFile(file);
}

// The picture flag is tested first and so wins over the car flag. Only the car branch checks the
// tool, and if that fails it returns without a message and with the mode unchanged.
void TMLRK3DProForm::ReOpenClick() {
  if (options_.LastFileWasBMP) {
    SetTorvexMode(false);
    OpenImageFile(options_.LastBMPUsed());
    return;
  }
  if (options_.LastFileWasTorvex) {
    if (!CarToolOK(tools_)) return;
    SetTorvexMode(true);
    // The option is written as well as the edit, so it is zero whether or not the edit reports a
    // change.
    CarCentreEdit()->setValue(0);
    options_.CarCentre = 0;
  } else {
    SetTorvexMode(false);
  }
  OpenModelFile(options_.LastFileUsed());
}

void TMLRK3DProForm::OpenTorvexButtClick() {
  if (!CarToolOK(tools_)) {
    if (!hooks_.AskYesNo(MainMessage(TMainMessage::CarToolQuestion))) return;
    // The editor opens on the tool the question is about.
    if (tools_.Count() > 0) tools_.SetCurrentIndex(1);
    wizard_->Page<TToolPageController>().EditToolingClick();
    // The editor can be left without a suitable tool, so the check is made again before a file is
    // asked for.
    if (!CarToolOK(tools_)) return;
  }
  const QString file =
      dialogs_->ChooseFile(QString(), options_.LastOpenDirectory(), MainCaption(TMainCaption::ModelFilter));
  if (file.isEmpty()) return;
  options_.LastFileWasTorvex = true;
  SetTorvexMode(true);
  CarCentreEdit()->setValue(0);
  options_.CarCentre = 0;
  OpenModelFile(file);
}

// Car mode borrows the user's options: entering it puts a copy aside, leaving it gives the copy
// back and refreshes the billet and datum edits. Leaving when nothing was put aside only clears
// the flag.
void TMLRK3DProForm::SetTorvexMode(bool car) {
  // Taken only on the change into car mode. Opening a second car straight after a first would
  // otherwise save the first car's values as the user's own.
  if (car && !car_.Car) car_.UserSettings = TCarModeSettings::Take(options_);
  if (!car && car_.UserSettings) {
    car_.UserSettings->GiveBack(options_);
    car_.UserSettings.reset();
    const bool changing = model_.ModelChanging;
    model_.ModelChanging = true;
    // The sizes are read after GiveBack, so they are the user's again, and the edits are rewritten
    // because they may still show the car's billet.
    SetBilletSize(options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ, true);
    // All three values are read before an edit is written, so a handler run by the first setValue
    // cannot alter the two still to come.
    const double datum[3] = {options_.DatumPosX, options_.DatumPosY, options_.DatumPosZ};
    for (int a = 0; a < 3; ++a) DatumEdit(a)->setValue(datum[a]);
    for (int a = 0; a < 3; ++a) DatumEdit(a)->setEnabled(true);
    model_.ModelChanging = changing;
  }
  // Set last, so whatever the steps above call still sees the mode being left.
  car_.Car = car;
}

// Clears what belongs to the job before. While a project is being opened, its scale, border and
// placed flag are kept in the options, and only the window's state and the edits are reset.
void TMLRK3DProForm::ResetModelState() {
  // A new job is not the project of the job before it: it starts unscaled, unplaced and without a border.
  if (!opener_->Opening()) {
    project_->Show({});
    options_.ModelPlaced = false;
    options_.Scale = 100;
    options_.XBorderSize = options_.YBorderSize = 0;
  }
  model_.CutPlaneChosen = false;
  model_.PictureSetUp = false;
  const bool changing = model_.ModelChanging;
  // The edits written below are not the user's choices. As in ShowScale, the flag keeps the 100
  // written to the scale edit from replacing the scale of a project being opened. The old value is
  // restored at the end, so nested use works.
  model_.ModelChanging = true;
  model_.Placement.ResetModelState();
  // The place kept across a new cut plane or scale is this model's, never the model before it.
  model_.PlacedSizeX = model_.PlacedSizeY = 0;
  for (int a = 0; a < 2; ++a) BorderEdit(a)->SetValueFloat(0);
  wizard_->Page<TBoundaryPageController>().ChooseModelBounds();
  model_.UpdateCutPlaneType = false;
  ScaleEdit()->SetValueFloat(100);
  SizeRotateEdit()->SetValue(0);
  if (!model_.LoadedModel.MeshObjects.empty()) wizard_->Page<TOrientatePageController>().ResetRotationsClick();
  model_.LoadedModel.Position = {};
  MarkToolPathsDirty();
  bitmapMode_ = false;
  wizard_->SetSimulated(false);
  // The simulation page may not exist yet, hence the test.
  if (SimulationPage()) SimulationPage()->InvalidateGrid();
  model_.UpdateCutPlaneType = true;
  commands_->ClearPlans();
  computation_->TempModelDirty = true;
  model_.ModelChanging = changing;
}

// A path refused by the first check leaves the present model as it was. A load that fails later
// does not: the state has been reset and the display model emptied by then, so the window ends
// with no loaded model.
bool TMLRK3DProForm::OpenModelFile(const QString& path) {
  // A folder, a FIFO or a device is refused with what it is, and nothing is opened.
  if (const QString problem = ModelFileProblem(path); !problem.isEmpty()) {
    ShowMessage(problem);
    return false;
  }
  ResetModelState();
  model_.DisplayModel = TFreeForm{};
  // A project answers the inches question as it was answered when the job was set up.
  if (!opener_->Opening()) options_.ModelInInches = false;
  TWindowImportHost host([this](const QString& text) { ShowMessage(text); },
                         [this](const QString& question) {
                           // Only the inches question goes through the option. For a new job the
                           // user's answer is stored there and returned; for a project the stored
                           // answer is returned and nobody is asked.
                           if (question != MainMessage(TMainMessage::ModelInInches)) return hooks_.AskYesNo(question);
                           if (!opener_->Opening()) options_.ModelInInches = hooks_.AskYesNo(question);
                           return options_.ModelInInches;
                         });
  // The :: is needed: inside the class the plain name finds this method, which takes other
  // arguments.
  const TModelLoadResult loaded = ::OpenModelFile(path, model_.LoadedModel, model_.Placement, host);
  currentModelCropped_ = false;
  wizard_->Page<TLoadPageController>().InvertButton()->show();
  if (loaded != TModelLoadResult::Loaded) {
    // The scene is redrawn on failure too, or it would go on showing the display model emptied
    // above.
    modelLoaded_ = false;
    ShowModelsInScene();
    if (ActivePage() == TWizardPage::LoadModel) wizard_->EnableNext(false);
    return false;
  }
  title_->setText(MainCaption(TMainCaption::FilePrefix) + QFileInfo(path).fileName());
  title_->setToolTip(path);
  // Recorded only after a successful load, so a failed one leaves the earlier path for
  // ReOpenClick.
  options_.SetLastFileUsed(path);
  options_.LastFileWasBMP = false;
  commands_->ClearPlans();
  modelLoaded_ = true;
  RedrawBillet();
  ShowModelsInScene();
  scene_->ResetView();
  if (ActivePage() == TWizardPage::LoadModel) wizard_->EnableNext(true);
  return true;
}

// Inverting changes the vertices, so the bounds are worked out again, which also hides the old
// tool path and redraws the scene.
void TMLRK3DProForm::InvertModelButtClick() {
  if (!model_.LoadedModel.HasVertices()) return;
  InvertLoadedModel(model_.LoadedModel, currentModelCropped_, model_.Placement.ModelSizeZ);
  UpdateModelBounds();
}

// Returns an empty string for a cancelled dialog, a wrong suffix or a missing model. The last two
// have been reported by then, so callers just stop. The suffix test ignores case: "part.stl"
// passes, while "part.stl.txt" and a name without a suffix are refused.
QString TMLRK3DProForm::ChooseModelStlFile() {
  const QString file = hooks_.SaveFileDialog
                           ? hooks_.SaveFileDialog(MainCaption(TMainCaption::StlExportTitle), QString(),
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

void TMLRK3DProForm::ExportStlClick() {
  const QString file = ChooseModelStlFile();
  if (file.isEmpty()) return;
  if (!::WriteTempModel(model_.Placement, model_.DisplayModel, file))
    ShowMessage(MainMessage(TMainMessage::FileNotWritten).arg(file, QStringLiteral("STL")));
}

void TMLRK3DProForm::SaveDisplayedModelClick() {
  const QString file = ChooseModelStlFile();
  if (file.isEmpty()) return;
  // A copy as the view places it: the displayed model itself keeps its own frame.
  TFreeForm shown = model_.DisplayModel;
  // Vertices are moved one by one from the model's own frame to scene coordinates, so the file
  // matches the view.
  for (TMeshObject& mesh : shown.MeshObjects)
    for (TVector3f& v : mesh.Vertices) v = model_.Placement.DisplayToScene(v);
  if (!WriteStlFile(shown, file))
    ShowMessage(MainMessage(TMainMessage::FileNotWritten).arg(file, QStringLiteral("STL")));
}

// A WriteCutModel hook replaces the whole method, checks and messages included. Otherwise each
// false return comes after a message, so the caller need not show another.
bool TMLRK3DProForm::WriteTempModel(const QString& fileName) {
  if (hooks_.WriteCutModel) return hooks_.WriteCutModel(fileName);
  if (!modelLoaded_ || !HasMachiningModel()) {
    ShowMessage(MainMessage(TMainMessage::NoModelToMachine));
    return false;
  }
  // The writer may give its own reason. If it leaves this empty, the general message with the file
  // name is shown.
  QString failure;
  if (::WriteTempModel(model_.Placement, model_.DisplayModel, fileName, &failure)) return true;
  ShowMessage(failure.isEmpty() ? MainMessage(TMainMessage::TempFileNotWritable).arg(fileName) : failure);
  return false;
}

// The placement comes first, because the scene and the size labels are drawn from the bounds it
// works out.
void TMLRK3DProForm::UpdateModelBounds() {
  model_.Placement.UpdateModelBounds(model_.LoadedModel);
  MarkToolPathsDirty();
  ShowModelsInScene();
  UpdateSizeLabels();
}

// A drawn tool path no longer fits a changed model, so it is hidden, and on the machining page the
// user cannot go on with it.
void TMLRK3DProForm::MarkToolPathsDirty() {
  scene_->SetObjectVisible(TSceneObject::ToolPathDirect, false);
  if (ActivePage() == TWizardPage::MachiningTab) wizard_->EnableNext(false);
}

// Pushes everything derived from the models and the placement to the scene, so it can be called
// after a change to either. The loaded model is placed by its own Placed, the display model by the
// placement's DisplayToScene.
void TMLRK3DProForm::ShowModelsInScene() {
  const TModelPlacement& placement = model_.Placement;
  scene_->SetLoadedModel(PlacedTriangles(model_.LoadedModel));
  std::vector<TVector3f> display = model_.DisplayModel.Triangles();
  for (TVector3f& v : display) v = placement.DisplayToScene(v);
  scene_->SetDisplayModel(std::move(display));
  scene_->SetBilletWalls(ComputeBilletWalls(placement, ActivePage() == TWizardPage::DefineBillet));
  scene_->SetCutModelBoxes(CutModelBoundsBox(placement), CutModelBaseBox(placement));
  PlaceCuttingPlane();
}

// The plane reaches past the model's longer side: 100 by 60 gives half = (100 + 15) / 2 = 57.5, or
// 7.5 beyond each end. CutPlane counts down from the model's top: with a Z size of 40, position 0
// and CutPlane -10 the height is 0 + 20 - 10 = 10.
void TMLRK3DProForm::PlaceCuttingPlane() {
  const TModelPlacement& placement = model_.Placement;
  const double half = (std::max(placement.ModelSizeX, placement.ModelSizeY) + 15) / 2;
  const double height = model_.LoadedModel.Position.Z + placement.ModelSizeZ / 2 + placement.CutPlane;
  scene_->SetCuttingPlane(static_cast<float>(height), static_cast<float>(half));
}

// Keeps the placement, the options and the scene on one billet size. The placement is set first
// because the datum, the labels and the scene refresh follow from it.
void TMLRK3DProForm::SetBilletSize(double x, double y, double z, bool updateEdits) {
  // Converted once, before it is stored, so that all the places below receive the same number.
  x = KeptAsText(x);
  y = KeptAsText(y);
  z = KeptAsText(z);
  model_.Placement.SetBilletSize(x, y, z);
  options_.BilletSizeX = x;
  options_.BilletSizeY = y;
  options_.BilletSizeZ = z;
  scene_->SetBillet(x, y, z);
  if (updateEdits) wizard_->Page<TBilletPageController>().ShowSize(x, y, z);
  wizard_->Page<TCncPageController>().UpdateDatum();
  UpdateSizeLabels();
  ShowModelsInScene();
}

void TMLRK3DProForm::WriteSizeEdits(double x, double y, double z) {
  wizard_->Page<TModelSizePageController>().WriteSizeEdits(x, y, z);
}

// Sends the placement's billet through SetBilletSize again to refresh what depends on it, leaving
// the billet edits as they are.
void TMLRK3DProForm::RedrawBillet() {
  const TModelPlacement& placement = model_.Placement;
  SetBilletSize(placement.BilletSizeX, placement.BilletSizeY, placement.BilletSizeZ, false);
}

void TMLRK3DProForm::PlaceCutModel() {
  model_.Placement.PlaceCutModel();
  ShowModelsInScene();
}

void TMLRK3DProForm::ResetModelPlacement() {
  model_.Placement.ResetModelPlacement();
  ShowModelsInScene();
}

// ---- The wizard's model steps ----

void TMLRK3DProForm::ShowScale(double percent) {
  // The job's scale stays in the options: these pages show the model unscaled and leave it to the job again.
  const bool changing = model_.ModelChanging;
  model_.ModelChanging = true;
  ScaleEdit()->SetValueFloat(percent);
  model_.ModelChanging = changing;
}

// This and the look-ups below ask the wizard for the page on each call and keep no pointer, so the
// page's controller must exist by then. An axis counts 0, 1, 2 for X, Y, Z.
TSpinSliderEdit* TMLRK3DProForm::RotationEdit(int axis) const {
  return wizard_->Page<TOrientatePageController>().Edit(axis);
}
TSpinSliderEdit* TMLRK3DProForm::CutPlaneEdit() const { return wizard_->Page<TCutPlanePageController>().Edit(); }
TSpinSliderEdit* TMLRK3DProForm::BilletEdit(int axis) const {
  return wizard_->Page<TBilletPageController>().Edit(axis);
}
TSpinSliderEdit* TMLRK3DProForm::ScaleEdit() const { return wizard_->Page<TModelSizePageController>().ScaleEdit(); }
TSpinSliderEdit* TMLRK3DProForm::SizeEdit(int axis) const {
  return wizard_->Page<TModelSizePageController>().SizeEdit(axis);
}
TSpinSliderEdit* TMLRK3DProForm::SizeRotateEdit() const {
  return wizard_->Page<TModelSizePageController>().RotateEdit();
}
TSpinSliderEdit* TMLRK3DProForm::BorderEdit(int axis) const {
  return wizard_->Page<TBoundaryPageController>().BorderEdit(axis);
}
TBigSlider* TMLRK3DProForm::ZPosSlider() const { return wizard_->Page<TPositionPageController>().ZSlider(); }
TBigSliderXY* TMLRK3DProForm::XYPosSlider() const { return wizard_->Page<TPositionPageController>().XYSlider(); }
QLabel* TMLRK3DProForm::BilletSmallerPanel() const {
  return wizard_->Page<TModelSizePageController>().BilletSmallerPanel();
}
QLabel* TMLRK3DProForm::CarOffsetLabel(int i) const {
  return wizard_->Page<TPositionPageController>().CarOffsetLabel(i);
}
TSpinSliderEdit* TMLRK3DProForm::ReliefDepthEdit() const { return wizard_->Page<TReliefPageController>().DepthEdit(); }
