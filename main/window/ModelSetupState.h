#pragma once
// The model set-up's state, shared by the window and the controllers of the set-up pages: the loaded model,
// the displayed (cut) model and their placement, the picture of a relief job, and the guards that keep change
// events from feeding back. Lengths in millimetres.

#include "geometry/HeightGrid.h"
#include "geometry/ImageRelief.h"
#include "geometry/MeshTools.h"
#include "geometry/ModelPlacement.h"

struct TModelSetupState {
  TFreeForm LoadedModel, DisplayModel;
  TModelPlacement Placement;
  // The loaded model rasterised from the cut plane up, as the cut model was last built.
  THeightGrid ModelGrid;
  TGreyPicture Picture;
  // The car's size as the centre page took it.
  TVector3f CarSize;
  // True while the window itself moves the model: the edits' changes are then not the user's.
  bool ModelChanging = false;
  // False while the window sets the cut plane: the edit's change then keeps the plane's type.
  bool UpdateCutPlaneType = true;
  // A project just opened keeps its cut plane when the Cut Plane page is shown, instead of the centre that a
  // new model starts with, so that the window computes the job the batch run computes from the same file.
  bool ProjectCutPlane = false;
  // Likewise a picture project keeps its billet and relief depth when their pages are shown.
  bool ProjectPicture = false;
  // A project just opened puts its model back where it was placed when the position page is shown.
  bool ProjectPlace = false;
  // A new picture takes the default picture billet once.
  bool BitmapJustLoaded = false;
};
