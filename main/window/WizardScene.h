#pragma once
// The model set-up's steps the wizard's pages share, and the scene the window keeps in step with the placement.
// The window implements it.

class TSceneView;
class TSimulationPage;
struct TVector3f;

class TWizardScene {
public:
  virtual ~TWizardScene() = default;

  virtual void UpdateModelBounds() = 0;
  // The oriented model's size (X, Y, Z).
  virtual TVector3f ModelSize() const = 0;
  virtual void ShowModelsInScene() = 0;
  virtual void PlaceCutModel() = 0;
  virtual void ResetModelPlacement() = 0;
  // The model in its own colour while it fits the billet, red while it does not.
  virtual void ShowModelFits(bool fits) = 0;
  // The model the kernel is given must be written again before the next computation.
  virtual void MarkTempModelDirty() = 0;
  // The scale edit shows `percent` without changing the job's scale.
  virtual void ShowScale(double percent) = 0;
  virtual TSceneView* SceneViewer() const = 0;
  virtual TSimulationPage* SimulationPage() const = 0;
};
