#include "Formats/GAXO/Import/ParasolidFile.h"

#include <cstring>

#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Formats/GAXO/Entities/GAXOCurves.h"
#include "Formats/GAXO/Entities/GAXOSurfaces.h"
#include "Formats/GAXO/Import/GAXOFileMake.h"
#include "Formats/GAXO/Import/ToolkitReadScope.h"
#include "Formats/GAXO/Toolkit/ToolkitBinding.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"

namespace {

constexpr std::int32_t kMaxCount = 1 << 24;

int IgnoreProgress(int) { return 0; }

}  // namespace

bool CParasolidFile::IsParasolidFile(const CString& path) {
  return HasExtension(path, {u".x_t", u".x_b", u".hsf", u".hmf"});
}

bool CParasolidFile::Open(CEntityDatabase& database, const CString& fileName, EntityList& results,
                          CProgressScope& progress, EntityList&) {
  const CToolkitFunctions* toolkit = GetToolkit();
  if (!IsParasolidFile(fileName) || !toolkit) return false;
  SetToolkit(toolkit);
  const std::string path = fileName.ToUtf8();
  const std::string schema = ToolkitSideFile(u"Schema");
  const std::string log = ToolkitSideFile(u"test.log");
  std::int32_t out = 0;
  if (toolkit->init_read_parasolid_zel(path.c_str(), log.c_str(), schema.c_str(), &out, IgnoreProgress, 1) != 0)
    return false;
  const CToolkitScope end([toolkit] { toolkit->fin_traitement_parasolidr(); });
  if (void* configuration = toolkit->GetDatakitConfig()) {
    const std::int32_t zero = 0;
    std::memcpy(static_cast<unsigned char*>(configuration) + 3624, &zero, sizeof zero);
  }
  return ReadBodies(database, results, progress);
}

bool CParasolidFile::ReadBodies(CEntityDatabase& database, EntityList& results, CProgressScope& progress) {
  const CToolkitFunctions& t = *toolkit_;
  Attach(&database, &results, static_cast<const TkColourTable*>(t.GetDatakitColours()));
  sourceKey_ = CreateSourceEntity(&database, path_, CString(), CString(), 1.0f);
  const auto* state = static_cast<const TkParasolidReadState*>(t.get_xmt_lect());
  const std::int32_t bodies = state ? state->bodyCount : 0;
  if (bodies < 0 || bodies > kMaxCount || (bodies > 0 && !state->bodies)) {
    WarnMalformed("Parasolid read state", "its body count is negative or too large, or its bodies are missing");
    return true;
  }
  for (std::int32_t i = 0; i < bodies; ++i) {
    std::int32_t shellCount = 0;
    void** shells = nullptr;
    const int refused = t.lire_body_zel(i, &shellCount, &shells);
    {
      // Each body's shell array is freed, whatever ends its reading.
      const CToolkitScope release([&] { t.dtk_free(shells); });
      if (refused == 0 && shellCount != 0) {
        if (shellCount < 0 || shellCount > kMaxCount || !shells) {
          WarnMalformed("Parasolid body", "its shell count is negative or too large, or its shells are missing");
          shellCount = 0;
        }
        const float n = static_cast<float>(shellCount), nb = static_cast<float>(bodies);
        for (std::int32_t j = 0; j < shellCount; ++j) {
          const float end = (static_cast<float>(i) + static_cast<float>(j + 1) / n) / nb;
          {
            CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::MainStage, end);
            ConvertShell(static_cast<TkSelect*>(shells[j]), &stage);
          }
          shells[j] = t.fre_shell(shells[j]);
          progress.SetProgress(end);
        }
      }
    }
    t.free_body_zel(state->bodies[i]);
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(bodies));
  }
  return true;
}

void CParasolidFile::RegisterEntity(CEntityKey key, const ToolkitRecordHeader* header) {
  if (!header || header->level != -1) return CGAXOFile::RegisterEntity(key, header);
  ToolkitRecordHeader adjusted = *header;
  adjusted.level = 0;
  CGAXOFile::RegisterEntity(key, &adjusted);
}

CEntityKey CParasolidFile::ConvertFace(const TkFace* record) {
  if (!record) return {};
  if (record->boundedSurface) {
    ConvertFaceBoundaries(record->boundedSurface);
    return {};
  }
  switch (record->kind) {
    case ToolkitKind::OrientedFace:
      return ConvertOrientedFaceToBoundedSurface(static_cast<TkOrientedFace*>(record->record), record);
    case ToolkitKind::AdvancedFace:
      return ConvertAdvancedFaceToBoundedSurface(static_cast<TkAdvancedFace*>(record->record), record);
    default: return {};
  }
}

CEntityKey CParasolidFile::ConvertFaceBoundaries(const TkCurveBoundedSurface* record) {
  return ConvertFaceFromParameterSpace(record);
}

CEntityKey CParasolidFile::BoundedSurface(const ToolkitRecordHeader* status, CEntityKey basis,
                                          std::vector<CEntityKey> boundaries, const TkFace* named) {
  const CEntityKey key = Create<CGAXOCurveBoundedSurface>(status, [&](CGAXOCurveBoundedSurface& e) {
    e.basisSurface = basis;
    e.boundaryCount = static_cast<std::int32_t>(boundaries.size());
    e.implicitOuter = boundaries.empty();
    e.boundaries = std::move(boundaries);
  });
  RegisterEntity(key, &named->header);
  return key;
}

CEntityKey CParasolidFile::ConvertAdvancedFaceToBoundedSurface(const TkAdvancedFace* face, const TkFace* named) {
  if (!face) return {};
  const Visit visit(*this, face, "advanced face");
  if (!visit || !CountIsSound("advanced face", face->count, face->bounds)) return {};
  std::vector<CEntityKey> boundaries;
  for (std::int32_t i = 0; i < face->count; ++i) boundaries.push_back(ConvertFaceBoundToBoundary(face->bounds[i]));
  const CEntityKey basis = ConvertSurfaceRecord(face->faceGeometry);
  return BoundedSurface(&face->header, basis, std::move(boundaries), named);
}

CEntityKey CParasolidFile::ConvertOrientedFaceToBoundedSurface(const TkOrientedFace* face, const TkFace* named) {
  if (!face) return {};
  const Visit visit(*this, face, "oriented face");
  if (!visit || !CountIsSound("oriented face", face->count, face->bounds)) return {};
  // Without bounds of its own it is the advanced face it orients.
  if (face->count == 0 && face->faceElement && face->faceElement->kind == ToolkitKind::AdvancedFace)
    return ConvertAdvancedFaceToBoundedSurface(static_cast<TkAdvancedFace*>(face->faceElement->record), named);
  std::vector<CEntityKey> boundaries;
  for (std::int32_t i = 0; i < face->count; ++i) boundaries.push_back(ConvertFaceBoundToBoundary(face->bounds[i]));
  const CEntityKey basis = CGAXOFile::ConvertFace(face->faceElement);
  return BoundedSurface(&face->header, basis, std::move(boundaries), named);
}

CEntityKey CParasolidFile::ConvertFaceBoundToBoundary(const TkFaceBound* bound) {
  if (!bound) return {};
  const TkEdgeLoop* loop = bound->loop ? static_cast<TkEdgeLoop*>(bound->loop->record) : nullptr;
  std::vector<CEntityKey> segments;
  if (loop) {
    const Visit visit(*this, loop, "edge loop");
    if (!visit || !CountIsSound("edge loop", loop->count, loop->edges)) return {};
    for (std::int32_t i = 0; i < loop->count; ++i) segments.push_back(ConvertEdgeToSegment(loop->edges[i]));
  }
  const auto count = static_cast<std::int32_t>(segments.size());
  if (bound->kind == ToolkitKind::FaceOuterBound)
    return Make<CGAXOOuterBoundaryCurve>(&bound->header, [&](CGAXOOuterBoundaryCurve& e) { e.Set(count, segments, -1); });
  return Make<CGAXOBoundaryCurve>(&bound->header, [&](CGAXOBoundaryCurve& e) { e.Set(count, segments, -1); });
}

CEntityKey CParasolidFile::ConvertEdgeToSegment(const TkOrientedEdge* edge) {
  if (!edge) return {};
  const TkEdgeCurve* curve = edge->edge ? static_cast<TkEdgeCurve*>(edge->edge->record) : nullptr;
  const CEntityKey parent = ConvertEdgeGeometry(curve);
  return Make<CGAXOCompositeCurveSegment>(&edge->header, [&](CGAXOCompositeCurveSegment& e) {
    e.transition = 1;
    e.sameSense = -1;
    e.parentCurve = parent;
  });
}

CEntityKey CParasolidFile::ConvertEdgeGeometry(const TkEdgeCurve* edge) {
  if (!edge) return {};
  // The library gives an edge's curve as a surface curve nesting a rational B-spline: that spline is the edge.
  const TkEntity* geometry = edge->geometry;
  if (geometry && geometry->kind == ToolkitKind::SurfaceCurve && geometry->record) {
    const TkEntity* curve = static_cast<TkSurfaceCurve*>(geometry->record)->curve3D;
    if (curve && curve->kind == ToolkitKind::NestedCurve && curve->record) {
      const TkEntity* nested = static_cast<TkEntity*>(static_cast<TkSelect*>(curve->record)->record);
      if (nested && nested->kind == ToolkitKind::RationalBSplineCurveWithKnots)
        return CGAXOFile::ConvertRationalBSplineCurveWithKnots(
            static_cast<TkRationalBSplineCurveWithKnots*>(nested->record));
    }
  }
  if (database_) database_->LogLine(LogSeverity::Warning, LoadResourceString(MessageId::UnrecognisedCurve));
  return CGAXOFile::ConvertEdgeCurve(edge);
}
