#pragma once
// Reads a Parasolid transmit file through the outside CAD library: every shell of every body, each face a
// curve-bounded surface whose boundaries are built from the 3D curves of the face's edges. The file has no
// header; coordinates are taken as they come.

#include "Formats/GAXO/Import/GAXOFile.h"

class CParasolidFile : public CGAXOFile {
public:
  explicit CParasolidFile(const CString& path) : CGAXOFile(path), path_(path) {}

  // True for the extensions ".x_t", ".x_b", ".hsf" and ".hmf", in any case.
  static bool IsParasolidFile(const CString& path);

  // True when the library read the file (possibly with no bodies); false without the library, for another
  // extension, or when the library refuses the file. `second` is left as it is.
  bool Open(CEntityDatabase& database, const CString& fileName, EntityList& results, CProgressScope& progress,
            EntityList& second);
  bool ReadBodies(CEntityDatabase& database, EntityList& results, CProgressScope& progress);

  // Level -1 is no level.
  void RegisterEntity(CEntityKey key, const ToolkitRecordHeader* header) override;
  CEntityKey ConvertFace(const TkFace* record) override;
  CEntityKey ConvertFaceBoundaries(const TkCurveBoundedSurface* record) override;

  // The face `named` gives the surface its name, colour and level.
  CEntityKey ConvertOrientedFaceToBoundedSurface(const TkOrientedFace* face, const TkFace* named);
  CEntityKey ConvertAdvancedFaceToBoundedSurface(const TkAdvancedFace* face, const TkFace* named);
  CEntityKey ConvertFaceBoundToBoundary(const TkFaceBound* bound);
  CEntityKey ConvertEdgeToSegment(const TkOrientedEdge* edge);
  CEntityKey ConvertEdgeGeometry(const TkEdgeCurve* edge);

private:
  CEntityKey BoundedSurface(const ToolkitRecordHeader* status, CEntityKey basis, std::vector<CEntityKey> boundaries,
                            const TkFace* named);

  CString path_;
};
