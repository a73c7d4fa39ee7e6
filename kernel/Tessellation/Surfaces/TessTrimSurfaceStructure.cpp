#include "Tessellation/Surfaces/TessTrimSurfaceStructure.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Geometry/SortedLists.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Tessellation/Surfaces/CellTrimGrid.h"

namespace {

constexpr const char* kSourceFile = "Tessellation\\TessTrimSurfaceStructure";
constexpr int kMissingTessellationLine = 170;
constexpr int kBadNetLine = 0;
constexpr std::int32_t kBoundedSurfaceType = 143;
constexpr double kSnapFraction = 0.1111111111111111;

CEntityKey CurveKeyOf(const EvaPCurve* curve) {
  const CEntityBase* entity = curve ? curve->Entity() : nullptr;
  return entity ? entity->Key() : CEntityKey();
}

[[noreturn]] void ThrowBadNet() { ThrowAtSourceLocation(kSourceFile, kBadNetLine, MessageId::GenericAlgorithmFailure); }

}  // namespace

bool TrimmedResultIsBroken(bool evaluatorBroken, bool flaggedInput, bool loopsBuilt, std::int32_t failedCells) {
  return evaluatorBroken || flaggedInput || !loopsBuilt || failedCells != 0;
}

void CTessTrimSurfaceStructure::InitialiseArrays() {
  gridPoints = TrimArray<CVector3f>(ThreadHeapAllocator<CVector3f>());
  gridParams = TrimArray<CVector2d>(ThreadHeapAllocator<CVector2d>());
  trimLoops = TrimArray<CBoxedVertexList>(ThreadHeapAllocator<CBoxedVertexList>());
  for (auto* values : {&uLineValues, &vLineValues, &uGridValues, &vGridValues})
    *values = TrimArray<double>(ThreadHeapAllocator<double>());
  uBreakIndices = TrimArray<std::int32_t>(ThreadHeapAllocator<std::int32_t>());
  vBreakIndices = TrimArray<std::int32_t>(ThreadHeapAllocator<std::int32_t>());
  patches = TrimArray<CTessGridPatch>(ThreadHeapAllocator<CTessGridPatch>());
  strips = TrimArray<CTessStrip>(ThreadHeapAllocator<CTessStrip>());
  nodeWords = TrimArray<std::uint32_t>(ThreadHeapAllocator<std::uint32_t>());
}

CTessTrimSurfaceStructure::CTessTrimSurfaceStructure(CEntityDatabase* db, EvaTrimmedSurface& evaluator,
                                                     CEntityKey netEntityKey, const EntityList& pcurveKeys,
                                                     const CTrimSurfaceSettings& settings)
    : database(db),
      tolerance(settings.tolerance),
      largeTriangleSegmentLength(settings.largeTriangleSegmentLength),
      largeTriangleTolerance(settings.largeTriangleTolerance),
      surface(evaluator.BaseSurface()),
      isTrimmed(true),
      maxInsertions(settings.maxInsertions),
      netKey(netEntityKey) {
  InitialiseArrays();
  net = CTypedDtbObjectPtrR<CTessSimpleNet>(database, netKey, true);
  AssignPCurves(evaluator, pcurveKeys);
}

CTessTrimSurfaceStructure::CTessTrimSurfaceStructure(CEntityDatabase* db, CEntityKey netEntityKey,
                                                     const CTrimSurfaceSettings& settings, EvaSurface& evaluator)
    : database(db),
      tolerance(settings.tolerance),
      largeTriangleSegmentLength(settings.largeTriangleSegmentLength),
      largeTriangleTolerance(settings.largeTriangleTolerance),
      surface(&evaluator),
      maxInsertions(settings.maxInsertions),
      netKey(netEntityKey) {
  InitialiseArrays();
  net = CTypedDtbObjectPtrR<CTessSimpleNet>(database, netKey, true);
}

void CTessTrimSurfaceStructure::AssignPCurves(EvaTrimmedSurface& evaluator, const EntityList& pcurveKeys) {
  hasExterior = evaluator.ExteriorBoundaryIndicator() == 1;
  const int interiorCount = evaluator.InteriorBoundaryCount();
  interiorPCurves.clear();
  interiorPCurves.resize(static_cast<std::size_t>(std::max(interiorCount, 0)));
  int remaining = evaluator.ExteriorBoundaryIndicator() + interiorCount;
  CEntityKey untrimmedKey;
  const CEntityKey exteriorCurve = CurveKeyOf(evaluator.OuterBoundary());
  const auto& interiors = evaluator.InnerBoundaries();
  for (CEntityKey key : pcurveKeys) {
    CTypedDtbObjectPtrR<CTessPCurve> pcurve(database, key, true);
    const CEntityKey source = pcurve->sourceKey;
    const CEntityKey lying = pcurve->surfaceKey;
    if (hasExterior && source == exteriorCurve) {
      if (!exteriorPCurve) {
        exteriorPCurve = std::move(pcurve);
        exteriorPCurveKey = key;
        if (!lying.IsNull()) untrimmedKey = lying;
        --remaining;
        continue;
      }
      database->LogLine(LogSeverity::Error, FormatResourceString(MessageId::ExteriorTessellatedTwice));
    }
    for (std::size_t j = 0; j < interiorPCurves.size() && j < interiors.size(); ++j) {
      if (source != CurveKeyOf(interiors[j].get())) continue;
      if (interiorPCurves[j]) {
        database->LogLine(LogSeverity::Error, CString(u"Interior pcurve tessellated more than once."));
        continue;
      }
      interiorPCurves[j] = std::move(pcurve);
      interiorPCurveKeys.Append(key);
      if (!lying.IsNull()) untrimmedKey = lying;
      --remaining;
      break;
    }
  }
  if (!untrimmedKey.IsNull()) untrimmedSurface = CTypedDtbObjectPtrR<CTessUntrimmedSurface>(database, untrimmedKey, true);
  if (remaining != 0)
    ThrowAtSourceLocation(kSourceFile, kMissingTessellationLine, MessageId::FailedToFindTessellation);
}

void CTessTrimSurfaceStructure::ExtractGrid(double convergenceLimit) {
  const CTessSimpleNet& source = *net;
  const std::vector<CVector2d>& P = source.parameterPairs;
  if (source.constantULines.empty() || source.constantVLines.empty()) ThrowBadNet();
  auto at = [&](CGridVal w) -> const CVector2d& {
    const std::size_t i = static_cast<std::size_t>(GridVal::Index(w));
    if (i >= P.size()) ThrowBadNet();
    return P[i];
  };
  for (const auto* lines : {&source.constantULines, &source.constantVLines})
    for (const CBoxedVertexList& line : *lines)
      if (line.words.empty()) ThrowBadNet();
  const CBoxedVertexList& firstU = source.constantULines.front();
  const CBoxedVertexList& firstV = source.constantVLines.front();
  if (firstV.words.size() < 2 || firstU.words.size() < 2) ThrowBadNet();
  TrimArray<double> uLines(ThreadHeapAllocator<double>()), vLines(ThreadHeapAllocator<double>()),
      uGrid(ThreadHeapAllocator<double>()), vGrid(ThreadHeapAllocator<double>());
  for (const CBoxedVertexList& line : source.constantULines) uLines.push_back(at(line.words.front()).x);
  for (const CBoxedVertexList& line : source.constantVLines) vLines.push_back(at(line.words.front()).y);
  for (CGridVal w : firstV.words) uGrid.push_back(at(w).x);
  for (CGridVal w : firstU.words) vGrid.push_back(at(w).y);
  uLineValues.insert(uLineValues.end(), uLines.begin(), uLines.end());
  vLineValues.insert(vLineValues.end(), vLines.begin(), vLines.end());
  uGridValues.insert(uGridValues.end(), uGrid.begin(), uGrid.end());
  vGridValues.insert(vGridValues.end(), vGrid.begin(), vGrid.end());
  DeriveSnapTolerances(convergenceLimit);
  RebuildBreakIndices();
}

void CTessTrimSurfaceStructure::DeriveSnapTolerances(double convergenceLimit) {
  if (convergenceLimit == -1.0) return;
  auto snap = [&](const TrimArray<double>& values) {
    double m = values[1] - values[0];
    for (std::size_t i = 2; i < values.size(); ++i) m = std::min(m, values[i] - values[i - 1]);
    return m < 9 * convergenceLimit ? m * kSnapFraction : convergenceLimit;
  };
  uSnapTolerance = snap(uGridValues);
  vSnapTolerance = snap(vGridValues);
}

void CTessTrimSurfaceStructure::RebuildBreakIndices() {
  uBreakIndices.clear();
  vBreakIndices.clear();
  for (double x : uLineValues)
    uBreakIndices.push_back(IndexAtOrBelow(uGridValues.data(), static_cast<int>(uGridValues.size()), x));
  for (double x : vLineValues)
    vBreakIndices.push_back(IndexAtOrBelow(vGridValues.data(), static_cast<int>(vGridValues.size()), x));
}

void CTessTrimSurfaceStructure::ReindexGrid(double convergenceLimit) {
  DeriveSnapTolerances(convergenceLimit);
  RebuildBreakIndices();
}

CVector3f CTessTrimSurfaceStructure::SurfacePoint(double u, double v) const {
  return ToVector3f(surface->PointAt(u, v));
}

void CTessTrimSurfaceStructure::BuildUntrimmedGrid() {
  const int nu = static_cast<int>(uGridValues.size()), nv = static_cast<int>(vGridValues.size());
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const double u = uGridValues[static_cast<std::size_t>(i)], v = vGridValues[static_cast<std::size_t>(j)];
      gridPoints.push_back(SurfacePoint(u, v));
      gridParams.push_back({u, v});
    }
  if (uBreakIndices.size() < 2 || vBreakIndices.size() < 2) return;
  for (std::size_t k = 1; k < uBreakIndices.size(); ++k)
    for (std::size_t m = 1; m < vBreakIndices.size(); ++m) {
      const int a0 = uBreakIndices[k - 1], a1 = uBreakIndices[k], b0 = vBreakIndices[m - 1], b1 = vBreakIndices[m];
      CTessGridPatch patch;
      patch.nu = a1 - a0 + 1;
      patch.nv = b1 - b0 + 1;
      if (patch.nu < 1 || patch.nv < 1 || a0 < 0 || b0 < 0) ThrowBadNet();
      patch.words.resize(static_cast<std::size_t>(patch.nu) * static_cast<std::size_t>(patch.nv));
      for (int a = a0; a <= a1; ++a)
        for (int b = b0; b <= b1; ++b)
          patch.words[static_cast<std::size_t>((a - a0) + patch.nu * (b - b0))] = GridWord::Make(b + nv * a);
      patches.push_back(std::move(patch));
    }
}

bool CTessTrimSurfaceStructure::HasFlaggedInput() const {
  if (net && net->inexact) return true;
  if (exteriorPCurve && exteriorPCurve->inexact) return true;
  if (untrimmedSurface && untrimmedSurface->inexact) return true;
  for (const auto& pcurve : interiorPCurves)
    if (pcurve && pcurve->inexact) return true;
  return false;
}

std::int32_t CTessTrimSurfaceStructure::AddNode(const CVector3f& point, const CVector2d& parameters) {
  gridPoints.push_back(point);
  gridParams.push_back(parameters);
  return static_cast<std::int32_t>(gridPoints.size()) - 1;
}

void CTessTrimSurfaceStructure::BuildTrimRegions(EvaTrimmedSurface& evaluator) {
  failedCells = 0;
  maxRangeExcess = 0.0;
  const CEntityBase* entity = evaluator.Entity();
  const bool isBounded = entity && entity->GetTypeNumber() == kBoundedSurfaceType;
  const int nu = static_cast<int>(uGridValues.size()), nv = static_cast<int>(vGridValues.size());
  nodeRowWidth = nv;
  nodeWords.assign(static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv), 0u);
  bool built = BuildLoops(*surface, isBounded);
  if (built) {
    if (isBounded && evaluator.ExteriorBoundaryIndicator() == 0) built = ChooseBoundedSurfaceExterior(evaluator);
    OrientLoops();
    CheckExteriorLoop();
  }
  loopsBuilt = built;
  if (!built) return;
  CellTrimGrid cells;
  cells.SetUp(uGridValues, 0, nu - 1, vGridValues, 0, nv - 1);
  for (std::size_t k = 0; k < trimLoops.size(); ++k) cells.AddLoop(trimLoops[k], gridParams, static_cast<int>(k));
  // Blocks run between the net's lines; a net without inner lines is one block.
  auto blockBounds = [](const TrimArray<std::int32_t>& breaks, int count) {
    std::vector<int> bounds(breaks.begin(), breaks.end());
    if (bounds.size() < 2 || bounds.front() != 0 || bounds.back() != count - 1) bounds = {0, count - 1};
    return bounds;
  };
  const std::vector<int> uBounds = blockBounds(uBreakIndices, nu), vBounds = blockBounds(vBreakIndices, nv);
  for (std::size_t a = 1; a < uBounds.size(); ++a)
    for (std::size_t b = 1; b < vBounds.size(); ++b)
      if (uBounds[a] > uBounds[a - 1] && vBounds[b] > vBounds[b - 1])
        failedCells += TriangulateCellBlock(cells, uBounds[a - 1], uBounds[a], vBounds[b - 1], vBounds[b], evaluator);
}

void CTessTrimSurfaceStructure::ClearNodesAndPatches() {
  patches.clear();
  strips.clear();
  gridPoints.clear();
  gridParams.clear();
  trimLoops.clear();
  nodeWords.clear();
}
