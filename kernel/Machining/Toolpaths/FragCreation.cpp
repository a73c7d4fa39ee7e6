#include "Machining/Toolpaths/FragCreation.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr int kBreakMarker = 4;

// Creates a frag, lets `fill` set it, computes its box unless told not to, and marks it changed.
template <class FillFrag>
CEntityKey MakeFrag(CEntityDatabase* database, FillFrag fill, bool computeBox = true) {
  CEntityKey key;
  {
    CEntityHolderW<CToolpathFrag> frag(database, key, CToolpathFrag::kTypeNumber);
    fill(*frag.get());
    if (computeBox) frag->ComputeBox();
  }
  database->MarkEntityChanged(key);
  return key;
}

void CopyFragFields(CToolpathFrag& to, const CToolpathFrag& from) {
  to.sourceType = from.sourceType;
  to.sourceKey = from.sourceKey;
  to.closed = from.closed;
  to.reversed = from.reversed;
  to.wraps = from.wraps;
  to.first = from.first;
  to.second = from.second;
  to.subpathIndex = from.subpathIndex;
  to.moveClass = from.moveClass;
}

// A copy with changed fields, boxed and marked.
template <class Change>
CEntityKey ChangedCopy(CEntityDatabase* database, CEntityKey fragKey, Change change) {
  const CTypedDtbObjectPtrR<CToolpathFrag> source(database, fragKey, true);
  return MakeFrag(database, [&](CToolpathFrag& frag) {
    CopyFragFields(frag, *source.get());
    change(frag);
  });
}

}  // namespace

void CreateFrags(const CTessToolpath& toolpath, EntityList& keys, bool horizontal, bool reversed) {
  for (int i = 0; i < static_cast<int>(toolpath.polylines.size()); ++i)
    CreateSubpathFrags(toolpath, keys, i, horizontal, reversed);
}

void CreateSubpathFrags(const CTessToolpath& toolpath, EntityList& keys, int subpath, bool, bool reversed) {
  const CMsArrayView points = toolpath.points.View();
  CGridCCursor cursor(toolpath.polylines.at(static_cast<std::size_t>(subpath)).View());
  const int n = cursor.Count();
  if (n < 2) return;
  const auto point = [&](int r) { return VertexPoint(points, cursor, r); };
  if (n == 2 && point(0) == point(1)) return;

  // On a closed sub-path the cut starts at the last marked vertex before the closing one, so the ordinary
  // moves around the seam stay in one frag.
  int start = 0;
  if (GridVal::Index(cursor.GetVertex(0)) == GridVal::Index(cursor.GetVertex(n - 1)) &&
      GridVal::Marker(cursor.GetVertex(0)) == 0) {
    for (int r = n - 1; r > 0; --r) {
      const CGridVal w = cursor.GetVertex(r);
      if (IsCentreWord(w) || GridVal::Marker(w) == 0) continue;
      start = r;
      break;
    }
  }

  CToolpathFragEnd previous(start, point(start), FragEndKind::Unset), pieceStart;
  bool open = false, wrapped = false, firstPass = true;
  int plainCount = 0;
  const auto make = [&](CToolpathFragEnd a, CToolpathFragEnd b) {
    const bool closed = a.point == b.point && plainCount > 1;
    if (closed) b = a;
    const bool wraps = closed || wrapped;
    keys.Add(CreateToolpathFrag(toolpath.GetDatabase(), toolpath, subpath, false, a, false, b, closed, reversed, wraps));
    return wraps;
  };
  for (int r = start;;) {
    if (r == n) {
      r = 0;
      if (start == 0) break;
      wrapped = true;
    }
    if (IsCentreWord(cursor.GetVertex(r))) ++r;
    if (r >= n || (!firstPass && r == start)) break;
    const int marker = GridVal::Marker(cursor.GetVertex(r));
    if (marker == 0 && !open) {
      pieceStart = previous;
      open = true;
      plainCount = 0;
    }
    if (marker == 0) ++plainCount;
    if (marker == kBreakMarker && open) {
      if (make(pieceStart, previous)) wrapped = false;
      open = false;
      plainCount = 0;
    }
    previous = CToolpathFragEnd(r, point(r), FragEndKind::Unset);
    ++r;
    firstPass = false;
  }
  if (open) make(pieceStart, previous);
}

void CreateFragsFromPieces(const CTessToolpath& toolpath, EntityList& keys,
                           const std::vector<std::vector<PositionSpan>>& pieces, bool reversed) {
  const int count = static_cast<int>(std::min(pieces.size(), toolpath.polylines.size()));
  for (int i = 0; i < count; ++i) {
    const std::vector<PositionSpan>& list = pieces[static_cast<std::size_t>(i)];
    if (list.empty()) continue;
    PassPath path(toolpath.points.View(), toolpath.polylines, i);
    const int wrapping = path.FindWrappingSpan(list);
    const bool closed = toolpath.polylines[static_cast<std::size_t>(i)].closed;
    for (int k = 0; k < static_cast<int>(list.size()); ++k) {
      const PositionSpan& piece = list[static_cast<std::size_t>(k)];
      CEntityKey made;
      if (piece.a.Equals(path.StartPosition()) && piece.b.Equals(path.EndPosition())) {
        made = CreateToolpathFrag(toolpath.GetDatabase(), toolpath, i, false, piece.a, false, piece.b, closed, reversed,
                                  closed);
      } else {
        const CToolpathFragEnd a(piece.a.id, piece.a.point, FragEndKind::Opens);
        const CToolpathFragEnd b(piece.b.id, piece.b.point, FragEndKind::Closes);
        made = CreateToolpathFrag(toolpath.GetDatabase(), toolpath, i, false, a, false, b, false, reversed,
                                  k == wrapping && closed);
      }
      keys.Add(made);
    }
  }
}

CEntityKey CreateToolpathFrag(CEntityDatabase* database, const CTessToolpath& toolpath, int subpath, bool snapFirst,
                              const CToolpathFragEnd& first, bool snapSecond, const CToolpathFragEnd& second,
                              bool closed, bool reversed, bool wraps) {
  return MakeFrag(
      database,
      [&](CToolpathFrag& frag) {
        frag.sourceKey = toolpath.Key();
        frag.Fill(toolpath, subpath, snapFirst, first, snapSecond, second, closed, reversed, wraps);
      },
      false);
}

CEntityKey CreateToolpathFragForKey(CEntityDatabase* database, CEntityKey toolpathKey, int subpath, bool snapFirst,
                                    const CToolpathFragEnd& first, bool snapSecond, const CToolpathFragEnd& second,
                                    bool closed, bool reversed, bool wraps) {
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database, toolpathKey, true);
  return CreateToolpathFrag(database, *toolpath.get(), subpath, snapFirst, first, snapSecond, second, closed, reversed,
                            wraps);
}

CEntityKey DuplicateToolpathFrag(CEntityDatabase* database, CEntityKey fragKey) {
  const CTypedDtbObjectPtrR<CToolpathFrag> source(database, fragKey, true);
  return MakeFrag(database, [&](CToolpathFrag& frag) { CopyFragFields(frag, *source.get()); }, false);
}

CEntityKey CreateZeroLengthFrag(CEntityDatabase* database, CEntityKey fragKey, const CToolpathFragEnd& end) {
  return ChangedCopy(database, fragKey, [&](CToolpathFrag& frag) {
    frag.first = frag.second = end;
    frag.first.kind = FragEndKind::Opens;
    frag.second.kind = FragEndKind::Closes;
  });
}

CEntityKey CreateReversedFragCopy(CEntityDatabase* database, CEntityKey fragKey) {
  return ChangedCopy(database, fragKey, [](CToolpathFrag& frag) { frag.reversed = !frag.reversed; });
}

CEntityKey CopyToolpathFrag(CEntityDatabase* database, CEntityKey fragKey, const CToolpathFragEnd& a,
                            const CToolpathFragEnd& b, bool reversed, bool wrapFromOrder) {
  return ChangedCopy(database, fragKey, [&](CToolpathFrag& frag) {
    frag.first = reversed ? b : a;
    frag.second = reversed ? a : b;
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database, frag.sourceKey, true);
    if (frag.subpathIndex < 0 || static_cast<std::size_t>(frag.subpathIndex) >= toolpath->polylines.size())
      ThrowAtSourceLocation("Machining\\FragCreation", __LINE__, MessageId::BadInputData);
    const CMsArrayView points = toolpath->points.View();
    CGridCCursor cursor(toolpath->polylines[static_cast<std::size_t>(frag.subpathIndex)].View());
    frag.first.NormaliseId(cursor);
    frag.second.NormaliseId(cursor);
    SnapEndToArcEnds(points, cursor, frag.first);
    SnapEndToArcEnds(points, cursor, frag.second);
    frag.wraps = wrapFromOrder ? !CToolpathFragEnd::IsNotAfter(points, cursor, frag.first, frag.second)
                               : CToolpathFragEnd::NeedsWrap(points, cursor, frag.first, frag.second, frag.wraps);
    frag.first.kind = FragEndKind::Opens;
    frag.second.kind = FragEndKind::Closes;
    frag.closed = false;
    frag.reversed = reversed;
  });
}

CEntityKey CreateClosedStartFrag(CEntityDatabase* database, CEntityKey fragKey, const CVector3d& point, double distance) {
  EvaluatorHolder<EvaToolpathFrag> evaluator;
  evaluator.Assign(CreateTessEvaluator(database, fragKey, CQuaternion(), 0));
  if (!evaluator->Frag().closed) return CEntityKey();
  CToolpathFragEnd position = evaluator->FindNearestPosition(point, false);
  if (distance != 0.0) position = evaluator->OffsetPosition(position, &distance);
  return CreateZeroLengthFrag(database, fragKey, position);
}

CEntityKey CreateTransformedFrag(CEntityDatabase* database, CEntityKey sourceFragKey, const CEntityKey& workPlaneKey,
                                 double planarTolerance, double verticalTolerance, const CQuaternion* before,
                                 const CQuaternion* after) {
  EvaluatorHolder<EvaToolpathFrag> frag;
  frag.Assign(CreateTessEvaluator(database, sourceFragKey, CQuaternion(), 0));
  std::int32_t type = frag->Frag().sourceType;
  // The copy is one plain path: area toolpaths lose their regions and become mill toolpaths.
  if (type == ToolpathType::AreaClear || type == ToolpathType::HorizontalArea || type == ToolpathType::Waterline ||
      type == ToolpathType::CoreRoughing)
    type = ToolpathType::Mill;
  CEntityKey toolpathKey;
  {
    const CTypedDtbObjectPtrR<CEntityBase> source(database, frag->Frag().sourceKey, true);
    CEntityHolderW<CTessToolpath> toolpath(database, toolpathKey, type);
    ToolpathMoveIterator it;
    it.Open(*frag, false);
    // A boundary copied from a boundary keeps its perpendicular flag.
    auto* boundary = dynamic_cast<CTessBoundary*>(toolpath.get());
    if (boundary && dynamic_cast<const CTessBoundary*>(source.get()))
      boundary->CopyBoundaryFrom(it, *source.get(), workPlaneKey, planarTolerance, verticalTolerance, before, after);
    else
      toolpath->CopyFromMoves(it, *source.get(), workPlaneKey, planarTolerance, verticalTolerance, before, after);
  }
  database->MarkEntityChanged(toolpathKey);
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database, toolpathKey, true);
  // A copy that returns to its start is closed: like any closed frag it runs once round from its first move.
  const bool closed = EndsAtStart(*toolpath.get());
  const CToolpathFragEnd first = GetFirstPosition(*toolpath.get()).end;
  const CToolpathFragEnd last = closed ? first : GetLastPosition(*toolpath.get()).end;
  return MakeFrag(database, [&](CToolpathFrag& made) {
    made.sourceKey = toolpathKey;
    made.Fill(*toolpath.get(), 0, true, first, true, last, closed, false, closed);
  });
}
