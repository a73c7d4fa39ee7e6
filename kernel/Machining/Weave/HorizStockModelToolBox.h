#pragma once
// The horizontal stock model as a tool box: stock that earlier horizontal passes left as terraces. Every frag
// lies at one height and the frags of one height bound, as closed loops, the stock region at that height; the
// regions stack up, the highest on top, each lower one holding the ones above it. A dropped cutter rests on the
// top of the highest region holding it or on a region's edge; with a tilted tool each level is a plane the
// tool's support points touch. The weave and the drop cutter bring the model in through the wrappers below.

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Box3f.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Quaternion.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"

class CThreadDatabaseBase;
class CWeave;

// What the model reads of the weave it feeds.
class CHorizStockWeave {
public:
  virtual ~CHorizStockWeave() = default;
  virtual const CCutterShape& WeaveCutter() const = 0;
  virtual double WeaveZLevel() const = 0;
};

// The drop cutter query as the model's level search sees it: the query it raises, when there is one.
class CHorizStockDrop {
public:
  virtual ~CHorizStockDrop() = default;
  virtual CDropCutterQuery* DropQuery() { return nullptr; }
};

// One level of the model with the cutter radius at its height above the weave.
struct CLevelRadius {
  float level = 0.0f;
  double radius = 0.0;
};

// A point of the cutter that can touch a tilted level plane: index 0 the corner's touching point, j > 0 the
// profile table point j - 1. The smaller key lifts the tool higher on any plane.
struct CTiltedSupport {
  double key = 0.0;
  int index = 0;
};

class EvaToolBoxHorizStockModel : public EvaToolBoxFrags {
public:
  EvaToolBoxHorizStockModel(CEntityDatabase* database, const CEntityKey& key, int depth);
  ~EvaToolBoxHorizStockModel() override;

  // Once the frags are in: the grid value, the tool's rotation and, for a rotation other than the identity,
  // the frags again in the tool's frame (the set the queries walk). Builds the level tables.
  void Setup(float gridValue, const CQuaternion& toolRotation, std::unique_ptr<EvaToolBoxFrags> rotated,
             const CThreadDatabaseBase* log = nullptr);
  // The model's grid, and with a rotation the rotated set's grid over the rotated box.
  void BuildBoxes(const CThreadDatabaseBase* log, bool keepPlanarArcs, float width, float margin);

  // Inside the region of level k by the parity of ray crossings with the level's frags, through the grid or
  // over every move of the level.
  bool ContainsAtLevel(const CVector2d& point, int level, bool gridMode);
  // Raises the query onto the highest terrace top it stands on (tilted: onto the level planes).
  void DropOnTerraces(CDropCutterQuery& query);
  // Raises the query onto the terrace edges within its reach, through the query set's grid.
  void DropOnTerraceEdges(CDropCutterQuery& query, bool withVertices);
  void DropTilted(CDropCutterQuery& query, bool gridMode);
  // Adds to both fibre families of a weave at its level the positions where a tilted tool would sink below
  // a terrace top.
  void FillWeaveTilted(CWeave& weave);

  // The weave's part: the levels after a rotated traversal; the levels laid directly into the weave.
  virtual void WeaveLevels(CHorizStockWeave& weave, bool noGrid);
  virtual void AddLevelsToWeave(CHorizStockWeave& weave, std::span<const CLevelRadius> levels);
  // The drop cutter's part: the grid cells near the tool, and the level search.
  virtual void DropOnGrid(CHorizStockDrop& query, bool withVertices);
  virtual void DropOnLevels(CHorizStockDrop& query);

  // The set the queries walk: this model, or the rotated set.
  ToolBoxSet* toolBoxSet = nullptr;
  CQuaternion rotation;
  std::unique_ptr<EvaToolBoxFrags> rotatedSet;
  CVector3d axisX{1, 0, 0}, axisY{0, 1, 0}, axisZ{0, 0, 1};
  bool flipped = false;
  CVector3d normal{0, 0, 1};  // axis Z turned upwards
  double horizontalLength = 0.0;
  CVector2d downhill{1, 0};
  CVector2d cornerSupport;  // horizontal offset and height above the tip of the corner's touching point
  std::vector<CTiltedSupport> supports;
  std::vector<std::pair<double, int>> levelOrder;  // (minus the frag's height, frag index), sorted
  std::vector<double> levels;                      // distinct frag heights, highest first
  std::vector<int> levelStarts;                    // first entry of each level in levelOrder, then the count

private:
  double FragHeight(int frag) const;
  void BuildSearchTables();
  void PrepareTiltedSupports(const CCutterShape& cutter);
  bool ContainsThroughGrid(const CVector2d& point, int level);
  // The parameter ranges of the model-frame segment a-b inside the region of a level.
  void LevelCover(std::vector<CInterval>& out, const CVector2d& a, const CVector2d& b, int level);
  // The first element of a cell at exactly this height, or -1.
  int FindLevelInCell(std::int64_t cell, float height) const;

  std::vector<std::int32_t> nextRow_, previousRow_;  // per cell: the next non-empty row up, the previous down
  // The working weave of the level covers: laid out like the asking weave, empty between requests.
  std::unique_ptr<CWeave> levelWeave_;
  bool searchTablesBuilt_ = false;
  // The cutter the supports were prepared for.
  CCutterShape supportCutter_;
  bool supportsPrepared_ = false;
};

// Over a list of frag keys: the model with its frags in the model's frame and, for a tilted tool, in the tool's.
std::unique_ptr<EvaToolBoxHorizStockModel> CreateHorizStockModel(CEntityDatabase* database, const EntityList& keys,
                                                                 float gridValue, const CQuaternion& rotation);

// The drop query as a visitor of the model's own set: vertices, edges and arcs as chords.
class CHorizStockDropVisitor : public CHorizStockDrop {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Split;
  CHorizStockDropVisitor(CDropCutterQuery& query_, double chordTolerance_)
      : query(query_), chordTolerance(chordTolerance_) {}
  CDropCutterQuery* DropQuery() override { return &query; }
  bool AcceptsBox(const CBox3f& box, unsigned) const { return query.BoxCanRaise(box); }
  void AddVertex(const CVector3f& p) { query.DropOnVertex(p, false, false); }
  void AddSegment(const CVector3f& a, const CVector3f& b, bool, int) { query.DropOnEdge(a, b, false); }
  void AddArc(bool, const CVector3f&, const CVector3f&, const CVector3f&, bool, int) {}
  void AddVerticalArc(bool, const CVector3d&, const CVector3d&, const CVector3d&, bool, int) {}
  double ChordTolerance() const { return chordTolerance; }

  CDropCutterQuery& query;
  double chordTolerance;
};

// The model into a weave: rotated, by a traversal of its own set and then its levels; otherwise its levels
// directly, each with the cutter's radius at its height, down to the weave's level.
template <class Weave>
  requires ToolBoxVisitor<Weave> && std::derived_from<Weave, CHorizStockWeave>
void WeaveHorizStockModel(Weave& weave, EvaToolBoxHorizStockModel& model) {
  if (!model.rotation.IsIdentity()) {
    if (model.toolBoxSet) TraverseToolBoxSet(weave, model.toolBoxSet, -1, model.rotation, false);
    model.WeaveLevels(weave, !model.toolBoxSet || !model.toolBoxSet->built);
    return;
  }
  std::vector<CLevelRadius> pairs;
  const double z = weave.WeaveZLevel();
  for (const double level : model.levels) {
    if (level < z) break;
    const double radius = weave.WeaveCutter().RadiusAtHeight(level - z, -1);
    if (!pairs.empty() && pairs.back().radius == radius) pairs.pop_back();
    pairs.push_back({static_cast<float>(level), radius});
  }
  if (!pairs.empty()) model.AddLevelsToWeave(weave, pairs);
}

// The model under the drop cutter: its own set with the vertex pass, then the level search.
template <class Query>
  requires ToolBoxVisitor<Query> && std::derived_from<Query, CHorizStockDrop>
void DropCutterOnHorizStockModel(Query& query, EvaToolBoxHorizStockModel& model) {
  if (model.toolBoxSet) TraverseToolBoxSet(query, model.toolBoxSet, -1, model.rotation, true);
  model.DropOnLevels(query);
}

// Through the grid when the model has one.
template <class Query>
  requires ToolBoxVisitor<Query> && std::derived_from<Query, CHorizStockDrop>
void DropCutterOnHorizStockModelGrid(Query& query, EvaToolBoxHorizStockModel& model) {
  if (model.toolBoxSet && model.toolBoxSet->built) {
    model.DropOnGrid(query, true);
    model.DropOnLevels(query);
    return;
  }
  DropCutterOnHorizStockModel(query, model);
}

template <class Query>
  requires std::derived_from<Query, CHorizStockDrop>
void DropCutterOnHorizStockLevels(Query& query, EvaToolBoxHorizStockModel& model) {
  model.DropOnLevels(query);
}

// One drop onto the model: its edges within reach (through the grid when built) and its terrace tops.
void DropCutterOnHorizStock(CDropCutterQuery& query, EvaToolBoxHorizStockModel& model, double chordTolerance);

// The weave over any tool box set.
template <class Weave>
  requires ToolBoxVisitor<Weave>
void WeaveToolBoxSet(Weave& weave, ToolBoxSet* set, int index) {
  TraverseToolBoxSet(weave, set, index, CQuaternion(), false);
}
