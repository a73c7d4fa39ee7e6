#pragma once
// Reads a CATIA v4 model file through the outside CAD library: the models the user chooses (the model chooser
// answers for itself when nobody can be asked), each item of a model's geometry table by its kind, faces from
// the library's parameter-space boundaries.

#include "Formats/GAXO/Import/GAXOFile.h"

class CCATIAFile : public CGAXOFile {
public:
  explicit CCATIAFile(const CString& path) : CGAXOFile(path), path_(path) {}

  // True for the extensions ".exp", ".model", ".mod", ".dlv" and ".cat", in any case.
  static bool IsCATIAFile(const CString& path);

  // True when every chosen model was read (possibly with nothing in it); false without the library, for
  // another extension, when the models cannot be counted or named, or when the library refuses a model.
  // `second` is left as it is.
  bool Open(CEntityDatabase& database, const CString& fileName, EntityList& results, CProgressScope& progress,
            EntityList& second);
  // The items of the model being read; always true.
  bool ReadEntities(CEntityDatabase& database, const TkGeometryTable* table, EntityList& results,
                    CProgressScope& progress);

  CEntityKey ConvertQuasiUniformCurve(const TkBSplineCurve* record) override;
  CEntityKey ConvertFaceBoundaries(const TkCurveBoundedSurface* record) override;

private:
  void ReadItem(const TkGeometryEntry& entry, int item);
  void ReadSolid(int item);

  CString path_;
};
