#include "Formats/GAXO/Entities/GAXOBase.h"

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Formats/VDA/Entities/VDABase.h"

namespace {
constexpr std::int32_t kVersion = 1;
}  // namespace

void GAXOFields::Version() {
  if (writing_) {
    archive_.WriteInt(kVersion);
  } else if (archive_.ReadInt() != kVersion) {
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  }
}

void GAXOFields::Int(std::int32_t& value) {
  if (writing_)
    archive_.WriteInt(value);
  else
    archive_.ReadInt(value);
}

void GAXOFields::Bool(bool& value) {
  if (writing_)
    archive_.WriteBool(value);
  else
    archive_.ReadBool(value);
}

void GAXOFields::Real(double& value) {
  if (writing_)
    archive_.WriteDouble(value);
  else
    archive_.ReadDouble(value);
}

void GAXOFields::Point(CVector3d& point) {
  Real(point.x);
  Real(point.y);
  Real(point.z);
}

void GAXOFields::Ref(CEntityKey& key) {
  if (writing_)
    archive_.WriteEntityReference(key);
  else
    archive_.ReadEntityReference(key);
}

void GAXOFields::Text(CString& text) {
  if (writing_)
    archive_.WriteString(text);
  else
    archive_.ReadString(text);
}

void GAXOFields::Ints(std::vector<std::int32_t>& values) {
  if (writing_)
    VDAArchive::WriteInts(archive_, values);
  else
    VDAArchive::ReadInts(archive_, values);
}

void GAXOFields::Reals(std::vector<double>& values) {
  if (writing_)
    VDAArchive::WriteReals(archive_, values);
  else
    VDAArchive::ReadReals(archive_, values);
}

void GAXOFields::Keys(std::vector<CEntityKey>& keys) {
  if (writing_)
    VDAArchive::WriteKeys(archive_, keys);
  else
    VDAArchive::ReadKeys(archive_, keys);
}

void GAXOFields::RealGrid(std::vector<std::vector<double>>& rows) {
  if (writing_)
    VDAArchive::WriteRealLists(archive_, rows);
  else
    VDAArchive::ReadRealLists(archive_, rows);
}

void GAXOFields::KeyGrid(std::vector<std::vector<CEntityKey>>& rows) {
  if (writing_)
    VDAArchive::WriteKeyLists(archive_, rows);
  else
    VDAArchive::ReadKeyLists(archive_, rows);
}

void CGAXOBase::Write(EntityArchive& archive) const {
  GAXOFields fields(archive, true);
  // The walk only reads the members when writing.
  const_cast<CGAXOBase*>(this)->Fields(fields);
}

void CGAXOBase::Read(EntityArchive& archive) {
  GAXOFields fields(archive, false);
  Fields(fields);
}

void CGAXOBase::Fields(GAXOFields& fields) {
  fields.Version();
  if (fields.Writing())
    CGeometryBase::WriteBase(fields.Archive());
  else
    CGeometryBase::Read(fields.Archive());
  fields.Int(blankStatus);
  fields.Int(subordinateStatus);
}

bool CGAXOBase::IsSelectable(bool includeHidden, bool includePhysicallyDependent) const {
  if (!includePhysicallyDependent && subordinateStatus != 0 && subordinateStatus != 2) return false;
  return includeHidden || blankStatus == 0;
}

void AddKey(EntityList& keys, CEntityKey key) { keys.Add(key); }

void AddKeys(EntityList& keys, const std::vector<CEntityKey>& list) {
  for (const CEntityKey key : list) keys.Add(key);
}
