#pragma once
// What the Cut Plane page asks of the window: the plane drawn at the placement's height, and the cut model's size
// shown on the Model Size page once the model is cut. The window implements it.

class TWizardCutPlane {
public:
  virtual ~TWizardCutPlane() = default;

  virtual void PlaceCuttingPlane() = 0;
  virtual void WriteSizeEdits(double x, double y, double z) = 0;
};
