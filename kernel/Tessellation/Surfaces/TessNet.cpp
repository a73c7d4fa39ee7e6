#include "Tessellation/Surfaces/TessNet.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Evaluator/EvaSurface.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessSimpleNet.h"
#include "Tessellation/Evaluators/CurveTessellation.h"
#include "Tessellation/Surfaces/tracktrace.h"

namespace {

constexpr int kBreakPointsForCoarseGrid = 120;
constexpr int kCoarseGridValues = 30;
constexpr double kMaxStepAllowance = 1.100000023841858;
constexpr std::int32_t kGridNodeWord = 0x1000000;

CString DisplayName(CEntityDatabase* database, CEntityKey key) {
  if (!database || key.IsNull() || database->GetAttributesKey(key).IsNull()) return CString();
  CEntityAttributesHolderR attributes(database, key, true);
  return attributes ? attributes->GetDisplayName() : CString();
}

std::vector<double> EvenValues(double first, double last, int count) {
  std::vector<double> values(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double f = static_cast<double>(i) / (count - 1);
    values[static_cast<std::size_t>(i)] = first * (1 - f) + last * f;
  }
  return values;
}

}  // namespace

void SubdivideParameterSequence(std::vector<double>& values, int k) {
  if (k < 2 || values.size() < 2) return;
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(k) * (values.size() - 1) + 1);
  for (std::size_t q = 0; q + 1 < values.size(); ++q) {
    out.push_back(values[q]);
    for (int r = 1; r < k; ++r) {
      const double f = static_cast<double>(r) / k;
      out.push_back(values[q] == values[q + 1] ? values[q] : values[q] * (1 - f) + values[q + 1] * f);
    }
  }
  out.push_back(values.back());
  values = std::move(out);
}

std::vector<double> NetParameterValues(const std::vector<double>& breaks, int breakCount, const CInterval& range,
                                       int boundaryCount) {
  std::vector<double> values = breaks;
  if (values.empty()) values = {range.lo, range.hi};
  const int k = boundaryCount <= 10 ? 3 : 9;
  if (breakCount <= 3) SubdivideParameterSequence(values, k);
  return values;
}

CEntityKey CreateSimpleNet(CEntityDatabase* database, EvaSurface& surface, const CTessTolerances& tolerances,
                           const CSimpleNetSettings& settings) {
  std::vector<double> uBreaks, vBreaks;
  const int bU = surface.GetUBreakPoints(uBreaks);
  const int bV = surface.GetVBreakPoints(vBreaks);
  std::vector<double> U = NetParameterValues(uBreaks, uBreaks.empty() ? 2 : bU, surface.URange(),
                                             settings.boundaryCount);
  std::vector<double> V = NetParameterValues(vBreaks, vBreaks.empty() ? 2 : bV, surface.VRange(),
                                             settings.boundaryCount);
  if (bU > kBreakPointsForCoarseGrid && bV > kBreakPointsForCoarseGrid) {
    U = EvenValues(U.front(), U.back(), kCoarseGridValues);
    V = EvenValues(V.front(), V.back(), kCoarseGridValues);
  }
  const double divisor = settings.boundaryCount <= 100 ? 1.0 : 5.0;
  const int nU = static_cast<int>(U.size()), nV = static_cast<int>(V.size());

  CNetPoints points;
  for (int i = 0; i < nU; ++i)
    for (int j = 0; j < nV; ++j) {
      CNetNode node;
      node.Evaluate(surface, U[static_cast<std::size_t>(i)], V[static_cast<std::size_t>(j)]);
      points.Add(node);
    }
  auto nodeWord = [&](int i, int j) { return static_cast<CGridVal>(i * nV + j) | kGridNodeWord; };
  std::vector<CBoxedVertexList> uLines(static_cast<std::size_t>(nU)), vLines(static_cast<std::size_t>(nV));
  for (auto& line : uLines) line.tag = CTessSimpleNet::kConstantUTag;
  for (auto& line : vLines) line.tag = CTessSimpleNet::kConstantVTag;

  bool failed = false;
  auto traceFamily = [&](std::vector<CBoxedVertexList>& lines, const std::vector<double>& fixed,
                         const std::vector<double>& along, IsoLineDirection direction, bool alongV) {
    for (int l = 0; l < static_cast<int>(lines.size()); ++l)
      lines[static_cast<std::size_t>(l)].words.push_back(alongV ? nodeWord(l, 0) : nodeWord(0, l));
    for (std::size_t f = 0; f + 1 < along.size(); ++f) {
      CIsoLineTrace trace;
      trace.direction = direction;
      trace.interval = {along[f], along[f + 1]};
      trace.minStep = settings.minParameterStep;
      trace.maxStep = (along[f + 1] - along[f]) / divisor * kMaxStepAllowance;
      trace.budget = settings.maxNodesPerPatch;
      if (!TraceIsoLines(points, lines, surface, fixed, trace, tolerances)) failed = true;
      const int next = static_cast<int>(f) + 1;
      for (int l = 0; l < static_cast<int>(lines.size()); ++l)
        lines[static_cast<std::size_t>(l)].words.push_back(alongV ? nodeWord(l, next) : nodeWord(next, l));
    }
  };
  traceFamily(uLines, U, V, IsoLineDirection::AlongV, true);
  traceFamily(vLines, V, U, IsoLineDirection::AlongU, false);

  const CEntityBase* source = surface.Entity();
  const CEntityKey sourceKey = source ? source->Key() : CEntityKey();
  if (failed)
    database->LogLine(LogSeverity::Warning,
                      FormatResourceString(MessageId::CouldNotCreateNetTessellation, DisplayName(database, sourceKey)));

  CEntityKey key;
  {
    CEntityHolderW<CTessSimpleNet> net(database, key, CTessSimpleNet::kTypeNumber);
    net->Assign(points.store.View(), points.parameters.data(), points.parameters.size(), uLines.data(),
                uLines.size(), vLines.data(), vLines.size(), sourceKey, failed);
    if (const auto* geometry = dynamic_cast<const CGeometryBase*>(source))
      net->contextKey = geometry->GetSecondReference();
    if (!sourceKey.IsNull() && !database->GetAttributesKey(sourceKey).IsNull()) {
      CEntityAttributesHolderR from(database, sourceKey, true);
      CEntityAttributesHolderW to(database, key, true);
      if (from && to) to->CopyFrom(*from);
    }
  }
  database->MarkEntityChanged(key);
  return key;
}
