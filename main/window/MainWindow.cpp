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
#include "window/BilletPage.h"
#include "window/BoundaryPage.h"
#include "window/CarCentrePage.h"
#include "window/CncPage.h"
#include "window/CutPlanePage.h"
#include "window/LoadPage.h"
#include "window/MachiningPage.h"
#include "window/ModelSizePage.h"
#include "window/OrientatePage.h"
#include "window/PageEdits.h"
#include "window/PositionPage.h"
#include "window/ReliefPage.h"
#include "window/ToolPage.h"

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

TMLRK3DProForm::TMLRK3DProForm(TNetUtil& netUtil, TOptions& options, KernelEntryFunction entry, QWidget* parent)
    : QMainWindow(parent), netUtil_(netUtil), options_(options), entry_(entry) {
  setObjectName(QStringLiteral("MLRK3DProForm"));
  setWindowTitle(MainCaption(TMainCaption::ProgramTitle));
  SetStandardQuestions(hooks_, this);

  BuildComputation();
  BuildPageControllers();
  BuildWizardPanel();
  BuildDialogs();
  // Alt+S saves the displayed model as the view shows it.
  auto* saveShown = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
  connect(saveShown, &QShortcut::activated, this, [this] { SaveDisplayedModelClick(); });

  hooks_.OpenCommandLineFile = [this](TOpenKind kind, const QString& file) {
    if (kind == TOpenKind::Model) OpenModelFile(file);
    else if (kind == TOpenKind::Project) OpenProjectFile(file);
    else OpenImageFile(file);
  };
  BuildColourPicker();
  BuildMenus();
  ApplyViewerColours();
  ShowExplanationPanels(options_.LastFileWasTorvex);
  ApplyUnits();
  resize(1100, 720);
  positions_ = new TFormPosSize(this);
  positions_->Loaded();
  ResetModelState();
  GotoWizardStep(0);

  // A platform without OpenGL draws no frame; the start-up file is then opened once the window runs.
  if (!scene_->CanDraw()) QTimer::singleShot(0, this, [this] { FirstFrameShown(); });
}

void TMLRK3DProForm::BuildComputation() {
  // The definitions shipped beside the program, as the car's plan list and the tutorials are.
  post_ = std::make_unique<TPostProc>(netUtil_.Get_app_path(),
                                      GetSpecialFolderPath(kFolderCommonData) + QStringLiteral("/Quarrow/Posts/"));
  tools_.MainIniPath = toolLibrary_.MainIniPath = netUtil_.get_EXE_INI();
  tools_.LoadFrom(options_.LastToolFile(), QStringLiteral("TOOLS"), true);
  toolLibrary_.LoadFrom(options_.LastToolFile(), QStringLiteral("LIBRARY"), false);
  plans_.SetCurrentIndex(1);
  computation_ = std::make_unique<TPlanComputation>(entry_, plans_, tools_, *this);
  computation_->ArcStepSize = options_.ArcStepSize;
  computation_->Billet = [this] {
    const TModelPlacement& placement = model_.Placement;
    return TGuardBillet{placement.BilletSizeX, placement.BilletSizeY, placement.BilletSizeZ};
  };
  computation_->EntryRampAngle = [this] { return torvexMode_ ? kCarEntryRampAngle : 0.0; };
  commands_ = std::make_unique<TPlanCommands>(plans_, *computation_, *this);
  commands_->LocalParams.LoadDefaults(netUtil_.MainIni);
}

void TMLRK3DProForm::BuildPageControllers() {
  // Each page is given only the parts of the window it uses.
  TWizardJob& job = *this;
  TWizardMessages& messages = *this;
  TWizardPlans& plans = *this;
  TWizardScene& scene = *this;
  TWizardBillet& billet = *this;
  TWizardCutPlane& cutPlane = *this;
  TWizardNcOutput& nc = *this;
  TWizardLoaders& loaders = *this;
  const auto enableNext = [this](bool enabled) { EnableNext(enabled); };
  toolPage_ = std::make_unique<TToolPageController>(job, messages, plans, options_, enableNext);
  carCentrePage_ = std::make_unique<TCarCentrePageController>(job, options_, enableNext,
                                                              [this] { return model_.ModelChanging; });
  loadPage_ = std::make_unique<TLoadPageController>(loaders, options_);
  orientatePage_ = std::make_unique<TOrientatePageController>(job, scene, options_, model_, enableNext);
  cutPlanePage_ =
      std::make_unique<TCutPlanePageController>(job, messages, scene, billet, cutPlane, options_, model_);
  billetPage_ = std::make_unique<TBilletPageController>(job, billet, scene, options_, model_);
  sizePage_ = std::make_unique<TModelSizePageController>(job, scene, billet, options_, model_, enableNext);
  positionPage_ = std::make_unique<TPositionPageController>(job, scene, billet, options_, model_);
  boundaryPage_ = std::make_unique<TBoundaryPageController>(job, plans, scene, billet, options_, model_);
  reliefPage_ = std::make_unique<TReliefPageController>(scene, billet, options_, model_);
  cncPage_ = std::make_unique<TCncPageController>(job, messages, plans, scene, nc, options_, model_, *post_, netUtil_);
  machiningPage_ = std::make_unique<TMachiningPageController>(
      job, messages, plans, scene, options_, netUtil_, [this](const QString& file) { ShowPlanListFile(file); });
}

void TMLRK3DProForm::BuildWizardPanel() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  auto* row = new QHBoxLayout;
  auto* mainPanel = new QWidget;
  mainPanel->setObjectName(QStringLiteral("MainPanel"));
  mainPanel->setFixedWidth(340);
  auto* mainLayout = new QVBoxLayout(mainPanel);
  mainPanelWait_ = new QLabel(MainCaption(TMainCaption::PleaseWait));
  mainPanelWait_->hide();
  waitModelPos_ = new QLabel(MainCaption(TMainCaption::CalculatingWait));
  waitModelPos_->setObjectName(QStringLiteral("WaitModelPos"));
  waitModelPos_->hide();
  scene_ = new TSceneView;
  scene_->setObjectName(QStringLiteral("SceneViewer"));
  scene_->SetBillet(options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ);
  scene_->OnAfterRender = [this] {
    EndWait();
    if (!glShowing_) QTimer::singleShot(0, this, [this] { FirstFrameShown(); });
  };
  pageControl_ = new QStackedWidget;
  pageControl_->setObjectName(QStringLiteral("PageControl"));
  for (int p = 0; p < kWizardPageCount; ++p) {
    QWidget* built = BuildPage(static_cast<TWizardPage>(p));
    AddExplanationPanels(static_cast<TWizardPage>(p), built);
    pageControl_->addWidget(built);
  }
  mainLayout->addWidget(mainPanelWait_);
  mainLayout->addWidget(pageControl_, 1);
  mainLayout->addWidget(waitModelPos_);
  row->addWidget(mainPanel);
  row->addWidget(scene_, 1);
  column->addLayout(row, 1);

  auto* bottom = new QHBoxLayout;
  prevButt_ = PageButton(MainCaption(TMainCaption::PrevButton), "PrevButt");
  nextButt_ = PageButton(MainCaption(TMainCaption::NextButton), "NextButt");
  title_ = new QLabel(MainCaption(TMainCaption::FileLabel));
  projName_ = new QLabel(MainCaption(TMainCaption::PlanListLabel));
  nextFlash_ = new TNextFlash;
  bottom->addWidget(prevButt_);
  bottom->addWidget(nextButt_);
  bottom->addWidget(nextFlash_);
  const char* sizeNames[6] = {"ModelMaxX", "ModelMaxY", "ModelMaxZ", "BilletXSize", "BilletYSize", "BilletZSize"};
  for (int i = 0; i < 6; ++i) {
    sizeLabels_[i] = new QLabel;
    sizeLabels_[i]->setObjectName(QString::fromLatin1(sizeNames[i]));
    bottom->addWidget(sizeLabels_[i]);
  }
  bottom->addWidget(title_, 1);
  bottom->addWidget(projName_, 1);
  column->addLayout(bottom);
  setCentralWidget(central);
  connect(prevButt_, &QPushButton::clicked, this, [this] { PrevButtClick(); });
  connect(nextButt_, &QPushButton::clicked, this, [this] { NextButtClick(); });
}

void TMLRK3DProForm::BuildDialogs() {
  customBorder_ = new TCustomBorder(this);
  customBorder_->OnChange = [this](const TPlanBox& box) { ShowCustomBounds(box); };
  customBorder_->OnOK = [this](const TPlanBox& box) { commands_->CustomBoundsOK(box); };
  customBorder_->OnCancel = [this] {
    commands_->CustomBoundsCancel();
    EnableNext(true);
  };

  defaultBilletWin_ = new TImageBilletForm(this);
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
  const std::pair<TMainPicker::TSwatch, int> swatches[] = {
      {TMainPicker::Model, options_.ModelColor},   {TMainPicker::Linear, options_.LinearColor},
      {TMainPicker::Recalc, options_.ReCalcColor}, {TMainPicker::Arc, options_.ArcColor},
      {TMainPicker::Rapid, options_.RapidColor},   {TMainPicker::Background, options_.BackgroundColor},
      {TMainPicker::Billet, options_.BilletColor}};
  for (const auto& [swatch, colour] : swatches) mainPicker_->SetSwatchColour(swatch, colour);
  mainPicker_->SetMaterialType(options_.ModelMaterialType);
  mainPicker_->Initialise();
  mainPicker_->OnRefresh = [this] { RefreshColors(); };
}

TMLRK3DProForm::~TMLRK3DProForm() = default;

void TMLRK3DProForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu(MainCaption(TMainCaption::FileMenu));
  connect(file->addAction(MainCaption(TMainCaption::RestartItem)), &QAction::triggered, this,
          [this] { RestartClick(); });
  openProjectAction_ = file->addAction(MainCaption(TMainCaption::OpenProjectItem));
  openProjectAction_->setEnabled(false);
  connect(openProjectAction_, &QAction::triggered, this, [this] { OpenProjectClick(); });
  connect(file->addAction(MainCaption(TMainCaption::SaveProjectItem)), &QAction::triggered, this,
          [this] { SaveProjectClick(); });
  saveStlAction_ = file->addAction(MainCaption(TMainCaption::SaveStlItem));
  saveStlAction_->setEnabled(false);
  connect(saveStlAction_, &QAction::triggered, this, [this] { ExportStlClick(); });
  connect(file->addAction(MainCaption(TMainCaption::AutoRunItem)), &QAction::triggered, this,
          [this] { AutoRunClick(); });
  archivePropertiesAction_ = file->addAction(MainCaption(TMainCaption::ArchivePropertiesItem));
  connect(archivePropertiesAction_, &QAction::triggered, this, [this] { ArchivePropertiesClick(); });
  connect(file->addAction(MainCaption(TMainCaption::ExitItem)), &QAction::triggered, this, &QWidget::close);

  QMenu* tooling = menuBar()->addMenu(MainCaption(TMainCaption::ToolingMenu));
  connect(tooling->addAction(MainCaption(TMainCaption::EditItem)), &QAction::triggered, this,
          [this] { toolPage_->EditToolingClick(); });

  QMenu* view = menuBar()->addMenu(MainCaption(TMainCaption::ViewMenu));
  connect(view->addAction(MainCaption(TMainCaption::ResetItem)), &QAction::triggered, this,
          [this] { scene_->ResetView(); });

  QMenu* optionsMenu = menuBar()->addMenu(MainCaption(TMainCaption::OptionsMenu));
  connect(optionsMenu->addAction(MainCaption(TMainCaption::ViewerColoursItem)), &QAction::triggered, this,
          [this] { ViewcolorsettingsClick(); });
  connect(optionsMenu->addAction(MainCaption(TMainCaption::SimulationColoursItem)), &QAction::triggered, this,
          [this] { simulationPage_->SelectMaterialClick(options_); });
  QMenu* units = optionsMenu->addMenu(MainCaption(TMainCaption::UnitsMenu));
  auto* unitGroup = new QActionGroup(this);
  QAction* metric = units->addAction(MainCaption(TMainCaption::MetricItem));
  QAction* imperial = units->addAction(MainCaption(TMainCaption::ImperialItem));
  for (QAction* a : {metric, imperial}) {
    a->setCheckable(true);
    unitGroup->addAction(a);
  }
  metricMenu_ = metric;
  imperialMenu_ = imperial;
  (options_.LastUnits == TUnits::Inch ? imperial : metric)->setChecked(true);
  connect(metric, &QAction::triggered, this, [this] { InchRadioClick(TUnits::Metric); });
  connect(imperial, &QAction::triggered, this, [this] { InchRadioClick(TUnits::Inch); });
  const auto toggle = [&](const QString& caption, bool& option) {
    QAction* action = optionsMenu->addAction(caption);
    action->setCheckable(true);
    action->setChecked(option);
    connect(action, &QAction::toggled, this, [&option](bool on) { option = on; });
    optionSwitches_.emplace_back(action, &option);
    return action;
  };
  toggle(MainCaption(TMainCaption::LoadBoundaryItem), options_.LoadBoundary);
  directToDoxi_ = toggle(MainCaption(TMainCaption::DirectToDoxiItem), options_.DirectToDoxi);
  directToDoxi_->setEnabled(!Simulator().ExistingExecutable().isEmpty());
  toggle(MainCaption(TMainCaption::QuarrowDirectivesItem), options_.QuarrowDirectives);
  toggle(MainCaption(TMainCaption::RapidOverItem), options_.RapidOver);
  connect(optionsMenu->addAction(MainCaption(TMainCaption::DefaultImageBilletItem)), &QAction::triggered, this,
          [this] { DefaultImageBilletClick(); });

  QMenu* help = menuBar()->addMenu(MainCaption(TMainCaption::HelpMenu));
  contentsAction_ = help->addAction(MainCaption(TMainCaption::ContentsItem));
  connect(contentsAction_, &QAction::triggered, this, [this] { ShowHelp(kHelpContents); });
  // F1 opens the guide at the page shown.
  auto* pageHelp = new QShortcut(QKeySequence::HelpContents, this);
  connect(pageHelp, &QShortcut::activated, this, [this] { ShowHelp(helpContext_); });
  helpMenu_ = help;
  aboutAction_ = help->addAction(MainCaption(TMainCaption::AboutItem));
  connect(aboutAction_, &QAction::triggered, this, [this] { AboutClick(); });
}

QWidget* TMLRK3DProForm::BuildPage(TWizardPage page) {
  if (page == TWizardPage::LoadModel) return loadPage_->Build();
  if (page == TWizardPage::MachiningTab) return machiningPage_->Build();
  if (page == TWizardPage::TorvexCentreTab) return carCentrePage_->Build();
  if (page == TWizardPage::ToolTab) return toolPage_->Build();
  if (page == TWizardPage::CNCTab) return cncPage_->Build();
  if (page == TWizardPage::SimulationTab) return BuildSimulationPage();
  auto* widget = new QWidget;
  const TWizardPageInfo& info = WizardPageInfo(page);
  widget->setObjectName(QString::fromLatin1(info.Name));
  auto* layout = new QVBoxLayout(widget);
  auto* caption = new QLabel(QString::fromLatin1(info.Caption));
  caption->setObjectName(QStringLiteral("PageCaption"));
  layout->addWidget(caption);
  switch (page) {
    case TWizardPage::Orientate: orientatePage_->Build(layout); break;
    case TWizardPage::CutPlaneTab: cutPlanePage_->Build(layout); break;
    case TWizardPage::DefineBillet: billetPage_->Build(layout); break;
    case TWizardPage::ModelSize: sizePage_->Build(layout); break;
    case TWizardPage::ModelPosition: positionPage_->Build(layout); break;
    case TWizardPage::ModelBoundary: boundaryPage_->Build(layout); break;
    case TWizardPage::SetupBMP: reliefPage_->Build(layout); break;
    case TWizardPage::TorvexModelPosition: positionPage_->BuildCarOffsets(layout); break;
    default: break;
  }
  layout->addStretch();
  return widget;
}

QWidget* TMLRK3DProForm::BuildSimulationPage() {
  simulationPage_ = new TSimulationPage(plans_, tools_, options_, *scene_);
  simulationPage_->SetWizardButtonsEnabled = [this](bool enabled) {
    prevButt_->setEnabled(enabled);
    nextButt_->setEnabled(enabled);
  };
  simulationPage_->FlashNextButton = [this] { nextFlash_->Flash(); };
  simulationPage_->ShowMessage = [this](const QString& text) { ShowMessage(text); };
  simulationPage_->OnSimulated = [this] { simulated_ = true; };
  simulationPage_->LoadMaterial(options_);
  return simulationPage_;
}

TSimulator TMLRK3DProForm::Simulator() const { return TSimulator(netUtil_.MainIni, netUtil_.ExecutablePath()); }

TNcModelValues TMLRK3DProForm::NcModelValues() const { return cncPage_->NcModelValues(); }

void TMLRK3DProForm::FillNcModelValues(TNcModelValues& values) const {
  const TModelPlacement& placement = model_.Placement;
  values.CutModelSizeX = placement.CutModelSizeX;
  values.CutModelSizeY = placement.CutModelSizeY;
  values.CutModelSizeZ = placement.CutModelSizeZ;
  values.ModelPosX = placement.ModelPosX;
  values.ModelPosY = placement.ModelPosY;
  values.ModelPosZ = placement.ModelPosZ;
  // The cut plane's depth in the part as it is cut, at its scale.
  values.CutPlane = placement.CutPlane * placement.DisplayScale();
  values.CurrentScale = placement.CurrentScale;
  values.Rotation = placement.Rotation;
  values.BMPDepthValue = placement.ReliefDepth;
}

TVector3f TMLRK3DProForm::ModelSize() const {
  const TModelPlacement& placement = model_.Placement;
  return TVector3f{static_cast<float>(placement.ModelSizeX), static_cast<float>(placement.ModelSizeY),
                   static_cast<float>(placement.ModelSizeZ)};
}

void TMLRK3DProForm::ShowModelFits(bool fits) {
  scene_->SetModelColour(fits ? ModelSceneColour() : TSceneColour{1, 0, 0, 1});
}

void TMLRK3DProForm::StopComputation() { computation_->RequestStop(); }

void TMLRK3DProForm::MarkTempModelDirty() { computation_->TempModelDirty = true; }

int TMLRK3DProForm::ChoosePost(const QStringList& posts, int shown) { return hooks_.AskPost ? hooks_.AskPost(posts, shown) : shown; }

QString TMLRK3DProForm::ChooseProgramFile(const QString& start, const QString& filter, const QString& extension) {
  if (hooks_.SaveFileDialog) return hooks_.SaveFileDialog(QString(), start, filter);
  QFileDialog dialog(this, QString(), start, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(extension);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) return dialog.selectedFiles().front();
  return {};
}

bool TMLRK3DProForm::DirectOutput() const { return directToDoxi_->isChecked() && directToDoxi_->isEnabled(); }

void TMLRK3DProForm::SendToSimulator(const QString& file) {
  const TSimulatorResult started = Simulator().SendFileToSimulator(file);
  if (!started) ShowMessage(started.message);
}

int TMLRK3DProForm::ExecToolEditor(TToolEditor& editor) { return hooks_.ToolEditorHook ? hooks_.ToolEditorHook(editor) : editor.exec(); }

bool TMLRK3DProForm::SavePostedProgram(QString fileName) { return cncPage_->SavePostedProgram(std::move(fileName)); }

bool TMLRK3DProForm::SaveNativeProgram(QString fileName) { return cncPage_->SaveNativeProgram(std::move(fileName)); }

void TMLRK3DProForm::SelectOptionsPost() { cncPage_->SelectOptionsPost(); }

QComboBox* TMLRK3DProForm::PostCombo() const { return cncPage_->PostCombo(); }

TLengthSpinBox* TMLRK3DProForm::DatumEdit(int axis) const { return cncPage_->DatumEdit(axis); }

void TMLRK3DProForm::LoadCarPlanList() { machiningPage_->LoadCarPlanList(); }

TPlanListButts* TMLRK3DProForm::PlanPanel() const { return machiningPage_->Panel(); }

TCalculatingPanel* TMLRK3DProForm::CalculatingPanel() const { return machiningPage_->Calculating(); }

QListWidget* TMLRK3DProForm::ToolList() const { return toolPage_->List(); }
TLengthSpinBox* TMLRK3DProForm::PlungeRateEdit() const { return toolPage_->PlungeRateEdit(); }

TLengthSpinBox* TMLRK3DProForm::CarCentreEdit() const { return carCentrePage_->Edit(); }

TCarArrowColour TMLRK3DProForm::CentreArrowColour() const { return carCentrePage_->ArrowColour(); }

QPushButton* TMLRK3DProForm::PlanButton(const char* name) const {
  return findChild<QPushButton*>(QString::fromLatin1(name));
}

TWizardPage TMLRK3DProForm::ActivePage() const { return static_cast<TWizardPage>(pageControl_->currentIndex()); }

void TMLRK3DProForm::GotoWizardStep(int step) {
  const TJobKind kind = JobKind();
  step = std::clamp(step, 0, LastWizardStep(kind));
  pageControl_->hide();
  mainPanelWait_->show();
  pageIndex_ = step;
  pageControl_->setCurrentIndex(static_cast<int>(WizardPageOfStep(kind, step)));
  mainPanelWait_->hide();
  pageControl_->show();
  SortOutTabs();
}

void TMLRK3DProForm::NextButtClick() {
  switch (ActivePage()) {
    case TWizardPage::LoadModel: ShowExplanationPanels(options_.LastFileWasTorvex); break;
    case TWizardPage::ModelSize:
    case TWizardPage::SetupBMP: ShowWaitPanel(); break;
    case TWizardPage::ToolTab: simulated_ = false; break;
    case TWizardPage::TorvexCentreTab: {
      // Told before anything is computed: the plans would leave the block standing over the car.
      const double above = CarTopAboveBlock(model_.CarSize.Y, options_.CarCentre, options_);
      if (above > 0.001) ShowMessage(MainMessage(TMainMessage::CarAboveBlock).arg(FormatLength(TUnits::Metric, above)));
      break;
    }
    default: break;
  }
  if (!LeavingModelPage(ActivePage())) return;
  const int next = NextWizardStep(JobKind(), pageIndex_);
  if (next != pageIndex_) GotoWizardStep(next);
}

void TMLRK3DProForm::PrevButtClick() {
  const TWizardPage page = ActivePage();
  if (page == TWizardPage::MachiningTab && plans_.Count() > 0) {
    if (!hooks_.AskYesNo(MainMessage(TMainMessage::GoBackQuestion))) return;
    commands_->MarkAllPlansForRecalc();
  }
  if (page == TWizardPage::ModelBoundary) ShowWaitPanel();
  if (page == TWizardPage::ModelPosition || page == TWizardPage::TorvexModelPosition) positionPage_->Leaving();
  const int previous = PrevWizardStep(pageIndex_);
  if (previous != pageIndex_) GotoWizardStep(previous);
}

void TMLRK3DProForm::SortOutTabs() {
  nextButt_->setVisible(true);
  nextButt_->setEnabled(false);
  nextButt_->setText(MainCaption(TMainCaption::NextButton));
  const TWizardPage page = ActivePage();
  const TWizardLayout& row = kWizardLayouts[static_cast<std::size_t>(page)];
  scene_->SetVisible(LayOutScene(scene_->Visible(), page, bitmapMode_, torvexMode_, simulated_));
  if (row.Prev != TPrevRule::Keep) prevButt_->setEnabled(row.Prev == TPrevRule::On);
  if (const int help = WizardPageInfo(page).HelpContext; help != 0) helpContext_ = help;
  switch (page) {
    case TWizardPage::LoadModel: openProjectAction_->setEnabled(true); break;
    case TWizardPage::Orientate: openProjectAction_->setEnabled(false); break;
    case TWizardPage::CNCTab: cncPage_->Shown(); break;
    case TWizardPage::CutPlaneTab: scene_->SetBilletWallsOpaque(true); break;
    case TWizardPage::ToolTab:
      if (torvexMode_ && tools_.Count() > 0) tools_.SetCurrentIndex(1);
      toolPage_->Refresh();
      break;
    case TWizardPage::SimulationTab: simulationPage_->Enter(); break;
    case TWizardPage::TorvexModelPosition:
    case TWizardPage::ModelPosition: computation_->TempModelDirty = true; break;
    case TWizardPage::MachiningTab: machiningPage_->Shown(); break;
    default: break;
  }
  ApplyNextRule(row.Next);
  ModelPageShown(page);
  if (page == TWizardPage::Orientate) {
    orientatePage_->UpdateCarSizeLabels();
    carCentrePage_->PlaceArrows();
  } else if (page == TWizardPage::TorvexCentreTab) {
    model_.CarSize = ModelSize();
    carCentrePage_->PlaceArrows();
  }
  if (page == TWizardPage::CutPlaneTab) UpdateSizeLabels();
}

void TMLRK3DProForm::ApplyNextRule(TNextRule rule) {
  bool enable = false;
  switch (rule) {
    case TNextRule::Off: break;
    case TNextRule::On: enable = true; break;
    case TNextRule::WhenModelLoaded: enable = modelLoaded_; break;
    case TNextRule::CarSizeCheck: enable = true; break;  // the car's measures decide after the layout
    case TNextRule::CarCentreCheck: enable = CarCentreInRange(options_.CarCentre); break;
    case TNextRule::CarToolCheck: enable = !torvexMode_ || CarToolOK(tools_); break;
    case TNextRule::WhenPlans: enable = plans_.Count() > 0; break;
    case TNextRule::Hidden: nextButt_->setVisible(false); return;
  }
  EnableNext(enable);
}

void TMLRK3DProForm::EnableNext(bool enabled) {
  nextButt_->setEnabled(enabled);
  // A change handler enables "Next >" while the user types: the edit keeps the keys that follow.
  const QWidget* focused = QApplication::focusWidget();
  const bool typing = focused && focused->isVisible() &&
                      (qobject_cast<const QLineEdit*>(focused) || qobject_cast<const QAbstractSpinBox*>(focused));
  if (enabled && isVisible() && !typing) nextButt_->setFocus();
}

void TMLRK3DProForm::ShowWaitPanel() {
  waitModelPos_->show();
  nextButt_->setEnabled(false);
  // The wait ends with the next frame: one is asked for, so the label never outlives the work.
  scene_->Redraw();
  // Without OpenGL no frame follows; the wait then ends when the window next runs its events.
  if (!scene_->CanDraw()) QTimer::singleShot(0, this, [this] { EndWait(); });
}

void TMLRK3DProForm::EndWait() {
  if (waitModelPos_->isHidden()) return;
  waitModelPos_->hide();
  nextButt_->setEnabled(true);
}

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
  RefreshPlans();
}

void TMLRK3DProForm::RefreshColors() {
  TakeViewerColours();
  ApplyViewerColours();
  simulationPage_->LoadMaterial(options_);
  RefreshPlans();
}

void TMLRK3DProForm::RefreshPlans() {
  machiningPage_->Panel()->Rebuild(plans_);
  TToolpathColours colours;
  colours.Linear = SceneColourOf(options_.LinearColor);
  colours.Recalc = SceneColourOf(options_.ReCalcColor);
  colours.Arc = SceneColourOf(options_.ArcColor);
  colours.Rapid = SceneColourOf(options_.RapidColor);
  scene_->SetToolpaths(BuildToolpathLines(plans_, colours, options_.ArcStepSize));
  if (ActivePage() == TWizardPage::MachiningTab && !computation_->Calculating()) {
    if (QPushButton* edit = PlanButton("EditPlanButt")) edit->setEnabled(plans_.Count() > 0);
    EnableNext(plans_.Count() > 0);
  }
}

void TMLRK3DProForm::ShowMessage(const QString& text) { hooks_.MessageBox(text); }

void TMLRK3DProForm::StartCalculating() {
  TCalculatingPanel* panel = machiningPage_->Calculating();
  panel->show();
  SetPlanControlsEnabled(false);
  panel->CancelButton()->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
}

void TMLRK3DProForm::StopCalculating() {
  machiningPage_->Calculating()->hide();
  SetPlanControlsEnabled(true);
}

void TMLRK3DProForm::ShowProgress(int percent) { machiningPage_->Calculating()->ShowProgress(percent); }

void TMLRK3DProForm::KernelFinished() {
  EnableNext(true);
  RefreshPlans();
}

void TMLRK3DProForm::AttachPlanButtons(TMachiningData& plan) {
  const int index = plans_.IndexOf(&plan);
  if (index < 1) return;
  if (!plan.Buttons) plan.Buttons = TPlanButtons{index, index, QString::number(index)};
  RefreshPlans();
}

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

TParamEditResult TMLRK3DProForm::EditLocalParams(const QString& caption, bool viewOnly, TMachiningType type) {
  TMachParamEdit dialog(tools_, commands_->LocalParams, options_.LastUnits, type, viewOnly, caption, this);
  if (commands_->EditingExistingPlan) dialog.ShowHeldStepOver();
  dialog.PlanNumber = commands_->EditingExistingPlan ? plans_.CurrentIndex() : plans_.Count() + 1;
  if (computation_->Billet) dialog.Billet = computation_->Billet();
  dialog.OnGetBilletBounds = [this](TPlanBox& box) { return BilletBounds(box); };
  dialog.OnGetModelBounds = [this](TPlanBox& box) { return ModelBounds(box); };
  dialog.ShowRefusal = [this](const QString& text) { ShowMessage(text); };
  const int result = hooks_.ParamDialogHook ? hooks_.ParamDialogHook(dialog) : dialog.exec();
  if (result == kCustomBoundsResult) return TParamEditResult::Custom;
  return result == QDialog::Accepted ? TParamEditResult::OK : TParamEditResult::Cancel;
}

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

void TMLRK3DProForm::SelectTool(int tool) {
  if (tools_.Count() > 0) tools_.SetCurrentIndex(tool);
}

void TMLRK3DProForm::ShowCustomBounds(const TPlanBox& box) {
  if (customBorder_->isHidden()) {
    customBorder_->SetBox(box);
    customBorder_->show();
  }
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

void TMLRK3DProForm::SetPlanControlsEnabled(bool enabled) {
  machiningPage_->SetControlsEnabled(enabled);
  prevButt_->setEnabled(enabled);
  // "Next >" comes back with the page's own rule, not with the plan controls.
  if (!enabled) nextButt_->setEnabled(false);
  if (enabled)
    if (QPushButton* edit = PlanButton("EditPlanButt")) edit->setEnabled(plans_.Count() > 0);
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

void TMLRK3DProForm::closeEvent(QCloseEvent* event) {
  if (!closing_ && !ConfirmDiscardJob()) {
    event->ignore();
    return;
  }
  if (!closing_) {
    closing_ = true;
    commands_->LocalParams.SaveDefaults(netUtil_.MainIni);
    // The next session starts from the user's own settings, not from the car's block and datum.
    if (carModeSettings_) carModeSettings_->GiveBack(options_);
    options_.SaveOptions();
    if (CanWriteToFile(tools_.CurrentFile())) {
      tools_.SaveTo(tools_.CurrentFile(), QStringLiteral("TOOLS"));
      toolLibrary_.SaveTo(toolLibrary_.CurrentFile(), QStringLiteral("LIBRARY"));
    }
  }
  // The help has no parent to close with: it goes with the window, which the program ends with.
  if (helpViewer_) helpViewer_->close();
  event->accept();
}

namespace {

struct TExplanation {
  TWizardPage Page;
  const char* CarPanel;
  TMainCaption CarText;
  const char* NormalPanel;  // none on the tooling page
  TMainCaption NormalText;
};

constexpr TExplanation kExplanations[] = {
    {TWizardPage::Orientate, "TorvexOrientPanel", TMainCaption::CarOrientText, "NormalOrientatePanel",
     TMainCaption::NormalOrientText},
    {TWizardPage::CutPlaneTab, "TorvexCutplanePanel", TMainCaption::CarCutPlaneText, "NormalCutplanePanel",
     TMainCaption::NormalCutPlaneText},
    {TWizardPage::DefineBillet, "TorvexBilletPanel", TMainCaption::CarBilletText, "NormalBilletPanel",
     TMainCaption::NormalBilletText},
    {TWizardPage::ModelBoundary, "TorvexBoundaryPanel", TMainCaption::CarBoundaryText, "NormalBoundaryPanel",
     TMainCaption::NormalBoundaryText},
    {TWizardPage::ToolTab, "TorvexToolingPanel", TMainCaption::CarToolingText, nullptr, TMainCaption::Count},
    {TWizardPage::MachiningTab, "TorvexMachiningPanel", TMainCaption::CarMachiningText, "NormalMachiningPanel",
     TMainCaption::NormalMachiningText},
    {TWizardPage::SimulationTab, "TorvexSimPanel", TMainCaption::CarSimulationText, "NormalSimPanel",
     TMainCaption::NormalSimulationText},
    {TWizardPage::CNCTab, "TorvexPostPanel", TMainCaption::CarPostText, "NormalPostPanel",
     TMainCaption::NormalPostText},
};

QWidget* ExplanationPanel(const char* name, TMainCaption text) {
  auto* panel = new QFrame;
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(panel);
  auto* label = new QLabel(MainCaption(text));
  label->setWordWrap(true);
  layout->addWidget(label, 1);
  return panel;
}

}  // namespace

void TMLRK3DProForm::AddExplanationPanels(TWizardPage page, QWidget* widget) {
  auto* layout = qobject_cast<QBoxLayout*>(widget->layout());
  if (!layout) return;
  for (const TExplanation& e : kExplanations) {
    if (e.Page != page) continue;
    QWidget* car = ExplanationPanel(e.CarPanel, e.CarText);
    auto* help = PageButton(MainCaption(TMainCaption::HelpButton), "btntorvexhelp", car);
    car->layout()->addWidget(help);
    connect(help, &QPushButton::clicked, this, [this] { CarHelpClick(); });
    layout->insertWidget(1, car);
    carPanels_.push_back(car);
    if (e.NormalPanel) {
      QWidget* normal = ExplanationPanel(e.NormalPanel, e.NormalText);
      layout->insertWidget(1, normal);
      normalPanels_.push_back(normal);
    }
  }
}

void TMLRK3DProForm::ShowExplanationPanels(bool car) {
  for (QWidget* panel : carPanels_) panel->setVisible(car);
  for (QWidget* panel : normalPanels_) panel->setVisible(!car);
}

void TMLRK3DProForm::CarHelpClick() {
  const QString path = CarHelpPath(netUtil_.Get_app_path());
  if (hooks_.OpenTutorialHook) hooks_.OpenTutorialHook(path);
  else OpenTutorial(path);
}

void TMLRK3DProForm::DefaultImageBilletClick() {
  defaultBilletWin_->show();
  defaultBilletWin_->raise();
}
