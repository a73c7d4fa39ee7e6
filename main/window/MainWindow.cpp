/*
 * Builds the main window and joins its parts: the plan computation and commands, the wizard beside
 * the 3D view, the dialogs and the colours. The parts call the window back through host interfaces
 * and through lambdas that look members up only when they run, so some may name members that are
 * built later. Sizes come from model_.Placement, the user's settings from options_, and hooks_ can
 * stand in for dialogs. The first drawn frame leads to opening the start-up file, and closing
 * writes the plan defaults, options and tool tables back.
 */
#include "window/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "base/SpecialFolders.h"
#include "compute/PlanBoxes.h"
#include "controls/LengthSpinBox.h"
#include "controls/SpinSliderEdit.h"
#include "controls/TutorialMenu.h"
#include "controls/WindowPositions.h"
#include "forms/HelpViewer.h"
#include "forms/ImageBilletForm.h"
#include "forms/PickerColours.h"
#include "forms/PlanBoundsWindow.h"
#include "forms/PlanDialog.h"
#include "forms/PlanPanel.h"
#include "forms/ToolEditor.h"
#include "model/CarMode.h"
#include "model/ProjectFile.h"
#include "nc/Simulator.h"
#include "view/SceneToolpaths.h"
#include "window/PageEdits.h"

// The suffix is what follows the last dot, compared in upper case: "part.stl" gives "STL" and so
// Model. What is neither a model nor a project counts as a picture, a name without an extension
// included, so a wrong file is left for the picture loader to refuse.
TOpenKind OpenKindOf(const QString& fileName) {
  const QString extension = QFileInfo(fileName).suffix().toUpper();
  if (extension == QStringLiteral("STL") || extension == QStringLiteral("3DS")) return TOpenKind::Model;
  if (IsProjectFile(fileName)) return TOpenKind::Project;
  return TOpenKind::Picture;
}

QString AboutVersionText(int major, int minor, int release, int build, bool specialBuild, bool preRelease) {
  QString text = QStringLiteral("Ver: %1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
  if (specialBuild) text += QStringLiteral("a ");
  if (preRelease) text += QStringLiteral(" Beta");
  return text;
}

// The order of the steps matters: the opener is handed references to the post-processor, project,
// wizard and billet window, so the three Build calls that create them come first. The first wizard
// step is entered last, when the menus and colours it may reach exist.
TMLRK3DProForm::TMLRK3DProForm(TNetUtil& netUtil, TOptions& options, KernelEntryFunction entry, QWidget* parent)
    : QMainWindow(parent), netUtil_(netUtil), options_(options) {
  setObjectName(QStringLiteral("MLRK3DProForm"));
  setWindowTitle(MainCaption(TMainCaption::ProgramTitle));
  SetStandardQuestions(hooks_, this);

  BuildComputation(entry);
  BuildWizardPanel();
  BuildDialogs();
  opener_ = std::make_unique<TProjectOpener>(TProjectOpenerParts{
      *this, options_, model_, car_, plans_, tools_, *post_, netUtil_, *project_, *wizard_, *defaultBilletWin_});
  // Alt+S saves the displayed model as the view shows it.
  auto* saveShown = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
  connect(saveShown, &QShortcut::activated, this, [this] { SaveDisplayedModelClick(); });

  // FirstFrameShown calls this with the kind OpenKindOf found. Being a hook, it can be replaced
  // before the first frame to catch the file instead of loading it.
  hooks_.OpenCommandLineFile = [this](TOpenKind kind, const QString& file) {
    if (kind == TOpenKind::Model) OpenModelFile(file);
    else if (kind == TOpenKind::Project) OpenProjectFile(file);
    else OpenImageFile(file);
  };
  BuildColourPicker();
  BuildMenus();
  // Needs the picker from BuildColourPicker, since the model's colour is read from the picker's
  // preview and not from the options.
  ApplyViewerColours();
  wizard_->ShowExplanations(options_.LastFileWasTorvex);
  ApplyUnits();
  resize(1100, 720);
  positions_ = new TFormPosSize(this);
  positions_->Loaded();
  ResetModelState();
  GotoWizardStep(0);

  // A platform without OpenGL draws no frame; the start-up file is then opened once the window runs.
  if (!scene_->CanDraw()) QTimer::singleShot(0, this, [this] { FirstFrameShown(); });
}

// The tool tables are loaded before the computation and commands that work on them are made. The
// commands take a reference to the computation, so it must exist first.
void TMLRK3DProForm::BuildComputation(KernelEntryFunction entry) {
  // The definitions shipped beside the program, as the car's plan list and the tutorials are.
  post_ = std::make_unique<TPostProc>(netUtil_.Get_app_path(),
                                      GetSpecialFolderPath(kFolderCommonData) + QStringLiteral("/Quarrow/Posts/"));
  // Both tables get the ini path before they load. They read the same tool file but different
  // sections, TOOLS for the job's tools and LIBRARY for the stock to choose from.
  tools_.MainIniPath = toolLibrary_.MainIniPath = netUtil_.get_EXE_INI();
  tools_.LoadFrom(options_.LastToolFile(), QStringLiteral("TOOLS"), true);
  toolLibrary_.LoadFrom(options_.LastToolFile(), QStringLiteral("LIBRARY"), false);
  plans_.SetCurrentIndex(1);
  computation_ = std::make_unique<TPlanComputation>(entry, plans_, tools_, *this);
  computation_->ArcStepSize = options_.ArcStepSize;
  // The billet is read from the placement at the time of the call, so a computation sees a size
  // changed after the window was built. EditParams uses the same function for its dialog.
  computation_->Billet = [this] {
    const TModelPlacement& placement = model_.Placement;
    return TGuardBillet{placement.BilletSizeX, placement.BilletSizeY, placement.BilletSizeZ};
  };
  computation_->EntryRampAngle = [this] { return car_.Car ? kCarEntryRampAngle : 0.0; };
  commands_ = std::make_unique<TPlanCommands>(plans_, *computation_, *this);
  project_ = std::make_unique<TJobProject>(*this, hooks_, options_, plans_, tools_);
  // The plan defaults are read from the same ini object that closeEvent saves them to.
  commands_->LoadDefaults(netUtil_.MainIni);
}

// The scene, the dialogs and the NC hand-over are made before the wizard because its parts hold
// references to them. The lambdas here use menus_, which is still null at this point, so none of
// them may run before BuildMenus.
void TMLRK3DProForm::BuildWizardPanel() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  auto* row = new QHBoxLayout;
  scene_ = new TSceneView;
  scene_->setObjectName(QStringLiteral("SceneViewer"));
  scene_->SetBillet(options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ);
  // The file is opened from the event loop and not from inside the drawing. Several frames may be
  // drawn before the timer fires, which is harmless because FirstFrameShown acts once.
  scene_->OnAfterRender = [this] {
    wizard_->EndWait();
    if (!glShowing_) QTimer::singleShot(0, this, [this] { FirstFrameShown(); });
  };
  dialogs_ = std::make_unique<TWindowDialogs>(*this, hooks_, [this] { return project_->ConfirmDiscard(); });
  // Checked alone is not enough: an item can stay checked while it is disabled, and then no
  // program is handed to the simulator.
  ncOutput_ = std::make_unique<TNcHandOver>(*this, hooks_, model_, netUtil_, [this] {
    const QAction* direct = menus_->DirectToSimulatorItem();
    return direct->isChecked() && direct->isEnabled();
  });
  // Each page is given only the parts of the window it uses.
  TWizardParts parts{*this, *dialogs_, *this,  *this,    *this,  *this,  *ncOutput_,
                     *this, options_,  model_, netUtil_, *post_, *scene_};
  parts.ShowPlanListFile = [this](const QString& file) { project_->ShowPlanListFile(file); };
  wizard_ = std::make_unique<TWizard>(
      std::move(parts), *scene_, [this](bool enabled) { menus_->OpenProjectItem()->setEnabled(enabled); },
      [this] { CarHelpClick(); });
  row->addWidget(wizard_->Panel());
  row->addWidget(scene_, 1);
  column->addLayout(row, 1);

  auto* bottom = new QHBoxLayout;
  title_ = new QLabel(MainCaption(TMainCaption::FileLabel));
  bottom->addWidget(wizard_->PrevButton());
  bottom->addWidget(wizard_->NextButton());
  bottom->addWidget(wizard_->Flash());
  const char* sizeNames[6] = {"ModelMaxX", "ModelMaxY", "ModelMaxZ", "BilletXSize", "BilletYSize", "BilletZSize"};
  // Labels 0 to 2 belong to the model and 3 to 5 to the billet, each in the order X, Y, Z, and
  // SizeLabel relies on this order. The object names make them findable as children of the window.
  for (int i = 0; i < 6; ++i) {
    sizeLabels_[i] = new QLabel;
    sizeLabels_[i]->setObjectName(QString::fromLatin1(sizeNames[i]));
    bottom->addWidget(sizeLabels_[i]);
  }
  bottom->addWidget(title_, 1);
  bottom->addWidget(project_->Label(), 1);
  column->addLayout(bottom);
  setCentralWidget(central);
}

// Both windows are made once, as children of the main window, and are then shown and hidden. The
// border window only reports what the user does: a change redraws the box in the scene, while OK
// and Cancel go to the plan commands.
void TMLRK3DProForm::BuildDialogs() {
  customBorder_ = new TCustomBorder(this);
  customBorder_->OnChange = [this](const TPlanBox& box) { ShowCustomBounds(box); };
  customBorder_->OnOK = [this](const TPlanBox& box) { commands_->CustomBoundsOK(box); };
  customBorder_->OnCancel = [this] {
    commands_->CustomBoundsCancel();
    wizard_->EnableNext(true);
  };

  defaultBilletWin_ = new TImageBilletForm(this);
  // The options take the two sizes only here, on OK; Cancel just hides the window.
  connect(defaultBilletWin_->bOK, &QPushButton::clicked, this, [this] {
    options_.DefaultImageX = defaultBilletWin_->DefImageXValue->ValueFloat();
    options_.DefaultImageY = defaultBilletWin_->DefImageYValue->ValueFloat();
    defaultBilletWin_->hide();
  });
  connect(defaultBilletWin_->bCancel, &QPushButton::clicked, defaultBilletWin_, &QWidget::hide);
  defaultBilletWin_->DefImageXValue->SetValueFloat(options_.DefaultImageX);
  defaultBilletWin_->DefImageYValue->SetValueFloat(options_.DefaultImageY);
}

void TMLRK3DProForm::BuildColourPicker() {
  // The colour picker starts from the options' colours.
  mainPicker_ = new TMainPicker(this);
  // TakeViewerColours copies the same seven colours and the material back, so a new swatch needs
  // an entry in both places.
  const std::pair<TMainPicker::TSwatch, int> swatches[] = {
      {TMainPicker::Model, options_.ModelColor},   {TMainPicker::Linear, options_.LinearColor},
      {TMainPicker::Recalc, options_.ReCalcColor}, {TMainPicker::Arc, options_.ArcColor},
      {TMainPicker::Rapid, options_.RapidColor},   {TMainPicker::Background, options_.BackgroundColor},
      {TMainPicker::Billet, options_.BilletColor}};
  for (const auto& [swatch, colour] : swatches) mainPicker_->SetSwatchColour(swatch, colour);
  mainPicker_->SetMaterialType(options_.ModelMaterialType);
  mainPicker_->Initialise();
  // Connected last, so that filling in the swatches above cannot call RefreshColors while the
  // window is still being built.
  mainPicker_->OnRefresh = [this] { RefreshColors(); };
}

// The pages go before the wizard that runs them.
TMLRK3DProForm::~TMLRK3DProForm() { delete takeCentralWidget(); }

TSimulator TMLRK3DProForm::Simulator() const { return TSimulator(netUtil_.MainIni, netUtil_.ExecutablePath()); }

TVector3f TMLRK3DProForm::ModelSize() const {
  const TModelPlacement& placement = model_.Placement;
  return TVector3f{static_cast<float>(placement.ModelSizeX), static_cast<float>(placement.ModelSizeY),
                   static_cast<float>(placement.ModelSizeZ)};
}

// Opaque red marks a model that does not fit; when it fits again the picker's colour returns.
void TMLRK3DProForm::ShowModelFits(bool fits) {
  scene_->SetModelColour(fits ? ModelSceneColour() : TSceneColour{1, 0, 0, 1});
}

void TMLRK3DProForm::StopComputation() { computation_->RequestStop(); }

void TMLRK3DProForm::MarkTempModelDirty() { computation_->TempModelDirty = true; }

QPushButton* TMLRK3DProForm::PlanButton(const char* name) const {
  return findChild<QPushButton*>(QString::fromLatin1(name));
}

// glShowing_ is set before the file is opened, because loading may draw frames or run a dialog,
// and those must not open it again. The closing_ test covers a timer that fires after the window
// has been closed.
void TMLRK3DProForm::FirstFrameShown() {
  if (glShowing_ || closing_) return;
  glShowing_ = true;
  const QString file = options_.OpenWithFile();
  if (file.isEmpty() || !hooks_.OpenCommandLineFile) return;
  hooks_.OpenCommandLineFile(OpenKindOf(file), file);
}

TSceneColour TMLRK3DProForm::ModelSceneColour() const {
  const QColor diffuse = mainPicker_->Preview().Diffuse;
  return {static_cast<float>(diffuse.redF()), static_cast<float>(diffuse.greenF()), static_cast<float>(diffuse.blueF()),
          static_cast<float>(diffuse.alphaF())};
}

void TMLRK3DProForm::ApplyViewerColours() {
  scene_->SetBackground(SceneColourOf(options_.BackgroundColor));
  scene_->SetBilletColour(SceneColourOf(options_.BilletColor));
  scene_->SetModelColour(ModelSceneColour());
}

// Has to run before ApplyViewerColours, which reads the background and billet colours from the
// options.
void TMLRK3DProForm::TakeViewerColours() {
  const TMainPicker& p = *mainPicker_;
  options_.ModelColor = p.SwatchColour(TMainPicker::Model);
  options_.ModelMaterialType = p.MaterialType();
  options_.LinearColor = p.SwatchColour(TMainPicker::Linear);
  options_.ReCalcColor = p.SwatchColour(TMainPicker::Recalc);
  options_.ArcColor = p.SwatchColour(TMainPicker::Arc);
  options_.RapidColor = p.SwatchColour(TMainPicker::Rapid);
  options_.BilletColor = p.SwatchColour(TMainPicker::Billet);
  options_.BackgroundColor = p.SwatchColour(TMainPicker::Background);
}

void TMLRK3DProForm::ViewcolorsettingsClick() {
  if (hooks_.ViewerColoursHook)
    hooks_.ViewerColoursHook(*mainPicker_);
  else
    mainPicker_->exec();
  // A cancelled dialog still leaves the colours it shows.
  TakeViewerColours();
  ApplyViewerColours();
  // ApplyViewerColours leaves the toolpath colours out, so the lines are rebuilt here.
  RefreshPlans();
}

void TMLRK3DProForm::ShowMessage(const QString& text) { hooks_.MessageBox(text); }

void TMLRK3DProForm::KernelFinished() {
  wizard_->EnableNext(true);
  RefreshPlans();
}

// A plan not in the list, or at an index below 1, is ignored. Plan 3 gets the buttons {3, 3, "3"};
// a plan that already has buttons keeps them, but the rows are refreshed either way.
void TMLRK3DProForm::AttachPlanButtons(TMachiningData& plan) {
  const int index = plans_.IndexOf(&plan);
  if (index < 1) return;
  if (!plan.Buttons) plan.Buttons = TPlanButtons{index, index, QString::number(index)};
  RefreshPlans();
}

// ChoosePlanHook replaces the whole choice, while ChooserDialogHook only replaces running the real
// dialog. An empty result means the user cancelled.
std::optional<TMachiningType> TMLRK3DProForm::ChoosePlanType() {
  if (hooks_.ChoosePlanHook) return hooks_.ChoosePlanHook();
  TPlanChooser chooser(this);
  // Modal to the main window alone: the help its buttons open takes input while it is open.
  chooser.setWindowModality(Qt::WindowModal);
  chooser.OnHelp = [this](int helpContext) { ShowHelp(helpContext); };
  const int result = hooks_.ChooserDialogHook ? hooks_.ChooserDialogHook(chooser) : chooser.exec();
  if (result != QDialog::Accepted) return std::nullopt;
  return chooser.Chosen();
}

// The dialog ends in one of three ways: custom bounds wanted, accepted, or anything else, which
// counts as Cancel. The parameters come back in each case, so the caller must look at the result
// before using them.
TParamEdit TMLRK3DProForm::EditParams(const TParamEditRequest& request) {
  TMachParamEdit dialog(tools_, request.Params, options_.LastUnits, request.Type, request.ViewOnly, request.Caption,
                        this);
  if (request.ExistingPlan) dialog.ShowHeldStepOver();
  dialog.PlanNumber = request.PlanNumber;
  if (computation_->Billet) dialog.Billet = computation_->Billet();
  dialog.OnGetBilletBounds = [this](TPlanBox& box) { return BilletBounds(box); };
  dialog.OnGetModelBounds = [this](TPlanBox& box) { return ModelBounds(box); };
  dialog.ShowRefusal = [this](const QString& text) { ShowMessage(text); };
  const int result = hooks_.ParamDialogHook ? hooks_.ParamDialogHook(dialog) : dialog.exec();
  if (result == kCustomBoundsResult) return {TParamEditResult::Custom, dialog.Params()};
  return {result == QDialog::Accepted ? TParamEditResult::OK : TParamEditResult::Cancel, dialog.Params()};
}

// Without a loaded model the box is left untouched and the caller gets false; ModelBounds keeps
// the same rule.
bool TMLRK3DProForm::BilletBounds(TPlanBox& box) {
  if (!modelLoaded_) return false;
  box = *RuleBox(model_.Placement, TBoundaryStyle::bsBillet);
  return true;
}

bool TMLRK3DProForm::ModelBounds(TPlanBox& box) {
  if (!modelLoaded_) return false;
  box = *RuleBox(model_.Placement, TBoundaryStyle::bsModel);
  return true;
}

TPlanBox TMLRK3DProForm::BaseRasterBox() {
  const TModelPlacement& placement = model_.Placement;
  return BaseRasterBounds(options_.BilletSizeX, options_.BilletSizeY, placement.CutModelSizeZ, placement.ModelPosZ,
                          options_.XBorderSize, options_.YBorderSize);
}

// With an empty tool table there is nothing to select, so the call does nothing.
void TMLRK3DProForm::SelectTool(int tool) {
  if (tools_.Count() > 0) tools_.SetCurrentIndex(tool);
}

void TMLRK3DProForm::ShowCustomBounds(const TPlanBox& box) {
  // The border window's own OnChange also ends up here. Its box is set only when it is about to be
  // shown, so the values a user is editing are not written over.
  if (customBorder_->isHidden()) {
    customBorder_->SetBox(box);
    customBorder_->show();
  }
  // Moves the box from billet coordinates to the scene's. With a billet of 100 x 60 x 20 the shift
  // is (-50, -30, 10), so X from 0 to 100 becomes -50 to 50 and Z from -20 to 0 becomes -10 to 10.
  const QVector3D shift(static_cast<float>(-options_.BilletSizeX / 2), static_cast<float>(-options_.BilletSizeY / 2),
                        static_cast<float>(options_.BilletSizeZ / 2));
  scene_->SetCustomBounds({QVector3D(box.Min.X, box.Min.Y, box.Min.Z) + shift,
                           QVector3D(box.Max.X, box.Max.Y, box.Max.Z) + shift});
  scene_->SetObjectVisible(TSceneObject::CustomBounds, true);
}

void TMLRK3DProForm::HideCustomBounds() {
  customBorder_->hide();
  scene_->SetObjectVisible(TSceneObject::CustomBounds, false);
}

void TMLRK3DProForm::AboutClick() {
  QDialog box(this);
  box.setWindowTitle(MainCaption(TMainCaption::AboutCaption));
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(new QLabel(MainCaption(TMainCaption::ProgramTitle)));
  const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
  const auto part = [&](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
  layout->addWidget(new QLabel(parts.isEmpty() || parts[0].isEmpty()
                                   ? MainCaption(TMainCaption::VersionUnknown)
                                   : AboutVersionText(part(0), part(1), part(2), part(3), false, false)));
  auto* ok = new QPushButton(MainCaption(TMainCaption::OKButton));
  connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
  layout->addWidget(ok);
  ok->setFocus();
  box.exec();
}

// If the user keeps the project, the event is ignored, nothing is saved and closing_ stays false,
// so the window works on. Once closing_ is set, a further close event neither asks nor saves
// again.
void TMLRK3DProForm::closeEvent(QCloseEvent* event) {
  if (!closing_ && !project_->ConfirmDiscard()) {
    event->ignore();
    return;
  }
  if (!closing_) {
    closing_ = true;
    commands_->SaveDefaults(netUtil_.MainIni);
    // The next session starts from the user's own settings, not from the car's block and datum.
    if (car_.UserSettings) car_.UserSettings->GiveBack(options_);
    options_.SaveOptions();
    // The tool tables are written only when the tool file can be written to; the options and plan
    // defaults above do not depend on it.
    if (CanWriteToFile(tools_.CurrentFile())) {
      tools_.SaveTo(tools_.CurrentFile(), QStringLiteral("TOOLS"));
      toolLibrary_.SaveTo(toolLibrary_.CurrentFile(), QStringLiteral("LIBRARY"));
    }
  }
  // The help has no parent to close with: it goes with the window, which the program ends with.
  if (helpViewer_) helpViewer_->close();
  event->accept();
}

void TMLRK3DProForm::CarHelpClick() {
  const QString path = CarHelpPath(netUtil_.Get_app_path());
  if (hooks_.OpenTutorialHook) hooks_.OpenTutorialHook(path);
  else OpenTutorial(path);
}

void TMLRK3DProForm::DefaultImageBilletClick() {
  // The window is not modal and may already be open behind another, so it is raised as well as
  // shown.
  defaultBilletWin_->show();
  defaultBilletWin_->raise();
}
