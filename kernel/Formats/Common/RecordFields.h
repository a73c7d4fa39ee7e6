#pragma once
// The one field walk the formats' entity classes write and read their archive records with, so that each
// record's fields are listed once. Every class level begins with its version word; a read version the class
// does not accept is refused (8012). Lists are an int32 count and the elements, grids a row count and one list
// per row; a negative count is refused (8012).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Runtime/KString.h"

class CGeometryBase;
class EntityArchive;

// How a read list is sized. Sized: a count the archive cannot hold is refused (8012) and the list is sized at
// once. Grown: the elements are added as they are read, so a corrupt count fails on the short read.
enum class RecordLists { Sized, Grown };

class RecordFields {
public:
  RecordFields(EntityArchive& archive, bool writing, RecordLists lists = RecordLists::Sized)
      : archive_(archive), writing_(writing), lists_(lists) {}

  bool Writing() const { return writing_; }
  EntityArchive& Archive() { return archive_; }

  // Version 1, the only one accepted.
  void Version();
  // Writes `written`; reads one of `accepted`. Either way gives the record's version.
  std::int32_t Version(std::int32_t written, std::initializer_list<std::int32_t> accepted);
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
  void Flags(std::vector<bool>& flags);
  // Values of an older layout that the class no longer keeps; reading only.
  void SkipInts(int count);
  void SkipReals(int count);
  // Whether the list is sorted, then its keys.
  void KeyList(EntityList& list);
  void RealGrid(std::vector<std::vector<double>>& rows);
  void KeyGrid(std::vector<std::vector<CEntityKey>>& rows);

  // A list of records of at least `elementBytes` each: the count, then `each(element)` for every element.
  template <class T, class Each>
  void List(std::vector<T>& elements, std::int64_t elementBytes, Each each) {
    const std::size_t count = Count(elements.size(), elementBytes);
    if (writing_ || lists_ == RecordLists::Sized) {
      elements.resize(count);
      for (T& element : elements) each(element);
      return;
    }
    elements.clear();
    for (std::size_t i = 0; i < count; ++i) each(elements.emplace_back());
  }

private:
  // Writes `size` and gives it back, or reads a count: refused when negative, and for sized lists when the
  // archive cannot hold that many elements of `elementBytes`.
  std::size_t Count(std::size_t size, std::int64_t elementBytes);

  EntityArchive& archive_;
  bool writing_;
  RecordLists lists_;
};
