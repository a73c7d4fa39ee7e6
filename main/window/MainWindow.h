#pragma once
// The main window "Millrook PRO": a wizard (a stack of pages whose tabs never show) beside the 3D view, with
// "< Prev" and "Next >" below. It owns the plan list, the tool tables and the working plan parameters, walks
// the user through the pages of the job's kind, and carries out the plan commands and computations.

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

#include "base/MillrookOptions.h"
#include "compute/PlanCommands.h"
#include "compute/PlanComputation.h"
#include "controls/CalculatingPanel.h"
#include "controls/LengthSpinBox.h"
#include "forms/SimulationPage.h"
#include "geometry/CutModel.h"
#include "geometry/ImageRelief.h"
#include "model/CarMode.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "nc/NcOutput.h"
#include "nc/Simulator.h"
#include "view/SceneView.h"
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
class TToolPageController;
class TCarCentrePageController;
class TLoadPageController;
class TImageResizer;
class TImageBilletForm;
class TMainPicker;

// How a file named on the command line is opened.
enum class TOpenKind { Model, Project, Picture };
TOpenKind OpenKindOf(const QString& fileName);

// The answers to "save the changed job first?".
enum class TSaveChangesAnswer { Save, Discard, Cancel };

// "Inch" or "mm".
QString UnitName(TUnits units);

// "Ver: " and the four version parts joined by "."; "a " after a special build, " Beta" for a pre-release.
QString AboutVersionText(int major, int minor, int release, int build, bool specialBuild, bool preRelease);

class TMLRK3DProForm : public QMainWindow, public TComputationHost, public TPlanCommandHost {
  Q_OBJECT
public:
  // `entry` may be null: the window then works, but every computation reports that there is no kernel.
  TMLRK3DProForm(TNetUtil& netUtil, TOptions& options, KernelEntryFunction entry, QWidget* parent = nullptr);
  ~TMLRK3DProForm() override;

  // The wizard.
  int PageIndex() const { return pageIndex_; }
  TWizardPage ActivePage() const;
  TJobKind JobKind() const { return JobKindOf(BitmapMode, TorvexMode); }
  void GotoWizardStep(int step);
  void NextButtClick();
  void PrevButtClick();
  void SortOutTabs();
  int HelpContext() const { return helpContext_; }

  bool BitmapMode = false;
  bool TorvexMode = false;
  bool ModelLoaded = false;
  bool Simulated = false;
  bool ToolPathsDirty = false;
  bool GLShowing() const { return glShowing_; }
  // The first frame was drawn, or the platform draws none: opens the command-line file once.
  void FirstFrameShown();

  // What the window asks and tells the user; tests replace these.
  std::function<void(const QString&)> MessageBox;
  std::function<bool(const QString&)> AskYesNo;
  std::function<TSaveChangesAnswer(const QString&)> AskSaveChanges;
  std::function<std::optional<TMachiningType>()> ChoosePlanHook;
  std::function<int(TMachParamEdit&)> ParamDialogHook;
  // Opens a file named on the command line; set by the loaders of models, pictures and projects.
  std::function<void(TOpenKind, const QString&)> OpenCommandLineFile;
  // Writes the cut model as binary STL in the billet frame; false (after telling the user) when there is none.
  std::function<bool(const QString&)> WriteCutModel;

  TMachiningList MachiningList;
  TToolOffsets ToolOffsets;
  TToolOffsets ToolLibrary;
  TPlanCommands& Commands() { return *commands_; }
  TPlanComputation& Computation() { return *computation_; }
  TSceneView* SceneViewer() const { return scene_; }
  TPlanListButts* PlanPanel() const { return planPanel_; }
  TCustomBorder* CustomBorderWindow() const { return customBorder_; }
  TCalculatingPanel* CalculatingPanel() const { return calculatingPanel_; }
  QPushButton* NextButt() const { return nextButt_; }
  QPushButton* PrevButt() const { return prevButt_; }
  QPushButton* PlanButton(const char* name) const;
  QStackedWidget* PageControl() const { return pageControl_; }
  TSimulationPage* SimulationPage() const { return simulationPage_; }
  TNextFlash* NextFlash() const { return nextFlash_; }
  // Remembers where the user left the window: restored once it is built, stored when it is destroyed.
  TFormPosSize* Positions() const { return positions_; }
  // Rebuilds the plan rows and the toolpath lines.
  void RefreshPlans();

  // TComputationHost
  void ShowMessage(const QString& text) override;
  void StartCalculating() override;
  void StopCalculating() override;
  void ShowProgress(int percent) override;
  void KernelFinished() override;
  bool WriteTempModel(const QString& fileName) override;
  void AttachPlanButtons(TMachiningData& plan) override;
  bool Confirm(const QString& question) override { return AskYesNo(question); }

  // TPlanCommandHost
  std::optional<TMachiningType> ChoosePlanType() override;
  TParamEditResult EditLocalParams(const QString& caption, bool viewOnly, TMachiningType type) override;
  void PlansChanged() override { RefreshPlans(); }
  bool BilletBounds(TPlanBox& box) override;
  bool ModelBounds(TPlanBox& box) override;
  TPlanBox BaseRasterBox() override;
  bool ImageReliefMode() const override { return BitmapMode; }
  int CurrentTool() const override { return ToolOffsets.CurrentIndex(); }
  void SelectTool(int tool) override;
  void ShowCustomBounds(const TPlanBox& box) override;
  void HideCustomBounds() override;
  void SetPlanControlsEnabled(bool enabled) override;

  // Car mode: the chamber centre edit of the centre page, the arrow's colour, and the plan list loaded when the
  // machining page is first shown with no plans.
  TLengthSpinBox* CarCentreEdit() const;
  TCarArrowColour CentreArrowColour() const;
  void LoadCarPlanList();
  static constexpr int kEnterMachiningDelayMs = 300;
  QListWidget* ToolList() const;
  // The CNC Output page: the post-processor choice, the datum, and the two writers.
  QComboBox* PostCombo() const { return postCombo_; }
  TLengthSpinBox* DatumEdit(int axis) const { return datumEdits_[axis]; }
  // The values NC output reads from the billet, the model and the datum.
  TNcModelValues NcModelValues() const;
  // Writes the posted program (and its left-hand twin in car mode) or the native program; the file name comes
  // from a save dialog unless given.
  bool SavePostedProgram(QString fileName = {});
  bool SaveNativeProgram(QString fileName = {});
  // The post the options name (outside car mode, the one the user chose last) in the post-processor choice.
  void SelectOptionsPost();
  // The model's numbers NC output reads, as the model set-up provides them.
  std::function<void(TNcModelValues&)> FillNcModelValues;
  // "&Direct output to Cuttora": a written program is handed to the simulator while it is checked and enabled
  // (enabled when the simulator's executable exists).
  QAction* DirectToDoxiItem() const { return directToDoxi_; }
  TSimulator Simulator() const;
  // The tool editor, shown modally; tests replace it.
  std::function<int(TToolEditor&)> ToolEditorHook;

  // The oriented model's size (X, Y, Z), as the model set-up measures it.
  std::function<TVector3f()> ModelSize;
  // The bounds rules, the cut model's size and position and the billet, as the model set-up provides them.
  std::function<bool(TPlanBox&)> GetBilletBoundsBox;
  std::function<bool(TPlanBox&)> GetModelBoundsBox;
  std::function<double()> CutModelSizeZ;
  std::function<double()> ModelPosZ;

  // The model set-up (MainWindowModelPage.cpp): loading a model, its orientation, the cut plane, the billet, the
  // cut model's size, turn and position, and the machining border. Lengths in millimetres.
  // Loads a model file; false (after telling the user) when it is missing or unreadable.
  bool OpenModelFile(const QString& path);
  void Open3DButtClick();
  void ReOpenClick();
  void OpenTorvexButtClick();
  // Car mode on or off: entering keeps the settings the car job fixes, leaving gives them back to the options
  // and the controls.
  void SetTorvexMode(bool car);
  void InvertModelButtClick();
  void ExportStlClick();
  // Clears everything a previous model left: plans, rotations, scale, borders, sizes and positions.
  void ResetModelState();
  // Pictures (MainWindowPicture.cpp): the picture, adjusted in the image dialog, stands as a plane until the
  // relief page is left; false (after telling the user) when it is missing, unreadable or the dialog cancelled.
  void OpenBMPButtClick();
  bool OpenImageFile(const QString& path);
  // The image dialog, shown modally; tests replace it.
  std::function<int(TImageResizer&)> ImageDialogHook;
  TSpinSliderEdit* ReliefDepthEdit() const { return bmpDepthEdit_; }
  const TModelPlacement& Placement() const { return placement_; }
  const TFreeForm& LoadedForm() const { return loadedModel_; }
  const TFreeForm& DisplayForm() const { return displayModel_; }
  // The billet (and the options' billet) and its walls; with `updateEdits` the three billet edits follow.
  void SetBilletSize(double x, double y, double z, bool updateEdits);
  TSpinSliderEdit* RotationEdit(int axis) const { return rotationEdits_[axis]; }
  TSpinSliderEdit* CutPlaneEdit() const { return cutPlaneEdit_; }
  TSpinSliderEdit* BilletEdit(int axis) const { return billetEdits_[axis]; }
  TSpinSliderEdit* ScaleEdit() const { return scaleEdit_; }
  TSpinSliderEdit* SizeEdit(int axis) const { return sizeEdits_[axis]; }
  TSpinSliderEdit* SizeRotateEdit() const { return sizeRotateEdit_; }
  TSpinSliderEdit* BorderEdit(int axis) const { return borderEdits_[axis]; }
  TBigSlider* ZPosSlider() const { return zSlider_; }
  TBigSliderXY* XYPosSlider() const { return xySlider_; }
  QLabel* BilletSmallerPanel() const { return billetSmallerPanel_; }
  // The car position page's three "Offset from" labels: left, bottom, top.
  QLabel* CarOffsetLabel(int i) const { return carOffsetLabels_[i]; }
  // Units: the menu's choice goes to every length edit, the sliders, the tool editor and the labels.
  void InchRadioClick(TUnits units);
  void ApplyUnits();
  QAction* UnitsMenuItem(TUnits units) const { return units == TUnits::Inch ? imperialMenu_ : metricMenu_; }
  // The status labels of the model's and the billet's sizes: X, Y, Z of the model, then of the billet.
  void UpdateSizeLabels();
  QLabel* SizeLabel(int i) const { return sizeLabels_[i]; }
  // Alt+S: the displayed model as the view shows it, saved as STL under a name the user chooses.
  void SaveDisplayedModelClick();
  // "&Viewer Colours": the colour picker shown modally; whatever the answer, its colours go into the options
  // and the view. RefreshColors does the same while the user edits, without the dialog.
  void ViewcolorsettingsClick();
  void RefreshColors();
  TMainPicker* MainPicker() const { return mainPicker_; }
  std::function<int(TMainPicker&)> ViewerColoursHook;
  // "Default Image Billet...": the billet a new picture starts with.
  void DefaultImageBilletClick();
  TImageBilletForm* DefaultBilletWin() const { return defaultBilletWin_; }
  // Projects, the batch output from the window, restarting the wizard and the tutorials (MainWindowProject.cpp).
  void OpenProjectClick();
  // Reads the project's options and plans, opens its model and carries the options into the controls; false
  // (after telling the user) when the project cannot be read.
  bool OpenProjectFile(const QString& path);
  // False when the dialog was cancelled or the project could not be written.
  bool SaveProjectClick();
  // The job holds plans and differs from the project last saved or opened.
  bool JobChanged();
  // Before a command discards the job: true to go on (nothing to lose, saved first, or the user lets it go).
  bool ConfirmDiscardJob();
  // Saves the project under `path`; false after telling the user why not.
  bool SaveProjectFile(const QString& path);
  void ApplyOptionsToControls();
  void AutoRunClick();
  void RestartClick();
  // Rebuilds the Help menu's "Tutorials" submenu from the tutorial files below the program's folder.
  void BuildTutorialMenu();
  QMenu* HelpMenu() const { return helpMenu_; }
  // Help (MainWindowHelp.cpp): the user guide shipped beside the program, in the help window at the section of
  // a help context (1000 the whole guide); false (after telling the user) when the guide is missing.
  static constexpr int kHelpContents = 1000;
  bool ShowHelp(int helpContext);
  QString UserGuideFile() const;
  THelpViewer* HelpViewer() const { return helpViewer_; }
  QAction* ContentsItem() const { return contentsAction_; }
  // The plan chooser, shown modally; tests replace it.
  std::function<int(TPlanChooser&)> ChooserDialogHook;
  // Opens a tutorial file; tests replace it.
  std::function<void(const QString&)> OpenTutorialHook;
  // The file dialogs of the load buttons; tests replace them. Arguments: caption, folder, filter.
  std::function<QString(const QString&, const QString&, const QString&)> OpenFileDialog;
  std::function<QString(const QString&, const QString&, const QString&)> SaveFileDialog;
  // "Archive &Properties..." (MainWindowArchive.cpp): the properties sheet of an entity archive the user chooses.
  void ArchivePropertiesClick();
  // Shows the sheet of the archive at `path`; false (after telling the user why) when it cannot be read.
  bool ShowArchiveProperties(const QString& path);
  QAction* ArchivePropertiesItem() const { return archivePropertiesAction_; }
  // The sheet, shown modally; tests replace it.
  std::function<int(TArchivePropertiesDialog&)> ArchiveDialogHook;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void BuildMenus();
  QWidget* BuildPage(TWizardPage page);
  QWidget* BuildMachiningPage();
  void UpdateCarSizeLabels();
  // Each page's explanation: the car's panels replace the normal ones for a car job.
  void AddExplanationPanels(TWizardPage page, QWidget* widget);
  void ShowExplanationPanels(bool car);
  void CarHelpClick();
  void ApplyNextRule(TNextRule rule);
  void ApplyViewerColours();
  void TakeViewerColours();
  // The model's colour as the colour picker's material has it.
  TSceneColour ModelSceneColour() const;
  void EnableNext(bool enabled);
  void ShowWaitPanel();
  void EndWait();
  QWidget* BuildCncPage();
  QWidget* BuildSimulationPage();
  // The hand-over of a written program, or none when direct output is off.
  std::function<void(const QString&)> SimulatorHandOver();
  void LoadPlansClick();
  void SavePlansClick();
  void AboutClick();

  // The model set-up's pages and steps (MainWindowModelPage.cpp).
  QWidget* BuildOrientatePage(QWidget* widget, QVBoxLayout* layout);
  QWidget* BuildCutPlanePage(QWidget* widget, QVBoxLayout* layout);
  QWidget* BuildBilletPage(QWidget* widget, QVBoxLayout* layout);
  QWidget* BuildModelSizePage(QWidget* widget, QVBoxLayout* layout);
  QWidget* BuildPositionPage(QWidget* widget, QVBoxLayout* layout);
  QWidget* BuildBoundaryPage(QWidget* widget, QVBoxLayout* layout);
  QWidget* BuildSetupBmpPage(QWidget* widget, QVBoxLayout* layout);
  void BuildRelief();
  void ModelPageShown(TWizardPage page);
  // False when the page refuses to be left (the user has been told why).
  bool LeavingModelPage(TWizardPage page);
  void RotationEditChange(int axis);
  void ResetRotationsClick();
  void UpdateModelBounds();
  void SizeCuttingPlane();
  void PlaceCuttingPlane();
  void SetCutPlane(double height, TCutPlaneType type);
  void ApplyProjectCutPlane();
  void CutPlaneHeightChange();
  bool BuildTheCutModel();
  void BilletEditChange();
  void AutoSizeBilletClick();
  void ScaleChange();
  void SizeEditChange(int axis);
  void SizeRotateChange();
  void SizeEditDblClick(int axis);
  void FitModelToBillet();
  void PlaceCutModel();
  void ResetModelPlacement();
  void RedrawBillet() { SetBilletSize(placement_.BilletSizeX, placement_.BilletSizeY, placement_.BilletSizeZ, false); }
  void CheckModelInBillet();
  void SetupPositionSliders();
  void SortBoundary();
  void BorderSizeChange(int axis);
  // The datum is given in the billet frame; its symbol stands there in the scene.
  void UpdateDatum();
  void DatumPosChange(int axis, double value);
  void WriteSizeEdits(double x, double y, double z);
  void MarkToolPathsDirty();
  void ShowModelsInScene();
  bool HasMachiningModel() const { return displayModel_.HasVertices(); }
  QString ChooseFile(const QString& caption, const QString& folder, const QString& filter);
  // The STL name the user chooses for the displayed model; empty (after telling the user why) when the dialog
  // was cancelled, the name is not an STL name or there is no model to save.
  QString ChooseModelStlFile();

  TNetUtil& netUtil_;
  TOptions& options_;
  KernelEntryFunction entry_;
  std::unique_ptr<TPlanComputation> computation_;
  std::unique_ptr<TPlanCommands> commands_;

  QStackedWidget* pageControl_ = nullptr;
  QLabel* mainPanelWait_ = nullptr;  // "Please Wait . . ." while a page is being laid out
  QLabel* waitModelPos_ = nullptr;   // "Calculating . . .Please Wait" until the next frame
  TSceneView* scene_ = nullptr;
  QPushButton* prevButt_ = nullptr;
  QPushButton* nextButt_ = nullptr;
  TNextFlash* nextFlash_ = nullptr;
  TSimulationPage* simulationPage_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* projName_ = nullptr;
  TPlanListButts* planPanel_ = nullptr;
  QScrollArea* planScroll_ = nullptr;
  TCalculatingPanel* calculatingPanel_ = nullptr;
  TCustomBorder* customBorder_ = nullptr;
  TFormPosSize* positions_ = nullptr;
  QMenu* planPopup_ = nullptr;
  std::vector<QPushButton*> planControls_;
  std::unique_ptr<TToolPageController> toolPage_;
  std::unique_ptr<TPostProc> post_;
  QComboBox* postCombo_ = nullptr;
  TLengthSpinBox* datumEdits_[3] = {};
  std::unique_ptr<TCarCentrePageController> carCentrePage_;
  std::unique_ptr<TLoadPageController> loadPage_;
  QLabel* carOffsetLabels_[3] = {};
  std::vector<QWidget*> carPanels_, normalPanels_;
  QLabel* sizeLabels_[6] = {};
  QAction* metricMenu_ = nullptr;
  QAction* imperialMenu_ = nullptr;
  TImageBilletForm* defaultBilletWin_ = nullptr;
  TMainPicker* mainPicker_ = nullptr;
  TVector3f torvexCarSize_;  // the model's size as the centre page took it
  QLabel* carSizeLabels_[3] = {};
  QLabel* carSizeWarnings_[3] = {};
  QTimer* enterMachiningTimer_ = nullptr;
  bool modelChanging_ = false;
  // The model set-up's state and its guards against change events feeding back.
  TFreeForm loadedModel_, displayModel_;
  TModelPlacement placement_;
  THeightGrid modelGrid_;
  bool currentModelCropped_ = false;
  bool billetChanging_ = false, allowSizeUpdate_ = true, modelEditChanging_ = false, updateCPType_ = true;
  // A project just opened keeps its cut plane when the Cut Plane page is shown, instead of the centre that a
  // new model starts with, so that the window computes the job the batch run computes from the same file.
  bool projectCutPlane_ = false;
  // Likewise a picture project keeps its billet and relief depth when their pages are shown.
  bool projectPicture_ = false;
  std::optional<TCarModeSettings> carModeSettings_;  // the user's settings while a car job runs
  // The project file of the job shown: empty for a job not yet saved.
  QString jobProject_;
  bool openingProject_ = false;
  // A project just opened puts its model back where it was placed when the position page is shown.
  bool projectPlace_ = false;
  // The job as last saved or opened, as its project file would hold it.
  QByteArray savedJob_;
  void MarkJobSaved();
  TSpinSliderEdit* rotationEdits_[3] = {};
  TSpinSliderEdit* cutPlaneEdit_ = nullptr;
  TSpinSliderEdit* billetEdits_[3] = {};
  TSpinSliderEdit* scaleEdit_ = nullptr;
  TSpinSliderEdit* sizeEdits_[3] = {};
  TSpinSliderEdit* sizeRotateEdit_ = nullptr;
  TSpinSliderEdit* borderEdits_[2] = {};
  QPushButton* billetBoundsButt_ = nullptr;
  QPushButton* modelBoundsButt_ = nullptr;
  TBigSlider* zSlider_ = nullptr;
  TBigSliderXY* xySlider_ = nullptr;
  QLabel* billetSmallerPanel_ = nullptr;
  QTimer* billetChangeTimer_ = nullptr;
  TSpinSliderEdit* bmpDepthEdit_ = nullptr;
  TGreyPicture picture_;
  bool bitmapJustLoaded_ = false;
  QAction* saveStlAction_ = nullptr;
  QAction* openProjectAction_ = nullptr;
  QAction* archivePropertiesAction_ = nullptr;
  QAction* directToDoxi_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction* aboutAction_ = nullptr;
  QAction* contentsAction_ = nullptr;
  THelpViewer* helpViewer_ = nullptr;
  bool tutorialsBuilt_ = false;
  int pageIndex_ = 0;
  int helpContext_ = 1000;
  bool glShowing_ = false;
  bool closing_ = false;
};
