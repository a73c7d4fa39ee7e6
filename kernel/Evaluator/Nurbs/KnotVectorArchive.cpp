#include "Evaluator/Nurbs/KnotVectorArchive.h"

#include "Runtime/Exceptions.h"

namespace {
constexpr std::int32_t kKnotVectorVersion = 1;
}

void WriteKnotVector(EntityArchive& archive, const CKnotVector& knots) {
  archive.WriteInt(kKnotVectorVersion);
  archive.WriteInt(knots.firstIndex);
  archive.WriteInt(static_cast<std::int32_t>(knots.values.size()));
  for (double k : knots.values) archive.WriteDouble(k);
}

void ReadKnotVector(EntityArchive& archive, CKnotVector& knots) {
  if (archive.ReadInt() != kKnotVectorVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  const std::int32_t first = archive.ReadInt();
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  // Grown as the knots arrive: a corrupt count fails on the short read, not on a huge allocation.
  std::vector<double> values;
  for (std::int32_t i = 0; i < count; ++i) values.push_back(archive.ReadDouble());
  knots.firstIndex = first;
  knots.values = std::move(values);
}
