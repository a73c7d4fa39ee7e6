// The display of toolpath and passes collections on the recording context: the start marker of toolpaths,
// the tool rotation taken over once, playback trails with their tags and the cutter model; frags drawn flat for
// unset-tool boundaries; the stippled and marked draw modes of a frag.

#include <gtest/gtest.h>

#include <cstdint>

#include "Database/CollectionRegistration.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/ToolpathCollectionDisplay.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/Evaluators/TessMemberServices.h"
#include "Machining/ToolpathCollectionFixture.h"

using namespace toolpath_testing;

namespace {

// A sink that keeps every vertex with its tag.
class TagSink : public CVertexSink {
public:
  // The extra pointer carries a small integer and not an address, so it is converted back and must
  // never be dereferenced. Both vectors grow together, which keeps a point and its tag at the same
  // index.
  void AddVertex(const CVector3f& point, const void* extra) override {
    points.push_back(point);
    tags.push_back(reinterpret_cast<std::intptr_t>(extra));
  }
  std::vector<CVector3f> points;
  std::vector<std::intptr_t> tags;
};

class CollectionDisplay : public ToolpathCollectionTest {
protected:
  // Two frags: a straight pass at z 1 and an L-shaped one.
  EntityList TwoFrags() {
    // The frags are 4 and 12 long, hold 2 and 3 vertices and draw 1 and 2 lines. The expected
    // lengths, counts and tags in the tests below follow from these numbers and from this order.
    EntityList keys(false);
    keys.Append(CutIntoFrags(MakeToolpath({{{V(10, 20, 1), V(14, 20, 1)}}}))[0]);
    keys.Append(CutIntoFrags(MakeToolpath({{{V(0, 0, 2), V(6, 0, 2), V(6, 6, 2)}}}))[0]);
    return keys;
  }
  // Only the three rotation angles vary between tests; the remaining tool values are fixed.
  static CToolpathToolData Tool(double a, double b, double c) {
    return CToolpathToolData(0.0, 6.0, 0.0, 3.0, 20.0, 6.0, 0, 30.0, a, b, c, RealList(), 0.0, 0.0, 1.0);
  }
  // Updates the children before returning, since drawing, spooling and the playback helpers all
  // work on the child frags.
  std::unique_ptr<EvaToolpathCollection> Display(CEntityKey key) {
    auto display = std::make_unique<EvaToolpathCollection>(Db(), key, DrawType::Wireframe, DrawType::Wireframe, 0);
    display->UpdateChildren(true);
    return display;
  }
  // Colour 2 sets the marker apart from the frags' own lines, which are recorded in colour 6. The
  // result points into the context's records, so the context must outlive it and not be drawn into
  // meanwhile.
  static std::vector<const CDrawRecord*> MarkerLines(const CRecordingDrawContext& context) {
    std::vector<const CDrawRecord*> lines;
    for (const CDrawRecord& r : context.records)
      if (r.kind == CDrawRecord::Line && r.colour == 2) lines.push_back(&r);
    return lines;
  }
};

}  // namespace

// The marker is a square reaching 2 to each side of the first frag's start (10, 20, 1), crossed by
// its two diagonals: six lines at the height of that start.
TEST_F(CollectionDisplay, AToolpathIsMarkedAtItsFirstFragsStart) {
  auto display = Display(Collection(CollectionType::Toolpath, TwoFrags()));
  CRecordingDrawContext context;
  display->Draw(context, 1.0f, true);
  const auto lines = MarkerLines(context);
  ASSERT_EQ(lines.size(), 6u);
  const CVector3f corners[4] = {{8, 18, 1}, {12, 18, 1}, {12, 22, 1}, {8, 22, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i]->points[0], corners[i]);
    EXPECT_EQ(lines[i]->points[1], corners[(i + 1) % 4]);
    // The first edge starts a strip and the other three continue it. Each diagonal starts anew,
    // because it does not begin where the line before it ended.
    EXPECT_EQ(lines[i]->continues, i > 0);
  }
  EXPECT_EQ(lines[4]->points[0], corners[0]);
  EXPECT_EQ(lines[4]->points[1], corners[2]);
  EXPECT_EQ(lines[5]->points[0], corners[3]);
  EXPECT_EQ(lines[5]->points[1], corners[1]);
  EXPECT_FALSE(lines[4]->continues || lines[5]->continues);
  EXPECT_EQ(context.records.back().kind, CDrawRecord::End);
  EXPECT_EQ(context.drawType, 4);
}

// The marker needs both the toolpath type and a first frag to take the start from. Each case lacks
// one of the two.
TEST_F(CollectionDisplay, PassesAndEmptyCollectionsGetNoMarker) {
  for (const auto& [type, members] : {std::pair{CollectionType::MachiningPasses, TwoFrags()},
                                      std::pair{CollectionType::Toolpath, EntityList(false)}}) {
    auto display = Display(Collection(type, members));
    CRecordingDrawContext context;
    display->Draw(context, 1.0f, true);
    EXPECT_TRUE(MarkerLines(context).empty()) << type;
  }
  // Without frags the playback flag is only a flag, and no trail is drawn.
  auto empty = Display(Collection(CollectionType::Toolpath, EntityList(false)));
  // The return value tells whether the flag changed, so setting it a second time gives false.
  EXPECT_TRUE(empty->SetAnimating(true));
  EXPECT_FALSE(empty->SetAnimating(true));
  TagSink sink;
  empty->SpoolAllChildren(sink);
  EXPECT_EQ(sink.points.size(), 4u);  // the empty cutter model's four points
}

TEST_F(CollectionDisplay, SelectionNamesTheCollection) {
  const CEntityKey key = Collection(CollectionType::Toolpath, TwoFrags());
  auto display = Display(key);
  CRecordingDrawContext context;
  context.selectionMode = true;
  display->Draw(context, 1.0f, false);
  int pushed = 0, popped = 0;
  for (const CDrawRecord& r : context.records) {
    // Only names equal to the collection's key are counted here. Pop records are counted without
    // regard to a name, so for them the test asks for at least one.
    if (r.kind == CDrawRecord::PushName && r.name == key.Value()) ++pushed;
    if (r.kind == CDrawRecord::PopName) ++popped;
  }
  EXPECT_EQ(pushed, 1);
  EXPECT_GE(popped, 1);
}

// The first update copies the angles from the tool data and sets rotationApplied. Later updates
// still pick up new frags but leave the rotation alone, so the change of rotationA to 1.5 must not
// show in the drawing.
TEST_F(CollectionDisplay, TheToolRotationIsTakenOverOnce) {
  const CEntityKey key = Collection(CollectionType::Toolpath, TwoFrags(), Tool(0.1, 0.2, 0.3));
  auto display = Display(key);
  EXPECT_TRUE(display->rotationApplied);
  {
    // The inner scope ends the write access before the display is updated from the changed
    // collection.
    CEntityHolderW<CTessBoundaryCollection> collection(Db(), key, true);
    collection->toolData.rotationA = 1.5;
    collection->AddAll(EntityList(false, {CutIntoFrags(MakeToolpath({{{V(0, 0), V(1, 1)}}}))[0]}));
  }
  display->UpdateChildren(true);
  // The third child proves that the update did read the changed collection, so the old angle below
  // is not just the result of a skipped refresh.
  EXPECT_EQ(display->GetChildCount(), 3);
  CRecordingDrawContext context;
  display->Draw(context, 1.0f, true);
  EXPECT_EQ(context.rotationA, 0.1f);
  EXPECT_EQ(context.rotationB, 0.2f);
  EXPECT_EQ(context.rotationC, 0.3f);
}

TEST_F(CollectionDisplay, PlaybackDrawsTheCutterAndTheTravelledPart) {
  const EntityList frags = TwoFrags();
  auto display = Display(Collection(CollectionType::Toolpath, frags));
  // Set away from 0 so that the restart made by SetAnimating can be seen.
  display->currentIndex = 1;
  EXPECT_TRUE(display->SetAnimating(true));
  // A restart leaves nothing travelled: the trail is child 0 from its start to its start.
  EXPECT_EQ(display->currentIndex, 0);
  EXPECT_EQ(display->currentPosition.point, (CVector3d{10, 20, 1}));
  display->toolPosition = {7, 8, 9};
  TagSink empty;
  display->SpoolAllChildren(empty);
  // All four points of the empty cutter model fall on the tool position. Nothing has been
  // travelled yet, so no trail follows them.
  EXPECT_EQ(empty.points, (std::vector<CVector3f>(4, CVector3f(7, 8, 9))));

  // Travelled: all of child 0 and child 1 up to (6, 3).
  display->currentIndex = 1;
  // The code index 2 names the second leg of the L, from (6,0) to (6,6), and the point lies
  // halfway along it. The trail therefore ends at (6,3) and not at the frag's last vertex.
  display->currentPosition = CToolpathFragEnd(2, {6, 3, 2}, FragEndKind::Interior);
  TagSink sink;
  display->SpoolAllChildren(sink);
  const std::vector<CVector3f> expected = {{7, 8, 9}, {7, 8, 9}, {7, 8, 9}, {7, 8, 9}, {10, 20, 1},
                                           {14, 20, 1}, {0, 0, 2}, {6, 0, 2}, {6, 3, 2}};
  EXPECT_EQ(sink.points, expected);
  // Tags: child index + child count x the move's code index.
  const std::vector<std::intptr_t> tags = {0, 0, 0, 0, 0 + 2 * 1, 0 + 2 * 1, 1 + 2 * 1, 1 + 2 * 1, 1 + 2 * 2};
  EXPECT_EQ(sink.tags, tags);
  EXPECT_EQ(sink.rotationA, 0.0f);
  // Playback hides the whole collection.
  CRecordingDrawContext context;
  display->Draw(context, 1.0f, true);
  // If the frags were drawn as well, their three lines would bring the count to 9.
  EXPECT_EQ(context.Count(CDrawRecord::Line), 6u);  // the marker only
}

// The argument is the index of the last frag to include, not a count: -1 gives 0, index 0 gives 4
// and index 1 gives 4 + 12 = 16.
TEST_F(CollectionDisplay, PlaybackHelpersMeasureAlongTheChildren) {
  auto display = Display(Collection(CollectionType::Toolpath, TwoFrags()));
  EXPECT_DOUBLE_EQ(display->LengthOfFirstFrags(-1), 0.0);
  EXPECT_DOUBLE_EQ(display->LengthOfFirstFrags(0), 4.0);
  EXPECT_DOUBLE_EQ(display->LengthOfFirstFrags(1), 16.0);
  // A playback position at a child is that child's start, with the length of the children before
  // it. An index past the last child comes back with set false, so callers must test it before
  // using the point.
  const PlaybackPosition at = display->PlaybackPositionAt(1);
  EXPECT_TRUE(at.set);
  EXPECT_DOUBLE_EQ(at.lengthBefore, 4.0);
  EXPECT_EQ(at.position.point, (CVector3d{0, 0, 2}));
  EXPECT_FALSE(display->PlaybackPositionAt(2).set);
  // Mode 3 restarts the playback on every update.
  display->playbackMode = EvaToolpathCollection::kRestartOnUpdate;
  display->currentIndex = 1;
  display->UpdateChildren(true);
  EXPECT_EQ(display->currentIndex, 0);
}

TEST_F(CollectionDisplay, UnsetToolBoundariesDrawTheirFragsFlat) {
  // Must come before CreateDisplayEvaluator, which is asked below for the evaluator of a
  // collection.
  RegisterDrawingCollectionEvaluators();
  // The frags lie at heights 1 and 2. For a boundary whose tool is unset, drawing, vertex spooling
  // and segment spooling must each bring them down to height 0.
  const CEntityKey key = Collection(CollectionType::Boundary, TwoFrags(), CToolpathToolData::Unset(0, 0, 0));
  EvaluatorHolder<EvaTessBaseCollection> display;
  // Frags draw as lines in mode 4.
  display.Assign(CreateDisplayEvaluator(Db(), key, 4, 4, 0));
  display->UpdateChildren(true);
  CRecordingDrawContext context;
  display->Draw(context, 1.0f, true);
  EXPECT_EQ(context.Count(CDrawRecord::Line), 3u);
  for (const CDrawRecord& r : context.records) {
    if (r.kind != CDrawRecord::Line) continue;
    for (const CVector3f& p : r.points) EXPECT_EQ(p.z, 0.0f);
  }
  CRecordingVertexSink sink;
  display->SpoolAllChildren(sink);
  // Two vertices from the straight frag and three from the L-shaped one.
  ASSERT_EQ(sink.vertices.size(), 5u);
  for (const CVector3f& p : sink.vertices) EXPECT_EQ(p.z, 0.0f);
  CRecordingSegmentProcessor processor;
  display->SpoolSegments(processor);
  ASSERT_EQ(processor.pieces.size(), 3u);
  // Piece 1 opens the second frag, so it does not continue piece 0. Piece 2 is the other leg of
  // the L and continues piece 1.
  EXPECT_EQ(processor.pieces[1].start, CVector3f(0, 0, 0));
  EXPECT_EQ(processor.pieces[2].end, CVector3f(6, 6, 0));
  EXPECT_TRUE(processor.pieces[2].continues);
  EXPECT_FALSE(processor.pieces[1].continues);
}

// A draw type together with the line state expected while the frag draws in it.
struct ModeCase {
  int drawType;
  bool stipple;
  int stripMode;
};

class FragDrawModes : public ToolpathTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FragDrawModes, LinesAreStippledOrMarkedOnlyWhileTheFragDraws) {
  const ModeCase& c = GetParam();
  const CEntityKey frag = CutIntoFrags(MakeToolpath({{{V(0, 0), V(1, 0), V(1, 1)}}}))[0];
  EvaluatorHolder<EvaToolpathFrag> display;
  display.Assign(CreateDisplayEvaluator(Db(), frag, c.drawType, c.drawType, 0));
  CRecordingDrawContext context;
  display->DrawGeometry(context, 1.0f);
  ASSERT_EQ(context.Count(CDrawRecord::Line), 2u);
  for (const CDrawRecord& r : context.records) {
    if (r.kind != CDrawRecord::Line) continue;
    // Each record holds the state at the moment its line was drawn. The checks after the loop look
    // at the context once drawing is over, when stipple and strip mode must be back to off and 0
    // so that they do not affect whatever is drawn next.
    EXPECT_EQ(r.stipple, c.stipple);
    EXPECT_EQ(r.lineStripMode, c.stripMode);
    EXPECT_EQ(r.colour, 6);
  }
  EXPECT_FALSE(context.stippleOn);
  EXPECT_EQ(context.lineStripMode, 0);
  // Factor and pattern keep their values after stippling is switched off, so they can still be
  // read here, but only the stippled mode is expected to have set them.
  if (c.stipple) {
    EXPECT_EQ(context.stippleFactor, 4);
    EXPECT_EQ(context.stipplePattern, 0xAAAA);
  }
}

// Type 4 draws plain lines, type 5 stippled ones, and type 6 plain ones in strip mode 2.
INSTANTIATE_TEST_SUITE_P(Modes, FragDrawModes,
                         ::testing::Values(ModeCase{4, false, 0}, ModeCase{5, true, 0}, ModeCase{6, false, 2}));
