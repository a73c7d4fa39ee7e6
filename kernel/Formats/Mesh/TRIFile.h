#pragma once
// Reads TRI files: a title line, '*' with the surface count and a list of '@' entries, then one record per
// surface with its own points and 1-based triangles; each surface becomes one raw surface. A surface that
// does not read fails the load, and a failed load takes out every surface it made.

#include <cstdint>
#include <memory>

#include "Database/Lists.h"
#include "Files/TextInputOutputFile.h"
#include "Formats/Mesh/TRIFileProperties.h"

class CEntityDatabase;
class CLoadedMeshEntities;
class CProgressScope;
class CTRIRecordPtr;

class CTRIFile : public CTextInputOutputFile {
public:
  // Maps the file; one that cannot be opened raises the file layer's exception.
  explicit CTRIFile(const CString& path);

  bool IsTRIFile();
  bool Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress);
  std::unique_ptr<TRIFileProperties> TakeProperties() { return std::move(properties_); }
  const TRIFileProperties* Properties() const { return properties_.get(); }

  bool ReadHeader(CTRIRecordPtr& cursor);
  bool ReadSurface(CTRIRecordPtr& cursor, CLoadedMeshEntities& made);

private:
  // Characters from the cursor to the end of the data.
  std::uint64_t CharactersLeft(const CTRIRecordPtr& cursor) const;

  std::unique_ptr<TRIFileProperties> properties_;
};
