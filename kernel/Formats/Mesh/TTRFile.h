#pragma once
// Reads TTR files: an 80-byte title, the magic "BRTR", a triangle count, two zero words and the model's box,
// then plain triangles of three float corners each, all little-endian. The triangles become one raw surface.

#include <cstdint>
#include <memory>

#include "Database/Lists.h"
#include "Files/InputOutputFile.h"
#include "Formats/Mesh/TTRFileProperties.h"

class CEntityDatabase;
class CProgressScope;
class CTTRRecordPtr;

namespace TTRLayout {
constexpr std::uint64_t kTitleBytes = 80;
constexpr std::uint64_t kHeaderBytes = 120;
constexpr std::uint64_t kTriangleBytes = 36;
}  // namespace TTRLayout

class CTTRFile : public CInputOutputFile {
public:
  // Maps the file; one that cannot be opened raises the file layer's exception.
  explicit CTTRFile(const CString& path);

  bool IsTTRFile();
  // Appends the key of the one surface to `keys`; false, with nothing created, when the file holds fewer
  // corners than its count says or one that is not a number.
  bool Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress);
  std::unique_ptr<TTRFileProperties> TakeProperties() { return std::move(properties_); }
  const TTRFileProperties* Properties() const { return properties_.get(); }

  bool ReadHeader(CTTRRecordPtr& cursor);
  bool ReadTriangles(CTTRRecordPtr& cursor, CEntityDatabase* database, EntityList& keys, std::int32_t triangleCount,
                     CProgressScope& progress);

private:
  std::unique_ptr<TTRFileProperties> properties_;
};
