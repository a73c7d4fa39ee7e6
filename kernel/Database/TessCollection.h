#pragma once
// A collection of tessellated entities that keeps the box of its members through every list change and
// answers the box in other rotary frames from a cache.

#include <map>
#include <mutex>

#include "Database/EntityCollection.h"
#include "Geometry/Box3f.h"
#include "Geometry/Quaternion.h"
#include "Geometry/RotaryAngles.h"

namespace CollectionType {
constexpr std::int32_t Tess = 5107;
constexpr std::int32_t HoleData = 5058;
constexpr std::int32_t DrillingData = 5098;
constexpr std::int32_t CompositeHoleData = 5099;
constexpr std::int32_t InspectionVector = 5092;
constexpr std::int32_t InspectionResults = 5091;
constexpr std::int32_t Surface = 5093;
}  // namespace CollectionType

class CTessCollection : public CEntityCollection {
public:
  CTessCollection() : CTessCollection(CollectionType::Tess) {}
  explicit CTessCollection(std::int32_t typeNumber) : CEntityCollection(typeNumber) {}

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  void Clear() override;
  void AddAll(const EntityList& other) override;
  void Add(CEntityKey key) override;
  void Intersect(const EntityList& other) override;
  void IntersectKey(CEntityKey key) override;
  void Subtract(const EntityList& other) override;
  void Remove(CEntityKey key) override;

  // The rotation angles of the collection's own frame.
  virtual double GetRotationA() const { return 0.0; }
  virtual double GetRotationB() const { return 0.0; }
  virtual double GetRotationC() const { return 0.0; }

  const CBox3f& Box() const { return box_; }
  // The box of the members along the axes of the frame (A, B, C). Safe from several readers at once.
  CBox3f GetBoxInFrame(double a, double b, double c) const;
  // The same box; false when it is empty (no member has geometry).
  bool GetRotatedBox(double a, double b, double c, CBox3f& box) const {
    box = GetBoxInFrame(a, b, c);
    return !box.IsEmpty();
  }
  std::size_t CachedFrameCount() const;

protected:
  // Grows the box by the member's own box when the member is tessellated geometry.
  void AddMemberBox(CEntityKey key);
  // Computes the box again from every member.
  void RebuildBox();
  void SetStoredBox(const CBox3f& box);

  friend EntityArchive& ReadTessCollection(EntityArchive& archive, CTessCollection& collection);

private:
  struct AngleOrder {
    bool operator()(const CRotationAngles& p, const CRotationAngles& q) const { return CompareAngleTriples(p, q); }
  };

  void ClearBoxCache() const;

  CBox3f box_;
  mutable std::mutex boxCacheLock_;
  mutable std::map<CRotationAngles, CBox3f, AngleOrder> boxCache_;
};

EntityArchive& WriteTessCollection(EntityArchive& archive, const CTessCollection& collection);
// The stored box is taken as read, not computed from the members.
EntityArchive& ReadTessCollection(EntityArchive& archive, CTessCollection& collection);

// The box record: version 2, the count, then the six bounds as floats.
EntityArchive& WriteBox3f(EntityArchive& archive, const CBox3f& box);
EntityArchive& ReadBox3f(EntityArchive& archive, CBox3f& box);

// The hole, drilling, composite hole, inspection vector and inspection result collections: a tessellation
// collection under a record version of their own; all but the inspection results note when they were read
// or refilled.
class CPlainTessCollection : public CTessCollection {
public:
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  void MarkChanged() { changed_ = true; }
  bool IsChanged() const { return changed_; }

protected:
  CPlainTessCollection(std::int32_t typeNumber, bool tracksChanges)
      : CTessCollection(typeNumber), tracksChanges_(tracksChanges) {}

private:
  bool tracksChanges_;
  bool changed_ = false;
};

class CHoleDataCollection : public CPlainTessCollection {
public:
  CHoleDataCollection() : CPlainTessCollection(CollectionType::HoleData, true) {}
};

class CDrillingDataCollection : public CPlainTessCollection {
public:
  CDrillingDataCollection() : CPlainTessCollection(CollectionType::DrillingData, true) {}
};

class CCompositeHoleDataCollection : public CPlainTessCollection {
public:
  CCompositeHoleDataCollection() : CPlainTessCollection(CollectionType::CompositeHoleData, true) {}
};

class CInspectionVectorCollection : public CPlainTessCollection {
public:
  CInspectionVectorCollection() : CPlainTessCollection(CollectionType::InspectionVector, true) {}
};

class CInspectionResultsCollection : public CPlainTessCollection {
public:
  CInspectionResultsCollection() : CPlainTessCollection(CollectionType::InspectionResults, false) {}
};

// The part's surfaces, with the rotary frame they are seen in.
class CTessSurfaceCollection : public CTessCollection {
public:
  CTessSurfaceCollection() : CTessCollection(CollectionType::Surface) {}

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  double GetRotationA() const override { return rotationA; }
  double GetRotationB() const override { return rotationB; }
  double GetRotationC() const override { return rotationC; }

  double rotationA = 0.0;
  double rotationB = 0.0;
  double rotationC = 0.0;
};
