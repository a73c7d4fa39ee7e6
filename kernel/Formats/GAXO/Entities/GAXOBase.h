#pragma once
// The base of every entity of the outside toolkit's family (types 2000 to 2101): the blank and subordinate
// status each toolkit record carries, the selection test, and the one field walk that both writes and reads
// a class's archive record.

#include <cstdint>
#include <vector>

#include "Database/GeometryBase.h"
#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Runtime/KString.h"

// Walks the fields of one record in order, writing them or reading them back. Every class level begins
// with its version word; a read version other than 1 is refused (8012). Lists are an int32 count and the
// elements, grids a row count and one list per row; a count the archive cannot hold is refused (8012)
// before it sizes anything.
class GAXOFields {
public:
  GAXOFields(EntityArchive& archive, bool writing) : archive_(archive), writing_(writing) {}

  bool Writing() const { return writing_; }
  EntityArchive& Archive() { return archive_; }

  void Version();
  void Int(std::int32_t& value);
  // Stored as int32 0 or 1; any other value reads as true.
  void Bool(bool& value);
  void Real(double& value);
  void Point(CVector3d& point);
  void Ref(CEntityKey& key);
  void Text(CString& text);
  void Ints(std::vector<std::int32_t>& values);
  void Reals(std::vector<double>& values);
  void Keys(std::vector<CEntityKey>& keys);
  void RealGrid(std::vector<std::vector<double>>& rows);
  void KeyGrid(std::vector<std::vector<CEntityKey>>& rows);

private:
  EntityArchive& archive_;
  bool writing_;
};

class CGAXOBase : public CGeometryBase {
public:
  explicit CGAXOBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}
  ~CGAXOBase() override = default;

  void Write(EntityArchive& archive) const final;
  void Read(EntityArchive& archive) final;
  // The keys this entity references, as stored (a key of 0 is added like any other).
  void AddDependents(EntityList&) const override {}

  // Hidden geometry only with includeHidden; physically dependent geometry (subordinate status other than
  // 0 and 2) only with includePhysicallyDependent.
  bool IsSelectable(bool includeHidden, bool includePhysicallyDependent) const;

  std::int32_t blankStatus = 0;
  std::int32_t subordinateStatus = 0;

protected:
  // The whole record of the class: its version, its base's record, then its own fields.
  virtual void Fields(GAXOFields& fields);
};

// Adds the key to the list (sorted insert into a sorted list, else append).
void AddKey(EntityList& keys, CEntityKey key);
void AddKeys(EntityList& keys, const std::vector<CEntityKey>& list);
