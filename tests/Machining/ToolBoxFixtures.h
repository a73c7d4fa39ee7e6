#pragma once
// Small tool box sets for the traversal tests: raw polylines over a point store, frags made of listed moves,
// and a visitor that records every call.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Geometry/GridVal.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"

namespace toolbox_test {

// One visitor call as the tests compare it.
struct Call {
  std::string op;  // "vertex", "segment", "arc", "vertical"
  CVector3d a, b, c;
  bool flag = false;  // direction for arcs
  bool continues = false;
  int tag = 0;
};

template <ToolBoxArcRule kRule = ToolBoxArcRule::Whole>
struct Recorder {
  static constexpr ToolBoxArcRule kArcRule = kRule;
  std::vector<Call> calls;
  double tolerance = -1.0;
  CBox3f rejectBox;  // frags with exactly this box are refused
  bool AcceptsBox(const CBox3f& b, unsigned) const { return !(b.count != 0 && b == rejectBox); }
  void AddVertex(const CVector3f& p) { calls.push_back({"vertex", ToVector3d(p), {}, {}, false, false, 0}); }
  void AddSegment(const CVector3f& p, const CVector3f& q, bool cont, int tag) {
    calls.push_back({"segment", ToVector3d(p), ToVector3d(q), {}, false, cont, tag});
  }
  void AddArc(bool dir, const CVector3f& s, const CVector3f& c, const CVector3f& e, bool cont, int tag) {
    calls.push_back({"arc", ToVector3d(s), ToVector3d(c), ToVector3d(e), dir, cont, tag});
  }
  void AddVerticalArc(bool dir, const CVector3d& s, const CVector3d& c, const CVector3d& e, bool cont, int tag) {
    calls.push_back({"vertical", s, c, e, dir, cont, tag});
  }
  double ChordTolerance() const { return tolerance; }
};

// A raw toolpath owned by the test: the store and the polylines the set views.
struct RawPaths {
  MsArray store;
  std::vector<GridC> polylines;
  std::vector<CGridCCursor> cursors;

  int Point(double x, double y, double z) {
    store.Append(CVector3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
    return store.Count() - 1;
  }
  // Words of one polyline: each a point index with a kind and a marker.
  void Add(const std::vector<CGridVal>& words) {
    GridC polyline;
    polyline.count = static_cast<int32_t>(words.size());
    polyline.first = words.empty() ? 0 : GridVal::Index(words[0]);
    polyline.contiguous = false;
    polyline.words.assign(words.begin(), words.end());
    polylines.push_back(std::move(polyline));
  }
  // A chain of plain segments through the listed points.
  void AddChain(const std::vector<CVector3d>& pts) {
    std::vector<CGridVal> words;
    for (const auto& p : pts) words.push_back(GridVal::Make(Point(p.x, p.y, p.z)));
    Add(words);
  }
  std::span<CGridCCursor> Cursors() {
    cursors.clear();
    for (const auto& p : polylines) cursors.emplace_back(p);
    return cursors;
  }
  std::unique_ptr<ToolBoxSetRaw> MakeSet(bool takeAll = true, bool tagged = false, bool keepSource = false,
                                         double arcTolerance = -1.0) {
    return std::make_unique<ToolBoxSetRaw>(store.View(), Cursors(), arcTolerance, takeAll, tagged, keepSource);
  }
};

// A frag made of listed moves; the walk reports code index 2 x move number + 1.
class ListedFrag : public CToolBoxFrag {
public:
  std::vector<FragMove> moves;
  CBox3f box;
  bool hasLevel = false;
  double level = 0.0;

  static FragMove Straight(const CVector3d& a, const CVector3d& b) {
    FragMove m;
    m.start = m.rawStart = a;
    m.end = m.rawEnd = b;
    m.valid = !(a == b);
    return m;
  }
  static FragMove Planar(const CVector3d& a, const CVector3d& c, const CVector3d& b, bool clockwise) {
    FragMove m = Straight(a, b);
    m.centre = c;
    m.straight = false;
    m.planarArc = true;
    m.clockwise = clockwise;
    m.radius = std::hypot(a.x - c.x, a.y - c.y);
    return m;
  }
  static FragMove Vertical(const CVector3d& a, const CVector3d& c, const CVector3d& b, bool direction) {
    FragMove m = Straight(a, b);
    m.centre = c;
    m.straight = false;
    m.verticalArc = true;
    m.verticalDirection = direction;
    return m;
  }

  CBox3f Box() const override { return box; }
  bool HasLevel() const override { return hasLevel; }
  double Level() const override { return level; }
  std::unique_ptr<CToolBoxMoveWalk> OpenMoves(bool) const override;
};

class ListedFragWalk : public CToolBoxMoveWalk {
public:
  explicit ListedFragWalk(const ListedFrag& frag) : frag_(frag) { Read(); }
  const FragMove& CurrentMove() const override { return current_; }
  bool Next() override {
    if (position_ + 1 >= frag_.moves.size()) return false;
    ++position_;
    Read();
    return true;
  }
  CMsArrayView PointStore() const override { return {}; }
  bool ReturnsToStart() const override { return false; }
  int CurrentIndex() const override { return static_cast<int>(2 * position_ + 1); }
  void SetHeight(double z) override {
    height_ = z;
    hasHeight_ = true;
    Read();
  }

private:
  void Read() {
    if (frag_.moves.empty()) return;
    current_ = frag_.moves[position_];
    if (hasHeight_) current_.start.z = current_.end.z = current_.centre.z = height_;
  }
  const ListedFrag& frag_;
  size_t position_ = 0;
  FragMove current_;
  bool hasHeight_ = false;
  double height_ = 0.0;
};

inline std::unique_ptr<CToolBoxMoveWalk> ListedFrag::OpenMoves(bool) const {
  return std::make_unique<ListedFragWalk>(*this);
}

// Random segments and level arcs over a square, as a raw set's polylines: chains of a few pieces each.
inline void AddRandomChains(RawPaths& paths, unsigned seed, int chains, double size, bool withArcs) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> where(0.0, size), step(-size / 20, size / 20), height(-5.0, 5.0);
  std::uniform_int_distribution<int> pieces(1, 5), coin(0, 2);
  for (int c = 0; c < chains; ++c) {
    std::vector<CGridVal> words;
    double x = where(rng), y = where(rng), z = height(rng);
    words.push_back(GridVal::Make(paths.Point(x, y, z)));
    const int n = pieces(rng);
    for (int i = 0; i < n; ++i) {
      if (withArcs && coin(rng) == 0) {
        // A level arc about a centre beside the current point.
        const double cx = x + step(rng), cy = y + step(rng);
        const double r = std::hypot(x - cx, y - cy), a = std::atan2(y - cy, x - cx) + step(rng) / size * 40;
        const bool clockwise = coin(rng) == 1;
        words.push_back(GridVal::Make(paths.Point(cx, cy, z), clockwise ? 4 : 5));
        x = cx + r * std::cos(a);
        y = cy + r * std::sin(a);
        words.push_back(GridVal::Make(paths.Point(x, y, z)));
      } else {
        x += step(rng);
        y += step(rng);
        z += step(rng) / 10;
        words.push_back(GridVal::Make(paths.Point(x, y, z)));
      }
    }
    paths.Add(words);
  }
}

}  // namespace toolbox_test
