/*
 * Keeps the start, end and length of one pass ready and answers order, length and crossing queries
 * along it. Both constructors must settle a valid sub-path index first, because the cursor and
 * closedness helpers index the sub-path list unchecked. Whether an evaluator is held then picks
 * the branch: length walks and crossings go to it, or run over the points and the shared cursor.
 * The wrap searches rest on the order test, which takes a frag's reversal into account.
 */
#include "Machining/Toolpaths/PassPathView.h"

#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Exceptions.h"

PassPath::PassPath(CEntityDatabase* database, CEntityKey fragKey) {
  evaluator_.Assign(CreateTessEvaluator(database, fragKey, CQuaternion(), 0));
  // The evaluator comes first because the key of the toolpath to open is read from its frag.
  const CToolpathFrag& frag = evaluator_->Frag();
  toolpath_.Assign(database, frag.sourceKey, true);
  const CTessToolpath& toolpath = *toolpath_.get();
  points_ = toolpath.points.View();
  for (const GridC& polyline : toolpath.polylines) subpaths_.emplace_back(polyline.View());
  subpathIndex_ = frag.GetSubpathIndex();
  if (subpathIndex_ < 0 || static_cast<std::size_t>(subpathIndex_) >= subpaths_.size())
    ThrowAtSourceLocation("Machining\\PassPathView", __LINE__, MessageId::BadInputData);
  startPosition_ = frag.GetStartEnd();
  endPosition_ = frag.GetEndEnd();
  length_ = evaluator_->GetLength();
}

PassPath::PassPath(const CMsArrayView& points, const CGridCView* subpathViews, int subpathCount, int subpathIndex)
    : points_(points) {
  for (int i = 0; i < subpathCount; ++i) subpaths_.emplace_back(subpathViews[i]);
  InitialiseRaw(subpathIndex);
}

void PassPath::InitialiseRaw(int subpathIndex) {
  subpathIndex_ = subpathIndex;
  // The index is tested before Cursor() is evaluated, since Cursor() would read outside the list.
  // One vertex alone makes no move, so at least two are needed.
  if (subpathIndex_ < 0 || static_cast<std::size_t>(subpathIndex_) >= subpaths_.size() || Cursor().Count() < 2)
    ThrowAtSourceLocation("Machining\\PassPathView", __LINE__, MessageId::BadInputData);
  CGridCCursor& cursor = Cursor();
  const int n = cursor.Count();
  // Positions name a move by the vertex it ends at. When vertex 1 is an arc's centre word, the
  // first move ends at vertex 2.
  const int firstMove = n > 2 && IsCentreWord(cursor.GetVertex(1)) ? 2 : 1;
  startPosition_ = CToolpathFragEnd(firstMove, VertexPoint(points_, cursor, 0), FragEndKind::Opens);
  endPosition_ = CToolpathFragEnd(SubpathClosed() ? firstMove : n - 1, VertexPoint(points_, cursor, n - 1),
                                  FragEndKind::Closes);
  // The walk needs both positions, so they are set before this.
  length_ = LengthBetween(startPosition_, endPosition_);
}

bool PassPath::IsClosed() const { return evaluator_ ? evaluator_->Frag().closed : SubpathClosed(); }

void PassPath::OpenIterator(ToolpathMoveIterator& it, const CToolpathFragEnd& a, const CToolpathFragEnd& b,
                            bool reverse) {
  if (evaluator_) {
    it.OpenBetween(*evaluator_, a, b);
    return;
  }
  it.OpenOnGeometry(points_, Cursor(), subpathIndex_, a, b, reverse);
}

double PassPath::LengthBetween(const CToolpathFragEnd& a, const CToolpathFragEnd& b) {
  ToolpathMoveIterator it;
  OpenIterator(it, a, b, false);
  double length = 0.0;
  AdvanceByDistance(it, &length, true, false);
  return length;
}

CToolpathFragEnd PassPath::PositionAtDistanceFrom(const CToolpathFragEnd& position, const CVector3d& point,
                                                  double* distance) {
  if (evaluator_) return evaluator_->FindCrossingFrom(position, point, distance);
  if (*distance == 0.0) return position;
  // A store of one horizontal plane is measured in the plane.
  const bool xyOnly = points_.planar && points_.dirX == 0.0 && points_.dirY == 0.0;
  ToolpathMoveIterator it;
  if (*distance > 0.0) {
    it.OpenOnGeometry(points_, Cursor(), subpathIndex_, position, endPosition_, false);
    return FindCircleCrossing(it, point, distance, xyOnly);
  }
  // A distance of -5 is searched as radius 5 towards the start, and what the search leaves in the
  // radius goes back with its sign turned.
  double radius = -*distance;
  it.OpenOnGeometry(points_, Cursor(), subpathIndex_, position, startPosition_, true);
  const CToolpathFragEnd found = FindCircleCrossing(it, point, &radius, xyOnly);
  *distance = -radius;
  return found;
}

bool PassPath::IsNotAfter(const CToolpathFragEnd& a, const CToolpathFragEnd& b) {
  const bool r = CToolpathFragEnd::IsNotAfter(points_, Cursor(), a, b);
  // Equal positions on a closed pass, other than at its start, keep the unreversed answer;
  // otherwise a reversed frag turns the order round.
  if (IsClosed() && a.Equals(b) && !a.Equals(startPosition_)) return r;
  return IsReversed() ? !r : r;
}

int PassPath::FindWrapIndices(const std::vector<PositionSpan>& spans, int* first, int* second) {
  const int n = static_cast<int>(spans.size());
  *first = -1;
  if (!SubpathClosed()) {
    *second = -1;
    return -1;
  }
  // With three spans the pairs are 1 after 0, 2 after 1, then 0 after 2, so the closing pair is
  // tested last and wins. No spans leave both outputs -1 and return 0.
  for (int i = 1; i <= n; ++i) {
    const int c = i < n ? i : 0;
    if (IsNotAfter(spans[static_cast<std::size_t>(c)].a, spans[static_cast<std::size_t>(i - 1)].b)) *first = c;
  }
  *second = -1;
  for (int i = 0; i < n; ++i)
    if (IsNotAfter(spans[static_cast<std::size_t>(i)].b, spans[static_cast<std::size_t>(i)].a)) *second = i;
  return n;
}

int PassPath::FindWrappingSpan(const std::vector<PositionSpan>& spans) {
  if (!SubpathClosed()) return -1;
  int first = -1, second = -1;
  FindWrapIndices(spans, &first, &second);
  return second;
}
