#pragma once
// The topology of an imported solid or shell (edges, loops, face bounds, faces, shells) and the geometric
// sets that group loose geometry. They keep the model's structure only: topology reports none of the
// entities it references.

#include "Formats/GAXO/Entities/GAXOPlacements.h"

class CGAXOTopologicalRepresentationItem : public CGAXOBase {
public:
  static constexpr std::int32_t kTypeNumber = 2082;
  explicit CGAXOTopologicalRepresentationItem(std::int32_t type) : CGAXOBase(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

// An edge between two vertices, each standing as its vertex point's cartesian point.
class CGAXOEdge : public CGAXOTopologicalRepresentationItem {
public:
  explicit CGAXOEdge(std::int32_t type) : CGAXOTopologicalRepresentationItem(type) {}

  CEntityKey edgeStart;
  CEntityKey edgeEnd;
  // The curve of an edge curve, the underlying edge of an oriented edge.
  CEntityKey element;
  // Same sense of an edge curve, orientation of an oriented edge.
  bool sense = false;

protected:
  void Fields(RecordFields& fields) override;
  void ElementFields(RecordFields& fields);
};

class CGAXOEdgeCurve : public CGAXOEdge {
public:
  static constexpr std::int32_t kTypeNumber = 2101;
  explicit CGAXOEdgeCurve(std::int32_t type = kTypeNumber) : CGAXOEdge(type) {}

protected:
  void Fields(RecordFields& fields) override { ElementFields(fields); }
};

class CGAXOOrientedEdge : public CGAXOEdge {
public:
  static constexpr std::int32_t kTypeNumber = 2095;
  explicit CGAXOOrientedEdge(std::int32_t type = kTypeNumber) : CGAXOEdge(type) {}

protected:
  void Fields(RecordFields& fields) override { ElementFields(fields); }
};

class CGAXOLoop : public CGAXOTopologicalRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2088;
  explicit CGAXOLoop(std::int32_t type) : CGAXOTopologicalRepresentationItem(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOEdgeLoop : public CGAXOLoop {
public:
  static constexpr std::int32_t kTypeNumber = 2089;
  explicit CGAXOEdgeLoop(std::int32_t type = kTypeNumber) : CGAXOLoop(type) {}

  // Oriented edges.
  std::vector<CEntityKey> edges;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOFaceBound : public CGAXOTopologicalRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2094;
  explicit CGAXOFaceBound(std::int32_t type = kTypeNumber) : CGAXOTopologicalRepresentationItem(type) {}

  // A loop.
  CEntityKey bound;
  bool orientation = false;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOFaceOuterBound : public CGAXOFaceBound {
public:
  static constexpr std::int32_t kTypeNumber = 2100;
  explicit CGAXOFaceOuterBound(std::int32_t type = kTypeNumber) : CGAXOFaceBound(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOFace : public CGAXOTopologicalRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2097;
  explicit CGAXOFace(std::int32_t type = kTypeNumber) : CGAXOTopologicalRepresentationItem(type) {}

  // Face bounds.
  std::vector<CEntityKey> bounds;

protected:
  void Fields(RecordFields& fields) override;
  // The face's record, then the element and its sense; advanced and oriented faces share it.
  void ElementFields(RecordFields& fields, CEntityKey& element, bool& sense);
};

class CGAXOAdvancedFace : public CGAXOFace {
public:
  static constexpr std::int32_t kTypeNumber = 2093;
  explicit CGAXOAdvancedFace(std::int32_t type = kTypeNumber) : CGAXOFace(type) {}

  // A surface.
  CEntityKey faceGeometry;
  bool sameSense = false;

protected:
  void Fields(RecordFields& fields) override { ElementFields(fields, faceGeometry, sameSense); }
};

class CGAXOOrientedFace : public CGAXOFace {
public:
  static constexpr std::int32_t kTypeNumber = 2092;
  explicit CGAXOOrientedFace(std::int32_t type = kTypeNumber) : CGAXOFace(type) {}

  // The underlying face.
  CEntityKey faceElement;
  bool orientation = false;

protected:
  void Fields(RecordFields& fields) override { ElementFields(fields, faceElement, orientation); }
};

class CGAXOConnectedFaceSet : public CGAXOTopologicalRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2096;
  explicit CGAXOConnectedFaceSet(std::int32_t type) : CGAXOTopologicalRepresentationItem(type) {}

  std::vector<CEntityKey> faces;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOOpenShell : public CGAXOConnectedFaceSet {
public:
  static constexpr std::int32_t kTypeNumber = 2084;
  explicit CGAXOOpenShell(std::int32_t type = kTypeNumber) : CGAXOConnectedFaceSet(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOClosedShell : public CGAXOConnectedFaceSet {
public:
  static constexpr std::int32_t kTypeNumber = 2085;
  explicit CGAXOClosedShell(std::int32_t type = kTypeNumber) : CGAXOConnectedFaceSet(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOGeometricSet : public CGAXOGeometricRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2029;
  explicit CGAXOGeometricSet(std::int32_t type = kTypeNumber) : CGAXOGeometricRepresentationItem(type) {}
  void AddDependents(EntityList& keys) const override { AddKeys(keys, elements); }

  std::int32_t elementCount = 0;
  // Points, curves, surfaces and sets.
  std::vector<CEntityKey> elements;
  // Kept as stored; the toolkit never gives them.
  std::int32_t further1 = -1, further2 = -1;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOGeometricCurveSet : public CGAXOGeometricSet {
public:
  static constexpr std::int32_t kTypeNumber = 2031;
  explicit CGAXOGeometricCurveSet(std::int32_t type = kTypeNumber) : CGAXOGeometricSet(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOGeometricSetReplica : public CGAXOGeometricSet {
public:
  static constexpr std::int32_t kTypeNumber = 2030;
  explicit CGAXOGeometricSetReplica(std::int32_t type = kTypeNumber) : CGAXOGeometricSet(type) {}
  // The parent and the transformation, not the elements of its own set part.
  void AddDependents(EntityList& keys) const override;

  CEntityKey parentSet;
  CEntityKey transformation;

protected:
  // Repeats the set's first further value after the references; the second reading wins.
  void Fields(RecordFields& fields) override;
};
