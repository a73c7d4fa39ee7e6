#pragma once
// The model set-up's steps the wizard's pages share, the scene the window keeps in step with the placement, and
// the view's few verbs the pages use. The window implements it.

#include <cstdint>

enum class TSceneObject : std::uint8_t;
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
  // The camera back on the whole job.
  virtual void ResetView() = 0;
  // The camera moved back, never closer, until the whole scene is in view.
  virtual void KeepSceneInView() = 0;
  virtual void ShowObject(TSceneObject object, bool shown) = 0;
  // Opaque walls hide the model inside the billet; see-through ones show it.
  virtual void SetBilletWallsOpaque(bool opaque) = 0;
  // The datum symbol at a point of the scene.
  virtual void PlaceDatum(const TVector3f& scenePoint) = 0;
  // The simulated block no longer shows the job: the next simulation starts from the billet.
  virtual void InvalidateSimulation() = 0;
};
