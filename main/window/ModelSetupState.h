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
  // The job has its cut plane (a project was opened, or the Cut Plane page was left): the page shows that plane
  // again, where a new model starts at the centre, so that walking the pages keeps the job the batch run computes.
  bool CutPlaneChosen = false;
  // Likewise a picture job whose relief page was left, or a picture project, keeps its billet and relief depth.
  bool PictureSetUp = false;
  // A new picture takes the default picture billet once.
  bool BitmapJustLoaded = false;
  // The cut model's size in X and Y when the position page last placed it (0: not placed in this session): a
  // model centred, or put against a side, then stays so when a new cut plane or scale changes its size.
  double PlacedSizeX = 0, PlacedSizeY = 0;
};
