#pragma once
// What the Cut Plane page asks of the window: the plane drawn at the placement's height, the cut model's size
// shown on the Model Size page once the model is cut, and the sizes in the status bar. The window implements it.

class TWizardCutPlane {
public:
  virtual ~TWizardCutPlane() = default;

  virtual void PlaceCuttingPlane() = 0;
  virtual void WriteSizeEdits(double x, double y, double z) = 0;
  // The status bar's sizes of the model and the billet.
  virtual void UpdateSizeLabels() = 0;
};
