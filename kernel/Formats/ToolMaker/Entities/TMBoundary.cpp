#include "Formats/ToolMaker/Entities/TMBoundary.h"

#include "Runtime/TextFormat.h"
#include "Formats/ToolMaker/Entities/TMPCurve.h"
#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

namespace {
constexpr int kNameCharacters = 12;
constexpr int kMemberWords = 8;
}  // namespace

void TMBoundary::ReadFromRecord(TMRecordPtr& record, EntityList&) {
  const TMDirectoryEntry entry = record.ReadHeader();
  if (entry.Count2() < -1) RefuseTMItem(__LINE__);
  const std::int64_t count = static_cast<std::int64_t>(entry.Count2()) + 1;
  record.RequireWords(count * kMemberWords);
  members.clear();
  for (std::int64_t i = 0; i < count; ++i) {
    const CString name = record.ReadText(kNameCharacters);
    const std::int32_t number = record.ReadIntOrBlank();
    const CEntityKey key = record.LookupName(name, number);
    record.SkipWords(4);
    if (IsTMCurveReference(*this, key))
      members.push_back(key);
    else
      LogTMWarning(*this, Format(u"The pcurve %s(%d) which is a member of the boundary %s(%d) does not exist.", name,
                                 number, entry.Name(), entry.Number()));
  }
  if (entry.Count2() != -1) ReadTrailer(record);
}

void TMBoundary::AddDependents(EntityList& keys) const {
  for (const CEntityKey key : members) keys.Add(key);
}

void TMBoundary::Fields(RecordFields& fields) {
  fields.Version();
  TMBase::Fields(fields);
  fields.Keys(members);
}

