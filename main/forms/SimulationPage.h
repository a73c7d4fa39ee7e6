#pragma once
// The Simulation page of the wizard: play, stop, pause, turbo and the speed bar over a run of the material-removal
// simulation, moved on by a timer in slices on the user-interface thread; after each slice the view draws the
// cut billet (SimGrid) and the tool (ToolTip) where the run has got to.

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "simulation/Simulation.h"
#include "simulation/SimulationField.h"

class QSlider;
class QTimer;
class QToolButton;
class TMachiningList;
class TMaterialPicker;
struct TOptionValues;
class TSceneView;
class TToolOffsets;

inline constexpr char kSimulationCaptureCaption[] = "Simulation screen capture";

// The small shape beside "Next >" that flashes to draw the eye to it: four times lime, then the button face,
// 50 ms each, driven by a timer.
class TNextFlash : public QFrame {
  Q_OBJECT
public:
  explicit TNextFlash(QWidget* parent = nullptr);
  void Flash();
  bool Flashing() const;
  // How many lime phases have been shown since the window opened.
  int LimePhases() const { return limePhases_; }

private:
  void Phase();
  QTimer* timer_;
  int phase_ = 0, limePhases_ = 0;
};

class TSimulationPage : public QWidget {
  Q_OBJECT
public:
  static constexpr int kSpeedMinimum = 1, kSpeedMaximum = 10;
  // Timer period between slices while a run goes on, and while it is paused.
  static constexpr int kRunSliceMs = 0, kPausedSliceMs = 20;

  TSimulationPage(const TMachiningList& plans, const TToolOffsets& tools, const TOptionValues& options,
                  TSceneView& scene, QWidget* parent = nullptr);
  ~TSimulationPage() override;

  // What the page asks of the window.
  std::function<void(bool)> SetWizardButtonsEnabled;  // "< Prev" and "Next >" during a run
  std::function<void()> FlashNextButton;
  std::function<void(const QString&)> ShowMessage;
  std::function<void()> OnSimulated;  // a run has ended, completed or stopped

  // The page is shown: no run is paused or running; a grid marked stale is built afresh.
  void Enter();
  // The plans may have changed (the machining page was shown): the next visit builds a fresh grid.
  void InvalidateGrid() { staleGrid_ = true; }
  // A fresh billet top at the options' cell size and billet, drawn at full detail.
  void ResetGrid();
  // The cut cells' colour: the material's colour in diffuse mode (white under a picture, which shows its own
  // colours), else white; the picture, when there is one, covers the whole simulated billet.
  void ApplySimulationMaterial(bool diffuseMode, int materialColour, const QImage& picture = {});
  // The material of the options as the picker makes it, without showing the picker (the window's start).
  void LoadMaterial(const TOptionValues& options);
  // "Simulation Colours": the material picker, loaded from the options and shown modally; whatever the answer,
  // its material goes into the options and onto the billet.
  void SelectMaterialClick(TOptionValues& options);
  std::function<void(TMaterialPicker&)> ShowMaterialPicker;

  void GoClick();
  void StopClick();
  void PauseClick();
  void SpeedChange(int position);
  void TurboClick();
  void SnapShotClick();
  // The view drawn into a picture `scale` times its size (each side rounded, halves to even) at `scale` x 96
  // dots per inch, shown in the capture viewer.
  void CaptureView(double scale);
  // The picture CaptureView shows; empty without OpenGL.
  QImage CapturedView(double scale);
  // The capture viewer, shown modally; tests replace it.
  std::function<void(const QImage&, const QString&)> ShowCapture;

  QToolButton* GoButton() const { return goButt_; }
  QToolButton* StopButton() const { return stopButt_; }
  QToolButton* PauseButton() const { return pauseButt_; }
  QToolButton* TurboButton() const { return turboButt_; }
  QSlider* SpeedBar() const { return speed_; }
  const TSimulationGrid& Grid() const { return grid_; }
  const TSimulationRun& Run() const { return run_; }
  const TSimulationField& Field() const { return field_; }
  bool Running() const { return run_.Running(); }
  bool Paused() const { return run_.Paused(); }
  bool GridStale() const { return staleGrid_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void RunSlice();
  void EndRun();
  void ShowProgress();
  void SetFieldStep(double step);
  void PreparePicker(TMaterialPicker& picker, const TOptionValues& options) const;
  void TakeMaterial(const TMaterialPicker& picker);

  const TMachiningList& plans_;
  const TOptionValues& options_;
  TSceneView& scene_;
  QPointer<TSceneView> sceneAlive_;  // the view may go first when the window closes
  TSimulationGrid grid_;
  TSimulationRun run_;
  TSimulationField field_;
  QTimer* sliceTimer_;
  QToolButton* goButt_;
  QToolButton* stopButt_;
  QToolButton* pauseButt_;
  QToolButton* turboButt_;
  QSlider* speed_;
  TSimulationField::TColour removedColour_{255, 255, 255, 255};
  TVector3f shownToolPoint_;
  bool diffuseMode_ = false;
  bool staleGrid_ = true;
};
