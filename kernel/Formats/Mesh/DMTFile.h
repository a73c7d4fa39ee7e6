#pragma once
// Reads DMT files ("Machining Triangles"): a titled header that gives the byte order and the size of the reals,
// then blocks of points and 0-based indexed triangles, each block one raw surface. A block whose counts or
// indices the file cannot back fails the load, and a failed load takes out every surface it made.

#include <cstdint>
#include <memory>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Files/InputOutputFile.h"
#include "Formats/Mesh/DMTFileProperties.h"

class CDMTRecordPtr;
class CEntityDatabase;
class CLoadedMeshEntities;
class CProgressScope;

class CDMTFile : public CInputOutputFile {
public:
  // Maps the file; one that cannot be opened raises the file layer's exception.
  explicit CDMTFile(const CString& path);

  bool IsDMTFile();
  // Appends the keys of the blocks' surfaces to `keys`; false at the first block that fails, and then nothing
  // stays in the database.
  bool Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress);
  std::unique_ptr<DMTFileProperties> TakeProperties() { return std::move(properties_); }
  const DMTFileProperties* Properties() const { return properties_.get(); }

  bool ReadHeader(CDMTRecordPtr& cursor);
  bool ReadBlock(CDMTRecordPtr& cursor, CLoadedMeshEntities& made);

private:
  std::unique_ptr<DMTFileProperties> properties_;
};
