#pragma once
// The base of every VDA-FS geometry entity, and the list encodings their archive records share.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Database/GeometryBase.h"
#include "Database/Lists.h"

class CVDARecordPtr;

class CVDABase : public CGeometryBase {
public:
  explicit CVDABase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}
  ~CVDABase() override = default;

  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override = 0;

  // Version 1, then the geometry base part.
  void WriteBase(EntityArchive& archive) const;
  void ReadBase(EntityArchive& archive);

protected:
  // The statement cursor the reader hands over; any other record is bad input.
  static CVDARecordPtr& Cursor(CTextRecordPtr& record);
  // Reads the class version (1) and the base part.
  void ReadHead(EntityArchive& archive);
  void WriteHead(EntityArchive& archive) const;
};

// Inserted at its sorted place (once) into a sorted list, appended to any other.
void AddKeyTo(EntityList& keys, CEntityKey key);

// Lists as an int32 count and the elements; a count the archive cannot hold is refused (8012).
namespace VDAArchive {
// A count of elements of at least `elementBytes` each; an archive that knows its length must hold them all.
std::size_t ReadCount(EntityArchive& archive, std::int64_t elementBytes);
void WriteInts(EntityArchive& archive, const std::vector<std::int32_t>& values);
void ReadInts(EntityArchive& archive, std::vector<std::int32_t>& values);
void WriteReals(EntityArchive& archive, const std::vector<double>& values);
void ReadReals(EntityArchive& archive, std::vector<double>& values);
void WriteKeys(EntityArchive& archive, const std::vector<CEntityKey>& keys);
void ReadKeys(EntityArchive& archive, std::vector<CEntityKey>& keys);
void WriteRealLists(EntityArchive& archive, const std::vector<std::vector<double>>& lists);
void ReadRealLists(EntityArchive& archive, std::vector<std::vector<double>>& lists);
void WriteKeyLists(EntityArchive& archive, const std::vector<std::vector<CEntityKey>>& lists);
void ReadKeyLists(EntityArchive& archive, std::vector<std::vector<CEntityKey>>& lists);
}  // namespace VDAArchive
