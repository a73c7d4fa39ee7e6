#pragma once
// What the wizard's page controllers ask of the window that holds them: the kind of job, the page shown, the
// plans and tools, the model set-up's scene steps, the dialogs the user answers, and the loaders of the first
// page. The window implements it; a controller holds the host, never the window.

#include <QtContainerFwd>

#include <cstdint>

class QPushButton;
class QString;
class QWidget;
class TMachiningList;
class TPlanCommands;
class TSceneView;
class TSimulationPage;
class TToolEditor;
class TToolOffsets;
struct TNcModelValues;
struct TVector3f;
enum class TWizardPage : std::uint8_t;

class TWizardHost {
public:
  virtual ~TWizardHost() = default;

  // The job and the page shown.
  virtual bool BitmapMode() const = 0;
  virtual bool TorvexMode() const = 0;
  virtual TWizardPage ActivePage() const = 0;
  virtual void ShowMessage(const QString& text) = 0;
  // A push button of the pages by its object name; null when there is none.
  virtual QPushButton* PlanButton(const char* name) const = 0;
  // The parent of the dialogs and menus the pages open.
  virtual QWidget* DialogParent() = 0;
  virtual void CloseWindow() = 0;

  // The plans, the tool tables and the commands on them; a computation the user stops.
  virtual TMachiningList& Plans() = 0;
  virtual TToolOffsets& Tools() = 0;
  virtual TToolOffsets& ToolLibrary() = 0;
  virtual TPlanCommands& Commands() = 0;
  virtual void StopComputation() = 0;
  // The model the kernel is given must be written again before the next computation.
  virtual void MarkTempModelDirty() = 0;
  // Before a command discards the job: true to go on.
  virtual bool ConfirmDiscardJob() = 0;

  // The model set-up's steps the pages share, and the scene they keep in step with the placement.
  virtual void UpdateModelBounds() = 0;
  virtual void ShowModelsInScene() = 0;
  virtual void PlaceCuttingPlane() = 0;
  virtual void PlaceCutModel() = 0;
  virtual void ResetModelPlacement() = 0;
  virtual void RedrawBillet() = 0;
  virtual void SetBilletSize(double x, double y, double z, bool updateEdits) = 0;
  virtual void WriteSizeEdits(double x, double y, double z) = 0;
  // The oriented model's size (X, Y, Z).
  virtual TVector3f ModelSize() const = 0;
  // The model in its own colour while it fits the billet, red while it does not.
  virtual void ShowModelFits(bool fits) = 0;
  virtual TSceneView* SceneViewer() const = 0;
  virtual TSimulationPage* SimulationPage() const = 0;

  // NC output: the model's numbers it reads, the control a first program is for (-1 when the user cancels),
  // the file a program is saved to (empty when cancelled), and the hand-over to the simulator when direct
  // output is on.
  virtual void FillNcModelValues(TNcModelValues& values) const = 0;
  virtual int ChoosePost(const QStringList& posts, int shown) = 0;
  virtual QString ChooseProgramFile(const QString& start, const QString& filter, const QString& extension) = 0;
  virtual bool DirectOutput() const = 0;
  virtual void SendToSimulator(const QString& file) = 0;
  // The tool editor, shown modally: the dialog's result.
  virtual int ExecToolEditor(TToolEditor& editor) = 0;

  // The first page's loaders.
  virtual void Open3DButtClick() = 0;
  virtual void ReOpenClick() = 0;
  virtual void OpenTorvexButtClick() = 0;
  virtual void OpenBMPButtClick() = 0;
  virtual void OpenProjectClick() = 0;
  virtual void InvertModelButtClick() = 0;
};
