#include "Formats/IGES/Entities/Surfaces/IGESBoundary.h"

#include "Database/EntityDatabase.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Templates/TypedDtbObjectPtrW.h"

void IGESBoundary::Fields(RecordFields& fields) {
  fields.Version();
  IGESCurveonaParametricSurface::Fields(fields);
  fields.Int(boundaryType);
  fields.Int(boundaryPreference);
  fields.Ref(boundarySurface);
  fields.Int(count);
  fields.Keys(curves);
  fields.Ints(senses);
  fields.KeyGrid(parameterCurves);
  fields.Keys(parameterComposites);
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
