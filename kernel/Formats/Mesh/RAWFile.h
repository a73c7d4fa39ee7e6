#pragma once
// Reads RAW files: named solids, each a name line followed by vertices of three numbers, every three vertices
// a triangle. Each solid becomes raw surfaces ("Raw Triangulation") named after it, cut into runs of at most
// 512000 facets. A load that fails part-way takes out the surfaces of the solids before the failure.

#include <cstdint>
#include <memory>

#include "Database/Lists.h"
#include "Files/TextInputOutputFile.h"
#include "Formats/Mesh/RAWFileProperties.h"
#include "Tessellation/RawSurfaces/RawSurface.h"

class CEntityDatabase;
class CProgressScope;
class CRAWRecordPtr;

class CRAWFile : public CTextInputOutputFile {
public:
  // Maps the file; one that cannot be opened raises the file layer's exception.
  explicit CRAWFile(const CString& path);

  bool IsRAWFile();
  bool Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress);
  std::unique_ptr<RAWFileProperties> TakeProperties() { return std::move(properties_); }
  const RAWFileProperties* Properties() const { return properties_.get(); }

  // True when at least one triangle was read; the soup then holds the solid's whole triangles.
  bool ReadSolid(CRAWRecordPtr& cursor, CString& name, CRawVertexSoup& soup, CProgressScope& progress);
  bool ReadVertex(CRAWRecordPtr& cursor, CRawVertexSoup& soup);

private:
  std::unique_ptr<RAWFileProperties> properties_;
};
