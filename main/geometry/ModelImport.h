#pragma once
// Loading a part model: an STL or 3DS file becomes the loaded model, centred on the origin and measured, with
// the offer to convert from inches when it is small and to scale it down when it is too large to machine.

#include <QString>

#include "geometry/MeshTools.h"
#include "geometry/ModelPlacement.h"


// The user's side of a load: messages and Yes/No questions.
class TModelImportHost {
public:
  virtual ~TModelImportHost() = default;
  virtual void ShowMessage(const QString& text) = 0;
  virtual bool Confirm(const QString& question) = 0;
};

enum class TModelLoadResult { Loaded, Missing, Unreadable };

// Reads the mesh objects of a model file by its extension (".stl", ".3ds"); false when nothing could be read,
// with the reader's error in `error` when it gave one.
bool ReadModelFile(const QString& path, std::vector<TMeshObject>& meshObjects, QString* error = nullptr);

// Translates the vertices so that their box is centred on the origin.
// What the user is told of a model file that could not be read (the reader's own words when it gave some), and
// what the model dialog reads instead.
QString UnreadableModelText(const QString& path, const QString& readerError = {});

void CentreModelOnOrigin(TFreeForm& form);

// Loads `path` into `loaded` (its mesh objects replaced, rotations and position reset) and measures it into
// `placement` after resetting its model state. A missing file changes nothing; an unreadable one leaves `loaded`
// empty. The window then clears the plans and the simulation grid and stores the file as the last one used.
TModelLoadResult OpenModelFile(const QString& path, TFreeForm& loaded, TModelPlacement& placement,
                               TModelImportHost& host);
