#include "compute/BatchRunModel.h"

#include <algorithm>

#include "base/MainMessages.h"
#include "base/NumberText.h"
#include "geometry/ModelImport.h"

namespace {

// A batch run asks nothing: every question is answered No and the first message is the reason of a failure.
class TBatchImportHost : public TModelImportHost {
public:
  explicit TBatchImportHost(bool inches) : inches_(inches) {}
  void ShowMessage(const QString& text) override {
    if (first.isEmpty()) first = text;
  }
  // The inches question as the project answered it, when the job was set up.
  bool Confirm(const QString& question) override {
    return inches_ && question == MainMessage(TMainMessage::ModelInInches);
  }
  QString first;

private:
  bool inches_;
};

}  // namespace

double CutPlaneFromOptions(const TOptionValues& options, double modelSizeZ) {
  // A car's side is cut past its middle, so that the two sides free it.
  if (options.LastFileWasTorvex) return -modelSizeZ / 2 - options.TorvexCutPastCentreZ;
  switch (options.CutPlaneType) {
    case TCutPlaneType::cpMiddle: return -modelSizeZ / 2;
    case TCutPlaneType::cpBottom: return -modelSizeZ;
    case TCutPlaneType::cpValue: break;
  }
  return std::max(options.CutPlaneHeight, -modelSizeZ);
}

bool PlaceProjectModel(const TOptions& options, TPlacedModel& placed, QString& error) {
  if (options.LastFileWasBMP) {
    error = MainMessage(TMainMessage::PictureInBatch).arg(options.LastBMPUsed());
    return false;
  }
  TBatchImportHost host(options.ModelInInches);
  TModelPlacement& p = placed.Placement;
  if (OpenModelFile(options.LastFileUsed(), placed.Loaded, p, host) != TModelLoadResult::Loaded) {
    error = host.first.replace(u'\r', u' ').trimmed();
    return false;
  }
  placed.Loaded.PitchAngle = options.LastPitchAngle;
  placed.Loaded.TurnAngle = options.LastTurnAngle;
  placed.Loaded.RollAngle = options.LastRollAngle;
  p.UpdateModelBounds(placed.Loaded);
  if (const double extent = TModelPlacement::OversizedExtent(placed.Loaded); extent != 0.0) {
    error = MainMessage(TMainMessage::ModelBeyondPrecision)
                .arg(options.LastFileUsed(), QString::number(extent, 'g', 3), QString::number(TModelPlacement::kLargestModelSize, 'g', 3));
    return false;
  }
  p.CutPlane = p.OriginalCutPlane = CutPlaneFromOptions(options, p.ModelSizeZ);
  p.SetBilletSize(options.BilletSizeX, options.BilletSizeY, options.BilletSizeZ);
  BuildCutModel(placed.Loaded, options.Accuracy(), options.AccurateModelGrid, p, placed.Grid, placed.Display);
  if (!(p.CutModelSizeX > 0) || !(p.CutModelSizeY > 0) || !(p.CutModelSizeZ > 0)) {
    error = MainMessage(TMainMessage::ModelWithoutExtent).arg(options.LastFileUsed());
    return false;
  }
  p.SetScalePercent(options.Scale);
  p.XBorderSize = options.XBorderSize;
  p.YBorderSize = options.YBorderSize;
  p.PlaceCutModel();
  // The position pad: 0 top left .. 8 bottom right, 4 the middle.
  const int pad = std::clamp(options.ModelPos, 0, 8);
  const double roomX = p.BilletSizeX - p.CutModelSizeX, roomY = p.BilletSizeY - p.CutModelSizeY;
  p.ModelPosX = roomX * (pad % 3) / 2;
  p.ModelPosY = roomY * (2 - pad / 3) / 2;
  p.ModelPosZ = std::max(options.ModelZPos, 0.0);
  // Where the window placed it, when it did.
  if (options.ModelPlaced) {
    p.ModelPosX = options.ModelPosX;
    p.ModelPosY = options.ModelPosY;
    // The saved position keeps the whole model on the billet, as the position page's sliders do.
    const struct {
      const char* key;
      double at, room;
    } placed[] = {{"MODELPOSX", p.ModelPosX, roomX}, {"MODELPOSY", p.ModelPosY, roomY}};
    for (const auto& [key, at, room] : placed) {
      if (at >= 0 && at <= std::max(room, 0.0) + 0.01) continue;
      error = MainMessage(TMainMessage::ProjectValueOutOfRange)
                  .arg(options.LastProjectFile(), QStringLiteral("[MODEL] ") + QString::fromLatin1(key),
                       FloatToText(at), QStringLiteral("0"), FloatToText(std::max(room, 0.0)));
      return false;
    }
  }
  if (!p.ModelInBillet() || p.ModelPosZ + p.CutModelSizeZ > p.BilletSizeZ + 0.01) {
    error = MainMessage(TMainMessage::ProjectModelOutsideBillet).arg(options.LastFileUsed());
    return false;
  }
  return true;
}
