#pragma once
// The main window "Millrook PRO": a wizard (a stack of pages whose tabs never show) beside the 3D view, with
// "< Prev" and "Next >" below. It owns the plan list, the tool tables and the working plan parameters, walks
// the user through the pages of the job's kind, and carries out the plan commands and computations.

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/MillrookOptions.h"
#include "compute/PlanCommands.h"
#include "compute/PlanComputation.h"
#include "controls/CalculatingPanel.h"
#include "controls/LengthSpinBox.h"
#include "forms/SimulationPage.h"
#include "model/CarMode.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "nc/NcOutput.h"
#include "nc/Simulator.h"
#include "view/SceneView.h"
#include "window/CarJobState.h"
#include "window/JobProject.h"
#include "window/MainMenus.h"
#include "window/ModelSetupState.h"
#include "window/ProjectOpener.h"
#include "window/NcHandOver.h"
#include "window/WindowDialogs.h"
#include "window/WindowHooks.h"
#include "window/Wizard.h"
#include "window/WizardBillet.h"
#include "window/WizardCutPlane.h"
#include "window/WizardJob.h"
#include "window/WizardLoaders.h"
#include "window/WizardMessages.h"
#include "window/WizardNcOutput.h"
#include "window/WizardPlans.h"
#include "window/WizardScene.h"
#include "window/WizardLayout.h"
#include "window/WizardPages.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QTimer;
class QVBoxLayout;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TArchivePropertiesDialog;
class THelpViewer;
class TPlanChooser;
class TCustomBorder;
class TFormPosSize;
class TMachParamEdit;
class TPlanListButts;
class TSpinSliderEdit;
class TBigSlider;
class TBigSliderXY;
class TToolEditor;
class TImageResizer;
class TImageBilletForm;
class TMainPicker;

TOpenKind OpenKindOf(const QString& fileName);

// "Ver: " and the four version parts joined by "."; "a " after a special build, " Beta" for a pre-release.
QString AboutVersionText(int major, int minor, int release, int build, bool specialBuild, bool preRelease);

class TMLRK3DProForm : public QMainWindow,
                       public TComputationHost,
                       public TPlanCommandHost,
                       public TWizardJob,
                       public TWizardPlans,
                       public TWizardScene,
                       public TWizardBillet,
                       public TWizardCutPlane,
                       public TWizardLoaders,
                       public TProjectOpenerHost {
  Q_OBJECT
public:
  // `entry` may be null: the window then works, but every computation reports that there is no kernel.
  TMLRK3DProForm(TNetUtil& netUtil, TOptions& options, KernelEntryFunction entry, QWidget* parent = nullptr);
  ~TMLRK3DProForm() override;

  // The wizard.
  int PageIndex() const { return wizard_->Step(); }
  TWizardPage ActivePage() const override { return wizard_->ActivePage(); }
  TJobKind JobKind() const { return JobKindOf(bitmapMode_, car_.Car); }
  void GotoWizardStep(int step) { wizard_->GotoStep(step); }
  void SortOutTabs() { wizard_->LayOut(); }
  int HelpContext() const { return wizard_->HelpContext(); }

  // A picture job, a car job; a model or picture is loaded; the job was simulated since the tools were chosen.
  bool BitmapMode() const override { return bitmapMode_; }
  bool TorvexMode() const override { return car_.Car; }
  bool ModelLoaded() const override { return modelLoaded_; }
  bool Simulated() const { return wizard_->Simulated(); }
  // The job's kind and its model as the wizard takes them, without loading anything (SetTorvexMode enters car
  // mode with the settings the car job fixes).
  void SetBitmapMode(bool picture) { bitmapMode_ = picture; }
  void SetModelLoaded(bool loaded) { modelLoaded_ = loaded; }
  bool GLShowing() const { return glShowing_; }
  // The first frame was drawn, or the platform draws none: opens the command-line file once.
  void FirstFrameShown();
  // What the window asks and tells the user, and the dialogs it shows; tests replace them.
  TWindowHooks& Hooks() { return hooks_; }

  TMachiningList& Plans() override { return plans_; }
  TToolOffsets& Tools() override { return tools_; }
  TPlanCommands& Commands() override { return *commands_; }
  TPlanComputation& Computation() { return *computation_; }
  TSceneView* SceneViewer() const { return scene_; }
  TPlanListButts* PlanPanel() const;
  TCustomBorder* CustomBorderWindow() const { return customBorder_; }
  TCalculatingPanel* CalculatingPanel() const;
  QPushButton* NextButt() const { return wizard_->NextButton(); }
  QPushButton* PrevButt() const { return wizard_->PrevButton(); }
  // A push button of the pages by its object name; null when there is none.
  QPushButton* PlanButton(const char* name) const;
  QStackedWidget* PageControl() const { return wizard_->Stack(); }
  TSimulationPage* SimulationPage() const;
  TNextFlash* NextFlash() const { return wizard_->Flash(); }
  // Remembers where the user left the window: restored once it is built, stored when it is destroyed.
  TFormPosSize* Positions() const { return positions_; }
  std::optional<TMachiningType> ChoosePlanType() override;

  // Car mode: the chamber centre edit of the centre page and the arrow's colour.
  TLengthSpinBox* CarCentreEdit() const;
  TCarArrowColour CentreArrowColour() const;
  QListWidget* ToolList() const;
  TLengthSpinBox* PlungeRateEdit() const;
  // The CNC Output page: the post-processor choice, the datum, and the two writers.
  QComboBox* PostCombo() const;
  TLengthSpinBox* DatumEdit(int axis) const;
  // The values NC output reads from the billet, the model and the datum.
  TNcModelValues NcModelValues() const;
  // Writes the posted program (and its left-hand twin in car mode) or the native program; the file name comes
  // from a save dialog unless given.
  bool SavePostedProgram(QString fileName = {});
  bool SaveNativeProgram(QString fileName = {});
  // "&Direct output to Cuttora": a written program is handed to the simulator while it is checked and enabled
  // (enabled when the simulator's executable exists).
  QAction* DirectToDoxiItem() const { return menus_->DirectToSimulatorItem(); }

  // The model set-up (MainWindowModel.cpp): loading a model and the state its pages share; the orientation,
  // the cut plane, the billet, the cut model's size, turn and position, and the machining border are each a
  // page controller's (OrientatePage.h ... BoundaryPage.h). Lengths in millimetres.
  // Loads a model file; false (after telling the user) when it is missing or unreadable.
  bool OpenModelFile(const QString& path) override;
  // Car mode on or off: entering keeps the settings the car job fixes, leaving gives them back to the options
  // and the controls.
  void SetTorvexMode(bool car);
  void ExportStlClick();
  // Pictures (MainWindowPicture.cpp): the picture, adjusted in the image dialog, stands as a plane until the
  // relief page is left; false (after telling the user) when it is missing, unreadable or the dialog cancelled.
  bool OpenImageFile(const QString& path) override;
  TSpinSliderEdit* ReliefDepthEdit() const;
  const TModelPlacement& Placement() const { return model_.Placement; }
  const TFreeForm& DisplayForm() const { return model_.DisplayModel; }
  TSpinSliderEdit* RotationEdit(int axis) const;
  TSpinSliderEdit* CutPlaneEdit() const;
  TSpinSliderEdit* BilletEdit(int axis) const;
  TSpinSliderEdit* ScaleEdit() const;
  TSpinSliderEdit* SizeEdit(int axis) const;
  TSpinSliderEdit* SizeRotateEdit() const;
  TSpinSliderEdit* BorderEdit(int axis) const;
  TBigSlider* ZPosSlider() const;
  TBigSliderXY* XYPosSlider() const;
  QLabel* BilletSmallerPanel() const;
  // The car position page's three "Offset from" labels: left, bottom, top.
  QLabel* CarOffsetLabel(int i) const;
  // Units: the menu's choice goes to every length edit, the sliders, the tool editor and the labels.
  void InchRadioClick(TUnits units);
  QAction* UnitsMenuItem(TUnits units) const { return menus_->UnitsItem(units); }
  // The status labels of the model's and the billet's sizes: X, Y, Z of the model, then of the billet.
  QLabel* SizeLabel(int i) const { return sizeLabels_[i]; }
  // "Default Image Billet...": the window of the billet a new picture starts with.
  TImageBilletForm* DefaultBilletWin() const { return defaultBilletWin_; }
  // Projects, the batch output from the window, restarting the wizard and the tutorials (MainWindowProject.cpp).
  // Reads the project's options and plans, opens its model and carries the options into the controls; false
  // (after telling the user) when the project cannot be read.
  bool OpenProjectFile(const QString& path);
  // False when the dialog was cancelled or the project could not be written.
  bool SaveProjectClick() { return project_->SaveClick(); }
  // Saves the project under `path`; false after telling the user why not.
  bool SaveProjectFile(const QString& path) { return project_->Save(path); }
  void AutoRunClick();
  void RestartClick();
  QMenu* HelpMenu() const { return menus_->HelpMenu(); }
  // Help (MainWindowHelp.cpp): the user guide shipped beside the program, in the help window at the section of
  // a help context (1000 the whole guide); false (after telling the user) when the guide is missing.
  static constexpr int kHelpContents = 1000;
  bool ShowHelp(int helpContext);
  QString UserGuideFile() const;
  THelpViewer* HelpViewer() const { return helpViewer_.get(); }
  QAction* ContentsItem() const { return menus_->ContentsItem(); }
  // "Archive &Properties..." (MainWindowArchive.cpp): the properties sheet of an entity archive the user chooses.
  QAction* ArchivePropertiesItem() const { return menus_->ArchivePropertiesItem(); }

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // TComputationHost (ShowMessage and Confirm are the plan commands' too)
  void ShowMessage(const QString& text) override;
  void StartCalculating() override;
  void StopCalculating() override;
  void ShowProgress(int percent) override;
  void KernelFinished() override;
  bool WriteTempModel(const QString& fileName) override;
  void AttachPlanButtons(TMachiningData& plan) override;
  bool Confirm(const QString& question) override { return hooks_.AskYesNo(question); }

  // TPlanCommandHost
  TParamEdit EditParams(const TParamEditRequest& request) override;
  void PlansChanged() override { RefreshPlans(); }
  bool BilletBounds(TPlanBox& box) override;
  bool ModelBounds(TPlanBox& box) override;
  TPlanBox BaseRasterBox() override;
  bool ImageReliefMode() const override { return bitmapMode_; }
  int CurrentTool() const override { return tools_.CurrentIndex(); }
  void SelectTool(int tool) override;
  void ShowCustomBounds(const TPlanBox& box) override;
  void HideCustomBounds() override;
  void SetPlanControlsEnabled(bool enabled) override;

  // What the wizard's pages ask of the window besides the above (WizardJob.h ... WizardLoaders.h); the messages
  // and NC output are served by parts of their own.
  void CloseWindow() override { close(); }
  TToolOffsets& ToolLibrary() override { return toolLibrary_; }
  void StopComputation() override;
  void MarkTempModelDirty() override;
  TVector3f ModelSize() const override;
  void ShowModelFits(bool fits) override;
  // The billet (and the options' billet) and its walls; with `updateEdits` the three billet edits follow.
  void SetBilletSize(double x, double y, double z, bool updateEdits) override;
  // The model set-up's steps the pages share: the model's bounds and the scene kept in step with the placement.
  void UpdateModelBounds() override;
  void ShowModelsInScene() override;
  void PlaceCuttingPlane() override;
  // The view's verbs, for the pages.
  void ResetView() override { scene_->ResetView(); }
  void KeepSceneInView() override { scene_->KeepSceneInView(); }
  void ShowObject(TSceneObject object, bool shown) override { scene_->SetObjectVisible(object, shown); }
  void SetBilletWallsOpaque(bool opaque) override { scene_->SetBilletWallsOpaque(opaque); }
  void PlaceDatum(const TVector3f& scenePoint) override { scene_->SetDatum(scenePoint); }
  void InvalidateSimulation() override;
  void PlaceCutModel() override;
  void ResetModelPlacement() override;
  void RedrawBillet() override;
  // The size edits of the Model Size page show the cut model's size.
  void WriteSizeEdits(double x, double y, double z) override;
  void Open3DButtClick() override;
  void ReOpenClick() override;
  void OpenTorvexButtClick() override;
  void OpenBMPButtClick() override;
  void OpenProjectClick() override;
  void InvertModelButtClick() override;

  // What opening a project asks of the window besides the above (ProjectOpener.h).
  void ShowMenuOptions() override;

  // The commands of the menus.
  // Alt+S: the displayed model as the view shows it, saved as STL under a name the user chooses.
  void SaveDisplayedModelClick();
  // "&Viewer Colours": the colour picker shown modally; whatever the answer, its colours go into the options
  // and the view. RefreshColors does the same while the user edits, without the dialog.
  void ViewcolorsettingsClick();
  void RefreshColors();
  // "Default Image Billet...": the billet a new picture starts with.
  void DefaultImageBilletClick();
  void ArchivePropertiesClick();
  // Shows the sheet of the archive at `path`; false (after telling the user why) when it cannot be read.
  bool ShowArchiveProperties(const QString& path);

  // The steps the window's parts share.
  // Rebuilds the plan rows and the toolpath lines.
  void RefreshPlans() override;
  // The plan list loaded when a car job's machining page is first shown with no plans.
  void LoadCarPlanList();
  // The post the options name (outside car mode, the one the user chose last) in the post-processor choice.
  void SelectOptionsPost();
  TSimulator Simulator() const;
  // Clears everything a previous model left: plans, rotations, scale, borders, sizes and positions.
  void ResetModelState();
  void ShowScale(double percent) override;
  const TFreeForm& LoadedForm() const { return model_.LoadedModel; }
  // The model's colour as the colour picker's material has it.
  TSceneColour ModelSceneColour() const;
  void ApplyUnits() override;
  void UpdateSizeLabels() override;
  TMainPicker* MainPicker() const { return mainPicker_; }

  // The constructor's parts: the tool tables, the computation and the plan commands; the wizard beside the view
  // with its buttons and the status labels below; the custom bounds and the default picture billet windows; the
  // colour picker on the options' colours; the menus.
  void BuildComputation(KernelEntryFunction entry);
  void BuildWizardPanel();
  void BuildDialogs();
  void BuildColourPicker();
  void BuildMenus();
  void CarHelpClick();
  void ApplyViewerColours();
  void TakeViewerColours();
  void AboutClick();

  void MarkToolPathsDirty();
  bool HasMachiningModel() const { return model_.DisplayModel.HasVertices(); }
  // The STL name the user chooses for the displayed model; empty (after telling the user why) when the dialog
  // was cancelled, the name is not an STL name or there is no model to save.
  QString ChooseModelStlFile();

  TNetUtil& netUtil_;
  TOptions& options_;
  TWindowHooks hooks_;
  TMachiningList plans_;
  TToolOffsets tools_;
  TToolOffsets toolLibrary_;
  bool bitmapMode_ = false;
  bool modelLoaded_ = false;
  std::unique_ptr<TPlanComputation> computation_;
  std::unique_ptr<TPlanCommands> commands_;

  TSceneView* scene_ = nullptr;
  std::unique_ptr<TWizard> wizard_;
  QLabel* title_ = nullptr;
  TCustomBorder* customBorder_ = nullptr;
  TFormPosSize* positions_ = nullptr;
  std::unique_ptr<TPostProc> post_;
  QLabel* sizeLabels_[6] = {};
  TImageBilletForm* defaultBilletWin_ = nullptr;
  TMainPicker* mainPicker_ = nullptr;
  // The model set-up's state, shared with the pages' controllers.
  TModelSetupState model_;
  bool currentModelCropped_ = false;
  TCarJobState car_;
  std::unique_ptr<TJobProject> project_;
  std::unique_ptr<TProjectOpener> opener_;
  TMainMenus* menus_ = nullptr;
  // The pages' messages and dialogs, and what the CNC Output page asks of the window.
  std::unique_ptr<TWindowDialogs> dialogs_;
  std::unique_ptr<TNcHandOver> ncOutput_;
  // A window of its own, parented to none: a modal dialog of the main window (the plan chooser, whose buttons
  // open the help) then leaves it usable.
  std::unique_ptr<THelpViewer> helpViewer_;
  bool glShowing_ = false;
  bool closing_ = false;
};
