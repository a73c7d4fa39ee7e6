/*
 * Draws a collection of toolpath frags in two ways. At rest the inherited boundary drawing does
 * the work and a crossed square marks the first frag's start; in playback the cutter model and the
 * travelled trail are spooled instead. The playback flag chooses between the two in the spooling
 * methods, while the indexes and end positions it relies on are public fields that RestartPlayback
 * resets. Code that reads the tool data or collection type must hold the entity, so it is
 * reacquired first and released last.
 */
#include "Machining/Toolpaths/ToolpathCollectionDisplay.h"

#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/VerticalArc.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr float kMarkerHalfSize = 2.0f;
constexpr int kMarkerColour = 2;
constexpr int kMarkerShadeType = 4;
constexpr int kVerticalArcChords = 8;

// Toolpath frags drawn flat (unset-tool boundaries), spooled flat and walked as segments.
class ToolpathFragmentDrawing final : public CFragmentDrawing {
public:
  void DrawFlat(EvaTessBase& fragment, CGLDrawContext& context, float alpha, bool render) override {
    Frag(fragment).DrawWithName(context, alpha, render, true);
  }
  void SpoolFlat(EvaTessBase& fragment, CVertexSink& sink) override { Frag(fragment).EmitEdges(sink, true); }
  void WalkFragSegments(EvaTessBase& fragment, CSegmentProcessor& processor, bool flatten, float height) override {
    const EvaToolpathFrag& frag = Frag(fragment);
    const int tag = ToolpathDrawClass(frag.Frag().sourceType);
    ToolpathMoveIterator it;
    it.Open(frag, false);
    // When flattening, the height becomes the iterator's fixed Z and points pass through
    // unchanged. Otherwise it is an offset: a point at z 2 with height 5 is passed on at z 7.
    if (flatten) it.SetFixedZ(height);
    const auto raised = [&](const CVector3d& p) {
      return ToVector3f(flatten ? p : CVector3d{p.x, p.y, p.z + height});
    };
    // Stays false until a valid move has been passed on, so the first one starts a new run and the
    // later ones join it.
    bool continues = false;
    do {
      const FragMove& m = it.move;
      // In a do-while loop, continue jumps to the it.Next() test, so an invalid move is skipped
      // without stalling the walk.
      if (!m.valid) continue;
      if (m.planarArc) {
        processor.AddArc(m.clockwise, raised(m.start), raised(m.centre), raised(m.end), continues, tag + 1);
      } else if (m.verticalArc) {
        const CVerticalArc arc(m.start, m.centre, m.end, m.verticalDirection);
        CVector3d previous = m.start;
        for (int i = 1; i <= kVerticalArcChords; ++i) {
          const double t = static_cast<double>(i) / kVerticalArcChords;
          // The last chord ends on the move's own end point, not a computed one, so rounding
          // leaves no gap before the next move.
          const CVector3d p = i == kVerticalArcChords ? m.end
                                                       : arc.PointAtAngle(arc.startAngle + (arc.endAngle - arc.startAngle) * t);
          // Only the first chord can open a run; chords 2 to 8 are always joined to the one
          // before.
          processor.AddSegment(raised(previous), raised(p), continues || i > 1, tag + 1);
          previous = p;
        }
      } else {
        processor.AddSegment(raised(m.start), raised(m.end), continues, tag);
      }
      continues = true;
    } while (it.Next());
  }

private:
  static EvaToolpathFrag& Frag(EvaTessBase& fragment) {
    auto* frag = dynamic_cast<EvaToolpathFrag*>(&fragment);
    if (!frag) ThrowAtSourceLocation("Machining\\ToolpathCollectionDisplay", __LINE__, MessageId::EntityWrongTypeInEvaluator);
    return *frag;
  }
};

}  // namespace

EvaToolpathCollection::EvaToolpathCollection(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                             int transparentDrawType, int depth)
    : EvaDrawTessBoundaryCollection(database, key, drawType, transparentDrawType, depth, false) {
  ReacquireEntity();
  // Collection() throws when no entity is held, hence the reacquire before this line and the
  // release after it.
  cutterModel = CutterDisplayModel(Collection().toolData);
  ReleaseEntity();
}

const CMachiningPassesCollection& EvaToolpathCollection::Collection() const {
  if (!Entity()) ThrowAtSourceLocation("Templates\\TypedDtbObjectPtrR", 95, MessageId::RecordNotOfExpectedType);
  const auto* collection = dynamic_cast<const CMachiningPassesCollection*>(Entity());
  if (!collection) ThrowAtSourceLocation("Templates\\TypedDtbObjectPtrR", 110, MessageId::RecordNotOfTheExpectedType);
  return *collection;
}

bool EvaToolpathCollection::SetAnimating(bool on) {
  // Tested before the base call receives the new flag, so only a change from off to on rewinds.
  // Switching on a playback that is already running keeps its position.
  if (on && !IsAnimating() && GetChildCount() > 0) RestartPlayback();
  return EvaDrawTessBoundaryCollection::SetAnimating(on);
}

// Trail start and current position become the same point, so the trail has no length. The cutter's
// toolPosition is not touched here.
void EvaToolpathCollection::RestartPlayback() {
  currentIndex = 0;
  trailStartIndex = 0;
  if (const EvaToolpathFrag* first = ChildFrag(0)) {
    currentPosition = first->Frag().GetStartEnd();
    trailStartPosition = currentPosition;
  }
}

void EvaToolpathCollection::UpdateChildren(bool releaseEntity) {
  const int before = GetChildCount();
  // Passing false keeps the entity held for Collection() below; the caller's own choice is carried
  // out at the end.
  EvaDrawTessBoundaryCollection::UpdateChildren(false);
  const CMachiningPassesCollection& collection = Collection();
  // Applied once: a tool without a kind is tried again at the next update, but after the flag is
  // set a changed rotation in the tool data is no longer picked up here.
  if (collection.toolData.HasKind() && !rotationApplied) {
    SetRotationAngles(collection.toolData.rotationA, collection.toolData.rotationB, collection.toolData.rotationC);
    rotationApplied = true;
  }
  // Visits just the children this update added: with 3 before and 5 after, indexes 3 and 4.
  for (int i = before; i < GetChildCount(); ++i)
    if (EvaToolpathFrag* frag = ChildFrag(i)) frag->GetLength();
  if (playbackMode == kRestartOnUpdate && GetChildCount() > 0) RestartPlayback();
  if (releaseEntity) ReleaseEntity();
}

void EvaToolpathCollection::Draw(CGLDrawContext& context, float alpha, bool render) {
  EvaDrawTessBoundaryCollection::Draw(context, alpha, render);
  // Leaves before the entity is reacquired, so this path owes no release.
  if (GetChildCount() == 0) return;
  ReacquireEntity();
  const CMachiningPassesCollection& collection = Collection();
  context.SetRotation(static_cast<float>(rotationA_), static_cast<float>(rotationB_), static_cast<float>(rotationC_));
  context.SetZOffset(zOffset_);
  if (render) {
    if (const EvaToolpathFrag* first = ChildFrag(0))
      context.AddEntityKeys(AttributeColours(GetDatabase(), first->GetEntityKey()));
  } else {
    context.ClearEntityKeys();
    // Without render the marker is drawn under the collection's own key; the PopName below must
    // stay paired with this push.
    context.PushName(GetEntityKey().Value());
  }
  context.SetShadeModel(kMarkerShadeType);
  if (collection.GetTypeNumber() == CollectionType::Toolpath) DrawStartMarker(context);
  if (!render) context.PopName();
  ReleaseEntity();
}

void EvaToolpathCollection::DrawStartMarker(CGLDrawContext& context) {
  const EvaToolpathFrag* first = ChildFrag(0);
  if (!first) return;
  const CVector3f p = ToVector3f(first->Frag().GetStartPoint());
  const float d = kMarkerHalfSize;
  // The fifth corner repeats the first, so four joined segments close the square. A start at (10,
  // 5) gives x from 8 to 12 and y from 3 to 7.
  const CVector3f corners[5] = {{p.x - d, p.y - d, p.z}, {p.x + d, p.y - d, p.z}, {p.x + d, p.y + d, p.z},
                                {p.x - d, p.y + d, p.z}, {p.x - d, p.y - d, p.z}};
  for (int i = 0; i < 4; ++i) context.DrawLineSegment(corners[i], corners[i + 1], i > 0, kMarkerColour);
  context.DrawLineSegment(corners[0], corners[2], false, kMarkerColour);
  context.DrawLineSegment(corners[3], corners[1], false, kMarkerColour);
  context.EndPrimitive();
}

void EvaToolpathCollection::SpoolVisibleChildren(CVertexSink& sink) {
  if (IsAnimating()) DrawPlayback(sink);
  else EvaDrawTessBoundaryCollection::SpoolAllChildren(sink);
}

void EvaToolpathCollection::SpoolAllChildren(CVertexSink& sink) { SpoolVisibleChildren(sink); }

void EvaToolpathCollection::DrawPlayback(CVertexSink& sink) {
  // Spooled before the rotation is set, so the collection's angles do not apply to the cutter.
  cutterModel.Draw(sink, partDrawTypes, toolPosition);
  sink.SetRotation(static_cast<float>(rotationA_), static_cast<float>(rotationB_), static_cast<float>(rotationC_));
  const int count = GetChildCount();
  // Both ends are inclusive. With the trail from 2 to 4, frag 2 runs from the trail start to its
  // end, frag 3 is whole and frag 4 stops at the current position. If both indexes are equal, one
  // frag is cut at both ends.
  for (int i = trailStartIndex; i <= currentIndex && i < count; ++i) {
    const EvaToolpathFrag* frag = ChildFrag(i);
    if (!frag) continue;
    const CToolpathFragEnd& from = i == trailStartIndex ? trailStartPosition : frag->Frag().GetStartEnd();
    const CToolpathFragEnd& to = i == currentIndex ? currentPosition : frag->Frag().GetEndEnd();
    frag->EmitEdgesBetween(sink, from, to, false, i, count);
  }
  // Resets the sink's rotation so that whatever is spooled next is not turned as well.
  sink.SetRotation(0.0f, 0.0f, 0.0f);
}

double EvaToolpathCollection::LengthOfFirstFrags(int n) const {
  double total = 0.0;
  for (int i = 0; i <= n && i < GetChildCount(); ++i)
    if (const EvaToolpathFrag* frag = ChildFrag(i)) total += frag->GetLength();
  return total;
}

PlaybackPosition EvaToolpathCollection::PlaybackPositionAt(int index) const {
  const EvaToolpathFrag* frag = ChildFrag(index);
  if (!frag) return {};
  // The sum includes its last index, hence index - 1: index 2 adds children 0 and 1, and index 0
  // passes -1, which gives 0.
  return {frag->GetEntityKey(), frag->Frag().GetStartEnd(), LengthOfFirstFrags(index - 1), true};
}

// Gives null both for an index out of range and for a child of another type, so callers test the
// result before use.
EvaToolpathFrag* EvaToolpathCollection::ChildFrag(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return dynamic_cast<EvaToolpathFrag*>(Child(index));
}

void RegisterToolpathCollectionDisplay() {
  for (std::int32_t type : {CollectionType::Toolpath, CollectionType::MachiningPasses})
    RegisterDisplayEvaluator(type, [](CEntityDatabase* db, const CEntityKey& key, int d, int t, int depth) -> EvaBase* {
      return new EvaToolpathCollection(db, key, d, t, depth);
    });
  SetFragmentDrawing(std::make_shared<ToolpathFragmentDrawing>());
}
