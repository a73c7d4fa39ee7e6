/*
 * Turns a model file into a centred, measured form and asks the user about doubtful sizes.
 * OpenModelFile leads: it picks a reader by suffix, moves the vertices about the origin and has
 * the placement measure them. The size questions read the placement's figures, so every rescaling
 * is followed by a new measurement.
 */
#include "geometry/ModelImport.h"

#include "base/MainMessages.h"
#include "base/WorkStop.h"

#include <QFileInfo>

#include <algorithm>

#include "geometry/Model3ds.h"
#include "geometry/StlFile.h"

// The suffix is compared in lower case. Only the 3DS reader is handed `error`; an unknown suffix
// or a failed STL read leaves it as it was.
bool ReadModelFile(const QString& path, std::vector<TMeshObject>& meshObjects, QString* error) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("3ds")) return Read3dsFile(path, meshObjects, error);
  if (suffix != QLatin1String("stl")) return false;
  std::optional<TMeshObject> mesh = ReadStlFile(path);
  if (!mesh) return false;
  meshObjects.push_back(std::move(*mesh));
  return true;
}

QString UnreadableModelText(const QString& path, const QString& readerError) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const bool iges = suffix == QLatin1String("igs") || suffix == QLatin1String("iges");
  const QString what = iges ? MainMessage(TMainMessage::IgesModelNotRead).arg(path)
                            : (readerError.isEmpty() ? MainMessage(TMainMessage::ModelNotRead).arg(path) : readerError);
  return what + QStringLiteral("\r\r") + MainMessage(TMainMessage::ModelFormatsRead);
}

// The shift comes from the placed extents but is applied to the raw vertices, so the form must be
// unturned, unscaled and at position zero. A span of 10 to 30 first becomes 0 to 20, then -10 to
// 10.
void CentreModelOnOrigin(TFreeForm& form) {
  TExtents e = GetMeshWorldExtents(form);
  // Without vertices the extents keep their inverted start values, which must not be used as a
  // shift.
  if (e.Min.X > e.Max.X) return;
  TranslateVertices(form, {-e.Min.X, -e.Min.Y, -e.Min.Z});
  e = GetMeshWorldExtents(form);
  TranslateVertices(form, {-e.Max.X / 2, -e.Max.Y / 2, -e.Max.Z / 2});
}

namespace {

// The extents as placed, each unsupported mesh object reported.
void Measure(const TFreeForm& loaded, TModelPlacement& placement, TModelImportHost& host) {
  // Called only for its messages; the extents it returns are dropped, and UpdateModelBounds
  // measures again without reporting.
  GetMeshWorldExtents(loaded, [&host](const QString& text) { host.ShowMessage(text); });
  placement.UpdateModelBounds(loaded);
}

}  // namespace

TModelLoadResult OpenModelFile(const QString& path, TFreeForm& loaded, TModelPlacement& placement,
                               TModelImportHost& host) {
  if (!QFileInfo(path).isFile()) {
    host.ShowMessage(MainMessage(TMainMessage::ModelFileMissing).arg(path));
    return TModelLoadResult::Missing;
  }
  loaded = TFreeForm{};
  placement.ResetModelState();
  QString error;
  std::vector<TMeshObject> meshObjects;
  const bool read = ReadModelFile(path, meshObjects, &error);
  if (read) loaded.MeshObjects = std::move(meshObjects);
  if (!read || loaded.MeshObjects.empty() || loaded.MeshObjects.front().Vertices.empty()) {
    loaded.MeshObjects.clear();
    host.ShowMessage(UnreadableModelText(path, error));
    return TModelLoadResult::Unreadable;
  }
  ThrowIfWorkStopped();
  CentreModelOnOrigin(loaded);
  Measure(loaded, placement, host);
  ThrowIfWorkStopped();
  // All three sizes must be under 20 before the question is asked, so a long thin part is not
  // queried.
  if (placement.ModelSizeX < 20 && placement.ModelSizeY < 20 && placement.ModelSizeZ < 20 &&
      host.Confirm(MainMessage(TMainMessage::ModelInInches))) {
    ScaleVertices(loaded, 25.4f);
    CentreModelOnOrigin(loaded);
    Measure(loaded, placement, host);
  }
  if (placement.ModelSizeX > 1500 || placement.ModelSizeY > 1500 || placement.ModelSizeZ > 1500) {
    if (host.Confirm(MainMessage(TMainMessage::ModelTooLarge))) {
      const double largest = std::max({placement.ModelSizeX, placement.ModelSizeY, placement.ModelSizeZ});
      // The largest side becomes 200 and the proportions stay: 2000 x 500 x 100 is scaled by 0.1
      // to 200 x 50 x 10.
      ScaleVertices(loaded, static_cast<float>(200 / largest));
      Measure(loaded, placement, host);
    }
  }
  return TModelLoadResult::Loaded;
}
