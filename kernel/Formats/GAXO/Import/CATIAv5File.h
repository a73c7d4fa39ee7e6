#pragma once
// Reads a CATIA v5 part file through the outside CAD library, which calls back once per part of the file:
// each part gets its own source entity and its faces, placed by the part's transform. The callback reaches
// the reader through one process-wide pointer, so reads of CATIA v5 files take turns: a second one waits
// until the first has ended.

#include <exception>

#include "Formats/GAXO/Import/GAXOFile.h"

class CCATIAv5File : public CGAXOFile {
public:
  explicit CCATIAv5File(const CString& path) : CGAXOFile(path), path_(path) {}

  // True for the extension ".CATPart", in any case.
  static bool IsCATIAv5File(const CString& path);

  // True when the library read the file (possibly with nothing in it); false without the library, for another
  // extension, or when the library refuses the file. An error or a cancel inside a part ends the read and
  // passes out of here. `second` is left as it is.
  bool Open(CEntityDatabase& database, const CString& fileName, EntityList& results, CProgressScope& progress,
            EntityList& second);

  // The library's per-part callback; 0 means the part was read.
  static int ReadPartCallback(void* part, void* transform);
  int ReadBodies(void* part, void* transform);

  void RegisterEntity(CEntityKey key, const ToolkitRecordHeader* header) override;
  CEntityKey ConvertRectangularTrimmedSurface(const TkRectangularTrimmedSurface* record) override;
  CEntityKey ConvertTrimmedCurve(const TkTrimmedCurve* record) override;
  CEntityKey ConvertLine(const TkLine* record) override;
  CEntityKey ConvertQuasiUniformCurve(const TkBSplineCurve* record) override;
  CEntityKey ConvertFaceBoundaries(const TkCurveBoundedSurface* record) override;

private:
  CString path_;
  CProgressScope* progress_ = nullptr;
  // What ended a part's reading early, passed on once the library has returned.
  std::exception_ptr failure_;
};
