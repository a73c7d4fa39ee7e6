#pragma once
// The batch run's model: the project's model file placed in its billet from the options alone, as the wizard
// places it: the stored orientation and cut plane, the cut model built from the model grid, the billet, the
// scale, and the position the options name (the pad place in X and Y, the depth below the billet top).

#include <QString>

#include "base/MillrookOptions.h"
#include "geometry/CutModel.h"

struct TPlacedModel {
  TFreeForm Loaded, Display;
  TModelPlacement Placement;
  THeightGrid Grid;
};

// The cut plane the options name for a model `modelSizeZ` high: the middle, the bottom, or the stored height
// (never below the model's bottom); a car's the set depth past its middle.
double CutPlaneFromOptions(const TOptionValues& options, double modelSizeZ);

// Places the options' model into `placed`; false with the reason in `error` when the model cannot be read, is
// a picture, or does not fit the billet.
bool PlaceProjectModel(const TOptions& options, TPlacedModel& placed, QString& error);
