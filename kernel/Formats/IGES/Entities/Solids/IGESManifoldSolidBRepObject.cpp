/*
 * Reads a solid's shell references and, once loading completes, turns the faces of those shells
 * into bounded surfaces. CompleteLoad checks all the shells first, then passes each face of the
 * right type to BuildBoundedSurface. That method has FaceEdgesInRange check the loops and edge
 * lists before it creates anything, because it indexes them without further tests. New entities go
 * into the caller's created list, and the surfaces are also recorded in builtSurfaces, which is
 * archived with the solid.
 */
#include "Formats/IGES/Entities/Solids/IGESManifoldSolidBRepObject.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Entities/Solids/IGESBRepTopology.h"
#include "Formats/IGES/Entities/Surfaces/IGESBoundedSurface.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kFaceType = 510, kLoopType = 508, kEdgeListType = 504;
constexpr std::int32_t kShellType = 514;

void CopyAttributes(const IGESBase& from, IGESBase& to) {
  const CEntityAttributesHolderR source(from, true);
  CEntityAttributesHolderW target(to, true);
  target->CopyFrom(*source);
}

}  // namespace

void IGESManifoldSolidBRepObject::Fields(RecordFields& fields) {
  fields.Version();
  IGESBase::Fields(fields);
  fields.Ref(shell);
  fields.Bool(shellForward);
  fields.Int(voidCount);
  fields.Keys(voids);
  fields.Flags(voidForward);
  fields.KeyList(builtSurfaces);
}

// Unlike the topology entities, the solid keeps its transformation, and its level is left alone
// too.
bool IGESManifoldSolidBRepObject::CheckDirectoryEntry(CIGESFile& file) {
  SetLineFontDefinition(CEntityKey());
  SetView(CEntityKey());
  if (GetDatabase()) {
    CEntityAttributesHolderW attributes(*this, true);
    attributes->SetLineWeight(0);
  }
  return IGESCurveEntity::CheckDirectoryEntry(file);
}

CEntityKey IGESManifoldSolidBRepObject::ReadShellPointer(CIGESRecordPtr& cursor, bool fixPointers) {
  if (!fixPointers) return cursor.ReadPointer();
  // That system points one directory entry past its shells.
  const std::int32_t number = cursor.ReadInteger();
  CIGESFile* file = cursor.File();
  // Without a file the number cannot be resolved; CompleteLoad later refuses the null key.
  if (!file) return {};
  const CEntityKey named = file->KeyOfPointer(number);
  // The number is tried as written first, so a correct pointer from that system still works.
  // Otherwise the entry before it is used: 15 becomes 13, since a directory entry takes up two
  // sequence numbers.
  if (!named.IsNull() && GetDatabase()->GetEntityTypeNumber(named) == kShellType) return named;
  return file->KeyOfPointer(number - 2);
}

bool IGESManifoldSolidBRepObject::ReadParameters(CIGESRecordPtr& cursor, EntityList&) {
  // Decided once for the record, so the outer shell and the voids are read by the same rule.
  const bool fixPointers = ShellPointerFixTest(FileSendingSystem());
  shell = ReadShellPointer(cursor, fixPointers);
  shellForward = cursor.ReadLogical();
  voidCount = cursor.ReadCount(4);
  voids.clear();
  voidForward.clear();
  for (std::int32_t i = 0; i < voidCount; ++i) {
    // Key and flag are appended together, which keeps voids and voidForward parallel.
    voids.push_back(ReadShellPointer(cursor, fixPointers));
    voidForward.push_back(cursor.ReadLogical());
  }
  FinishRecord(cursor);
  return true;
}

// The holder fills in the null key when it creates the entity. The caller must add the returned
// key to its created list, as that is not done here.
CEntityKey IGESManifoldSolidBRepObject::MakeCompositeCurve(const std::vector<CEntityKey>& curves,
                                                           const std::vector<int>* codes) {
  CEntityKey key;
  CEntityHolderW<IGESCompositeCurve> composite(GetDatabase(), key, 102);
  composite->SetSourceReference(GetSourceReference());
  composite->SetCurves(curves, codes);
  return key;
}

bool IGESManifoldSolidBRepObject::TopologyOfType(CEntityKey key, std::int32_t type, std::int32_t record) {
  // A null key counts as type 0 and is never looked up; it matches none of the expected types and
  // so ends in the warning.
  const std::int32_t found = key.IsNull() ? 0 : GetDatabase()->GetEntityTypeNumber(key);
  if (found == type) return true;
  // A damaged file may point anywhere: opening the entity as the type the B-rep expects would fail the load.
  GetDatabase()->LogLine(CInputOutputFile::kWarning,
                         FormatResourceString(MessageId::TopologyOfAnotherType, record, found, type));
  return false;
}

// Establishes what BuildBoundedSurface relies on: every loop key is a loop, its per-use lists are
// equally long, and every edge use names an existing edge of a real edge list. The first failure
// rejects the whole face.
bool IGESManifoldSolidBRepObject::FaceEdgesInRange(const IGESFace& face) {
  CEntityDatabase* database = GetDatabase();
  for (CEntityKey loopKey : face.loops) {
    if (!TopologyOfType(loopKey, kLoopType, face.GetDirectorySequenceNumber())) return false;
    const CEntityHolderR<IGESLoop> loop(database, loopKey, true);
    // A loop whose record failed part way stays in the database with its edge uses half read.
    const std::size_t uses = loop->types.size();
    if (loop->lists.size() != uses || loop->indexes.size() != uses || loop->forward.size() != uses ||
        loop->parameterCurves.size() != uses) {
      database->LogLine(CInputOutputFile::kWarning,
                        FormatResourceString(MessageId::LoopNotReadWhole, loop->GetDirectorySequenceNumber(),
                                             face.GetDirectorySequenceNumber()));
      return false;
    }
    for (std::size_t k = 0; k < loop->types.size(); ++k) {
      // Other uses name no edge, so their list and index are not examined.
      if (loop->types[k] != 0) continue;
      if (!TopologyOfType(loop->lists[k], kEdgeListType, loop->GetDirectorySequenceNumber())) return false;
      const CEntityHolderR<IGESEdgeList> edges(database, loop->lists[k], true);
      const std::int32_t index = loop->indexes[k];
      // Indexes count from 1, so a list of three curves accepts 1 to 3. The actual list length is
      // tested because the stored count is set before the list is filled.
      if (index < 1 || index > static_cast<std::int32_t>(edges->curves.size())) {
        database->LogLine(CInputOutputFile::kWarning,
                          FormatResourceString(MessageId::EdgeOutOfRange, loop->GetDirectorySequenceNumber(), index,
                                               static_cast<std::int32_t>(edges->curves.size()),
                                               face.GetDirectorySequenceNumber()));
        return false;
      }
    }
  }
  return true;
}

// Makes one bounded surface for the face and one curve on the surface for each loop. Every edge
// use adds its model curve, and its parameter curves where it has them.
void IGESManifoldSolidBRepObject::BuildBoundedSurface(CEntityKey faceKey, EntityList& created) {
  CEntityDatabase* database = GetDatabase();
  const CEntityHolderR<IGESFace> face(database, faceKey, true);
  // Must come before the holder below, so that a rejected face leaves no partly built entity
  // behind.
  if (!FaceEdgesInRange(*face)) return;
  CEntityKey boundedKey;
  CEntityHolderW<IGESBoundedSurface> bounded(database, boundedKey, 143);
  bounded->SetSourceReference(GetSourceReference());
  CopyAttributes(*face, *bounded);
  bounded->SetTransformation(face->GetTransformation());
  bounded->SetDirectorySequenceNumber(face->GetDirectorySequenceNumber());
  // Starts as 1, meaning every boundary has parameter curves; a single loop lacking them lowers it
  // to 0 for the whole surface.
  bounded->boundedType = 1;
  bounded->surface = face->surface;
  bounded->count = static_cast<std::int32_t>(face->loops.size());
  // Sized up front so that boundary j belongs to loop j.
  bounded->boundaries.assign(face->loops.size(), CEntityKey());
  bounded->origin = IGESBoundedSurface::kBuiltFromBRepFace;
  for (std::size_t j = 0; j < face->loops.size(); ++j) {
    const CEntityHolderR<IGESLoop> loop(database, face->loops[j], true);
    CEntityKey curveKey;
    CEntityHolderW<IGESCurveonaParametricSurface> curve(database, curveKey, 142);
    curve->SetSourceReference(GetSourceReference());
    CopyAttributes(*loop, *curve);
    curve->SetTransformation(loop->GetTransformation());
    std::vector<CEntityKey> modelCurves, parameterCurves;
    std::vector<int> modelCodes, parameterCodes;
    bool allParametric = true;
    for (std::size_t k = 0; k < loop->types.size(); ++k) {
      const int code = loop->forward[k] ? 1 : 2;
      if (loop->types[k] == 0) {
        const CEntityHolderR<IGESEdgeList> edges(database, loop->lists[k], true);
        // Index 1 is element 0; the range was checked before building began.
        modelCurves.push_back(edges->curves[static_cast<std::size_t>(loop->indexes[k] - 1)]);
        modelCodes.push_back(code);
      }
      const auto& pieces = loop->parameterCurves[k];
      if (pieces.size() == 1) {
        parameterCurves.push_back(pieces.front());
        parameterCodes.push_back(code);
      } else if (pieces.size() > 1) {
        // Several pieces become one composite, so the use still contributes one curve and one
        // direction code to the loop's own composite.
        const CEntityKey chained = MakeCompositeCurve(pieces, nullptr);
        created.Add(chained);
        parameterCurves.push_back(chained);
        parameterCodes.push_back(code);
      } else if (loop->types[k] != 1) {
        // An edge without a parameter curve spoils the set, while a vertex use may go without.
        // With curve counts 1, 2 and 0 on three edges, the loop gets three model curves but no
        // parameterCurve, and the surface ends with boundedType 0.
        allParametric = false;
      }
    }
    curve->modelCurve = MakeCompositeCurve(modelCurves, &modelCodes);
    created.Add(curve->modelCurve);
    if (allParametric) {
      curve->parameterCurve = MakeCompositeCurve(parameterCurves, &parameterCodes);
      created.Add(curve->parameterCurve);
    } else {
      bounded->boundedType = 0;
    }
    curve->creation = 0;
    curve->surface = face->surface;
    // With no parameter curve set, 2 states a preference for the model curve; 0 leaves the choice
    // open.
    curve->preference = allParametric ? 0 : 2;
    bounded->boundaries[j] = curveKey;
    created.Add(curveKey);
  }
  created.Add(boundedKey);
  builtSurfaces.Append(boundedKey);
}

// Validates the outer shell and all voids before building, so one bad reference fails the load
// with no surface made.
bool IGESManifoldSolidBRepObject::CompleteLoad(EntityList& created) {
  IGESBase::CompleteLoad(created);
  CEntityDatabase* database = GetDatabase();
  std::vector<CEntityKey> shells = {shell};
  shells.insert(shells.end(), voids.begin(), voids.end());
  const std::int32_t record = GetDirectorySequenceNumber();
  for (CEntityKey key : shells) {
    // Tested ahead of the type, since a solid is not a shell either and would otherwise get the
    // less exact message.
    if (key == Key()) {
      database->LogLine(CInputOutputFile::kError, FormatResourceString(MessageId::ReferencesItself, record));
      return false;
    }
    if (key.IsNull() || database->GetEntityTypeNumber(key) != kShellType) {
      database->LogLine(CInputOutputFile::kError, FormatResourceString(MessageId::NoShell, record));
      return false;
    }
  }
  for (CEntityKey key : shells) {
    std::vector<CEntityKey> faces;
    {
      // The faces are copied out in a short scope, so the shell is not held open while building
      // adds entities to the database.
      const CEntityHolderR<IGESShell> held(database, key, true);
      faces = held->faces;
    }
    const std::int32_t shellRecord = [&] {
      const CEntityHolderR<IGESShell> held(database, key, true);
      return held->GetDirectorySequenceNumber();
    }();
    // A key that is not a face is skipped with a warning, and the remaining faces are still built.
    for (CEntityKey face : faces)
      if (TopologyOfType(face, kFaceType, shellRecord)) BuildBoundedSurface(face, created);
  }
  return true;
}
