#include "Formats/IGES/Entities/Surfaces/IGESBoundary.h"

#include "Database/EntityDatabase.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/IGESArchiveFields.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Templates/TypedDtbObjectPtrW.h"

void IGESBoundary::Write(EntityArchive& archive) const {
  iges_archive::WriteVersion(archive, 1);
  IGESCurveonaParametricSurface::Write(archive);
  archive.WriteInt(boundaryType);
  archive.WriteInt(boundaryPreference);
  archive.WriteEntityReference(boundarySurface);
  archive.WriteInt(count);
  iges_archive::WriteKeys(archive, curves);
  archive.WriteInt(static_cast<std::int32_t>(senses.size()));
  for (std::int32_t sense : senses) archive.WriteInt(sense);
  archive.WriteInt(static_cast<std::int32_t>(parameterCurves.size()));
  for (const auto& list : parameterCurves) iges_archive::WriteKeys(archive, list);
  iges_archive::WriteKeys(archive, parameterComposites);
}

void IGESBoundary::Read(EntityArchive& archive) {
  iges_archive::ReadVersion(archive, {1});
  IGESCurveonaParametricSurface::Read(archive);
  archive.ReadInt(boundaryType);
  archive.ReadInt(boundaryPreference);
  archive.ReadEntityReference(boundarySurface);
  archive.ReadInt(count);
  iges_archive::ReadKeys(archive, curves);
  const std::int32_t senseCount = archive.ReadInt();
  if (senseCount < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  senses.clear();
  for (std::int32_t i = 0; i < senseCount; ++i) senses.push_back(archive.ReadInt());
  const std::int32_t listCount = archive.ReadInt();
  if (listCount < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  parameterCurves.clear();
  for (std::int32_t i = 0; i < listCount; ++i) iges_archive::ReadKeys(archive, parameterCurves.emplace_back());
  iges_archive::ReadKeys(archive, parameterComposites);
}

bool IGESBoundary::ReadParameters(CIGESRecordPtr& cursor, EntityList& created) {
  boundaryType = cursor.ReadInteger();
  boundaryPreference = cursor.ReadInteger();
  boundarySurface = cursor.ReadPointer();
  // Each curve brings at least its pointer, its sense and its piece count.
  count = cursor.ReadCount(6);
  curves.clear();
  senses.clear();
  parameterCurves.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    curves.push_back(cursor.ReadPointer());
    senses.push_back(cursor.ReadInteger());
    const std::int32_t pieces = cursor.ReadCount(2);
    auto& list = parameterCurves.emplace_back();
    for (std::int32_t k = 0; k < pieces; ++k) list.push_back(cursor.ReadPointer());
  }
  ReadParameterTrailer(cursor);
  CheckRecordEnd(cursor);
  BuildCompositeCurves(created);
  return true;
}

CEntityKey IGESBoundary::CreateComposite(const std::vector<CEntityKey>& pieces, const std::vector<int>* flags) {
  CEntityKey key;
  CEntityHolderW<IGESCompositeCurve> composite(GetDatabase(), key, 102);
  composite->SetSourceReference(GetSourceReference());
  composite->SetCurves(pieces, flags);
  return key;
}

void IGESBoundary::BuildCompositeCurves(EntityList& created) {
  CorrectFormNumber(0, 0, 0);
  const std::vector<int> flags(senses.begin(), senses.end());
  modelCurve = CreateComposite(curves, &flags);
  created.Add(modelCurve);
  parameterComposites.clear();
  parameterCurve = CEntityKey();
  if (boundaryType == 1) {
    for (const auto& pieces : parameterCurves) {
      parameterComposites.push_back(CreateComposite(pieces, nullptr));
      created.Add(parameterComposites.back());
    }
    parameterCurve = CreateComposite(parameterComposites, &flags);
    created.Add(parameterCurve);
  }
  surface = boundarySurface;
  // The boundary's convention (1 model space) turned into the curve-on-surface one (1 parameter space).
  preference = ((boundaryPreference & 1) << 1) | ((boundaryPreference & 2) >> 1);
  creation = 0;
}

void IGESBoundary::AddDependents(EntityList& keys) const {
  keys.Add(boundarySurface);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    keys.Add(curves[i]);
    if (i < parameterCurves.size())
      for (CEntityKey key : parameterCurves[i]) keys.Add(key);
  }
}
