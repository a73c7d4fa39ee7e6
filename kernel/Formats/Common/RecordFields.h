#pragma once
// The one field walk the formats' entity classes write and read their archive records with, so that each
// record's fields are listed once. Every class level begins with its version word; a read version other than
// 1 is refused (8012). Lists are an int32 count and the elements, grids a row count and one list per row; a
// count the archive cannot hold is refused (8012) before it sizes anything.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Coordinates.h"
#include "Runtime/KString.h"

class CGeometryBase;
class EntityArchive;

class RecordFields {
public:
  RecordFields(EntityArchive& archive, bool writing) : archive_(archive), writing_(writing) {}

  bool Writing() const { return writing_; }
  EntityArchive& Archive() { return archive_; }

  void Version();
  // The geometry base part of the record: source and transformation references.
  void GeometryBase(CGeometryBase& entity);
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
  void Points(std::vector<CVector3d>& points);
  void RealGrid(std::vector<std::vector<double>>& rows);
  void KeyGrid(std::vector<std::vector<CEntityKey>>& rows);

  // A list of records of at least `elementBytes` each: the count, then `each(element)` for every element.
  template <class T, class Each>
  void List(std::vector<T>& elements, std::int64_t elementBytes, Each each) {
    elements.resize(Count(elements.size(), elementBytes));
    for (T& element : elements) each(element);
  }

private:
  // Writes `size` and gives it back, or reads a count checked against what the archive still holds.
  std::size_t Count(std::size_t size, std::int64_t elementBytes);

  EntityArchive& archive_;
  bool writing_;
};
