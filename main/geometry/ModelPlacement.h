#pragma once
// The job's geometric set-up in millimetres: billet size, the oriented model's size, the cut model (the part
// above the cut plane) with its scale, Z rotation and position in the billet, the machining borders, and the
// default plan bounds. The scene shows these numbers; the plans, the simulation and "temp.stl" use the billet
// frame: X and Y from the billet's left-front corner, Z = 0 at its top with the material below. A billet-frame
// point (x, y, z) lies at (x - billet X / 2, y - billet Y / 2, z + billet Z / 2) in the scene.

#include <optional>

#include "geometry/MeshTools.h"

// What the three size edits show after one of them changes, and the scale that follows.
struct TSizeEdits {
  double X = 0, Y = 0, Z = 0;
  double ScalePercent = 100;
};

enum class TSizeAxis { X, Y, Z };

// A rotation edit's own value: 360 shows as 0 and -90 as 270.
int NormaliseRotationEdit(int degrees);

class TModelPlacement {
public:
  double BilletSizeX = 100, BilletSizeY = 100, BilletSizeZ = 20;

  // The oriented loaded model (or the relief) before scaling.
  double ModelSizeX = 0, ModelSizeY = 0, ModelSizeZ = 0;
  TVector3f ModelMin, ModelMax;

  // The cut model as placed (scaled and turned), at 100 %, and as stored when it was built.
  double CutModelSizeX = 0, CutModelSizeY = 0, CutModelSizeZ = 0;
  double OriginalCutSizeX = 0, OriginalCutSizeY = 0, OriginalCutSizeZ = 0;
  // The cut model's size in X and Y rounded up to the cells of the model's grid: what an autosized billet takes.
  double CutGridSizeX = 0, CutGridSizeY = 0;
  double OriginalModelSizeX = 0, OriginalModelSizeY = 0, OriginalModelSizeZ = 0;
  TVector3f CutModelMin, CutModelMax, CutModelCentre;  // grid frame, from the height grid or the relief
  // The box that turns and scales with the cut model, unscaled (the cut-model box, or the relief's / scale).
  TVector3f CubeSize;

  // From the billet's left and front edges to the cut model's box, and from the billet top down to its top.
  double ModelPosX = 0, ModelPosY = 0, ModelPosZ = 0;
  double CurrentScale = 1;
  int Rotation = 0;  // whole degrees about Z

  double CutPlane = 0;          // below the model top, negative
  double OriginalCutPlane = 0;  // as it was when the cut-plane page was left
  double XBorderSize = 0, YBorderSize = 0;
  bool BilletBoundsDown = false;  // the plans machine the whole billet instead of the model and its border
  bool BitmapMode = false;        // the part is a picture relief
  double ReliefDepth = 1.5;

  // What a new load starts from: no borders, 100 %, no turn, no model or cut-model size, position or centre.
  void ResetModelState();

  // Billet size from the three edits.
  void SetBilletSize(double x, double y, double z);
  // The billet becomes the cut-model extent in X and Y, and in Z the same (a model) or 3 mm (a relief).
  void FitBilletToModel();

  // Oriented-model extents from the loaded model as placed; sets ModelMin/Max and the model sizes.
  void UpdateModelBounds(const TFreeForm& loaded);
  // Beyond 10 km a model's single-precision points lie a millimetre or more apart: nothing of it can be machined.
  static constexpr double kLargestModelSize = 1e7;
  // Twice the farthest vertex coordinate of `loaded` when that is beyond kLargestModelSize or not a number
  // (such a model's extents come out empty or infinite), else 0.
  static double OversizedExtent(const TFreeForm& loaded);

  void SetScalePercent(double percent) { CurrentScale = percent / 100; }
  double ScalePercent() const { return CurrentScale * 100; }
  // The cut-model size from the box turned by Rotation and scaled by CurrentScale.
  void PlaceCutModel();
  void ResetModelPlacement() { ModelPosX = ModelPosY = ModelPosZ = 0; }
  void StoreOriginalModelSize();

  // The scale percent at which the model plus a border on both sides fits the billet; nothing when the billet
  // less both borders, or a cut-model size, is not positive.
  std::optional<double> ScaleToFit(double sizeZ, double sizeY, double sizeX) const;
  std::optional<double> FitModelToBillet() const { return ScaleToFit(BilletSizeZ, BilletSizeY, BilletSizeX); }

  // Proportional size edits: the other two edits and the scale that follow a new value of one of them (the Z
  // reference is the cut depth |OriginalCutPlane|).
  TSizeEdits SizeFromEdit(TSizeAxis axis, double value) const;
  // The size edits at the entry of the Model Size page: each size larger than the billet is cut to it, X, then
  // Y, then Z, each against what the step before left; nothing when the model fits.
  std::optional<TSizeEdits> ClampModelToBillet() const;

  // Outside when the cut model is larger than the billet by more than 0.01 on any axis.
  bool ModelInBillet() const;

  // Default plan bounds in the billet frame.
  TBox3 ModelBoundsBox() const;
  TBox3 BilletBoundsBox() const;

  // Scene position of the display mesh (its origin is the cut model's XY centre), its scale and Z turn.
  TVector3f DisplayModelPosition() const;
  double DisplayScale() const { return BitmapMode ? 1.0 : CurrentScale; }
  // A display-mesh vertex in the scene and in the billet frame.
  TVector3f DisplayToScene(const TVector3f& v) const;
  TVector3f DisplayToBillet(const TVector3f& v) const;
  TVector3f BilletToScene(const TVector3f& p) const;
  TVector3f SceneToBillet(const TVector3f& p) const;

  // The display mesh with every vertex in the billet frame: what "temp.stl" holds.
  TFreeForm MakeMachiningModel(const TFreeForm& display) const;
};

// Writes the machining copy of the display model as binary STL; false with nothing written when the display
// model holds no mesh or the file cannot be written, then with the message naming the file and the system's
// reason in `failure` (when asked for) if it was the writing that failed.
bool WriteTempModel(const TModelPlacement& placement, const TFreeForm& display, const QString& fileName,
                    QString* failure = nullptr);
