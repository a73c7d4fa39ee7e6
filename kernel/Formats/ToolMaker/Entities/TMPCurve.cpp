#include "Formats/ToolMaker/Entities/TMPCurve.h"

#include "Database/EntityDatabase.h"
#include "Runtime/LogSink.h"
#include "Runtime/TextFormat.h"
#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

namespace {
constexpr int kNameCharacters = 12;
constexpr int kGroup = 4;
constexpr std::int32_t TMBoundaryType = 1018;

// The surface name is stored as its three groups of four characters in reverse order.
CString UnreverseName(const CString& read) {
  CString padded = read;
  while (padded.GetLength() < kNameCharacters) padded += u' ';
  CString name = padded.Mid(2 * kGroup, kGroup) + padded.Mid(kGroup, kGroup) + padded.Mid(0, kGroup);
  return name.Trim();
}
}  // namespace

void LogTMWarning(const CEntityBase& entity, const CString& text) {
  if (CEntityDatabase* database = entity.GetDatabase()) database->LogLine(LogSeverity::Warning, text);
}

// Curves on surfaces and boundaries name each other by name; one that named itself, or a chain that came back,
// would be followed without end, so such names count as missing.
bool IsTMCurveReference(const CEntityBase& entity, CEntityKey key) {
  if (key.IsNull() || key == entity.Key()) return false;
  const CEntityDatabase* database = entity.GetDatabase();
  return !database || database->GetEntityTypeNumber(key) != TMBoundaryType;
}

bool IsTMSurfaceReference(const CEntityBase& entity, CEntityKey key) {
  if (!IsTMCurveReference(entity, key)) return false;
  const CEntityDatabase* database = entity.GetDatabase();
  return !database || database->GetEntityTypeNumber(key) != TMPCurve::kTypeNumber;
}

void TMPCurve::ReadFromRecord(TMRecordPtr& record, EntityList&) {
  const TMDirectoryEntry entry = record.ReadHeader();
  if (entry.Count1() < -1) RefuseTMItem(__LINE__);
  const std::int64_t count = static_cast<std::int64_t>(entry.Count1()) + 1;
  record.RequireWords(count * 2);
  uvPoints.resize(static_cast<std::size_t>(count));
  for (CVector2d& uv : uvPoints) {
    uv.x = record.ReadReal();
    uv.y = record.ReadReal();
  }
  if (entry.Count1() == -1) return;
  record.SkipWords(2);
  uRange.min = record.ReadReal();
  vRange.max = record.ReadReal();
  const std::int32_t number = record.ReadIntOrBlank();
  const CString name = UnreverseName(record.ReadText(kNameCharacters));
  if (name.IsEmpty()) return;
  surface = record.LookupName(name, number);
  if (!IsTMSurfaceReference(*this, surface)) surface = CEntityKey();
  if (surface.IsNull())
    LogTMWarning(*this, Format(u"The part surface %s(%d), required by pcurve %s(%d) does not exist.", name, number,
                               entry.Name(), entry.Number()));
}

void TMPCurve::AddDependents(EntityList& keys) const {
  if (!surface.IsNull()) keys.Add(surface);
}

void TMPCurve::Fields(RecordFields& fields) {
  fields.Version();
  TMBase::Fields(fields);
  fields.Ref(surface);
  fields.List(uvPoints, 16, [&fields](CVector2d& uv) {
    fields.Real(uv.x);
    fields.Real(uv.y);
  });
}

