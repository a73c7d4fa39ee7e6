/*
 * Declares three entities that hold plain coordinates and share one pattern: a type number passed
 * to the base, InputVDARecord to fill the members from a statement, and Fields to enumerate them.
 */
#pragma once
// The point statements of VDA-FS: POINT, PSET (a point sequence) and MDI (points with a vector each).

#include "Formats/VDA/Entities/VDABase.h"

class VDAPoint : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8116;
  VDAPoint() : CVDABase(kTypeNumber) {}
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  double x = 0.0, y = 0.0, z = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class VDAPointSequence : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8106;
  VDAPointSequence() : CVDABase(kTypeNumber) {}
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  std::int32_t count = 0;
  // Parallel lists: after a complete read each holds count values.
  std::vector<double> x, y, z;

protected:
  void Fields(RecordFields& fields) override;
};

class VDAPointVectorSequence : public CVDABase {
public:
  static constexpr std::int32_t kTypeNumber = 8107;
  VDAPointVectorSequence() : CVDABase(kTypeNumber) {}
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  std::int32_t count = 0;
  // Six parallel lists, filled together, so the vector of a point has the same index as the point
  // itself.
  std::vector<double> x, y, z, dx, dy, dz;

protected:
  void Fields(RecordFields& fields) override;
};
