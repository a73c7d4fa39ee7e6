// Repair, crossing graph and closed profiles of a weave. The repair makes the two fibre families describe the
// same region: every crossing point the other family covers is covered here too, ends that meet inside a cell
// merge. The graph then links the interval ends inside the cells into the boundary loops, which keep the
// covered side on their left.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Weave/Weave.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"

namespace {

// a must lie before b. The marks stay those of a, which does no harm in a repair pass because it
// resets them after merging.
CWeaveInterval Merged(const CWeaveInterval& a, const CWeaveInterval& b) {
  CWeaveInterval m = a;
  m.hi = b.hi;
  m.hiContact = b.hiContact;
  m.hiCell = b.hiCell;
  return m;
}

// One flag per crossing fibre with a search for the next set flag.
class CoverFlags {
public:
  // Rounds up to whole words: 64 flags take one word, 65 take two, and none take no word at all.
  explicit CoverFlags(int count) : words_(static_cast<size_t>(std::max(count, 0) + 63) / 64, 0), count_(count) {}
  void Set(int i, bool on) {
    const uint64_t bit = uint64_t(1) << (i & 63);
    if (on) words_[static_cast<size_t>(i) >> 6] |= bit;
    else words_[static_cast<size_t>(i) >> 6] &= ~bit;
  }
  // The first set flag at or after i, -1 when none.
  int Next(int i) const {
    if (i >= count_) return -1;
    size_t w = static_cast<size_t>(i) >> 6;
    // Clears the flags below i in its own word: for i = 70 that is word 1 with its low six bits
    // masked. Later words are taken whole.
    uint64_t bits = words_[w] & (~uint64_t(0) << (i & 63));
    while (bits == 0) {
      if (++w == words_.size()) return -1;
      bits = words_[w];
    }
    return static_cast<int>(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
  }

private:
  std::vector<uint64_t> words_;
  int count_;
};

void LogAddedPoint(float at, float fibre, int orientation) {
  CLogFilePtr(LogSeverity::DiagnosticFlag | LogSeverity::Information)
      .AppendText(u" add new point ")
      .AppendFloat(at)
      .AppendText(u" w ")
      .AppendFloat(fibre)
      .AppendText(u" twist ")
      .AppendInt(orientation);
}

// The vectors a repair's passes fill, kept from pass to pass so that each pass neither takes fresh memory nor
// clears what it overwrites anyway.
struct RepairScratch {
  std::vector<float> reach;
  std::vector<int32_t> firstEvent, bucket, events;

  // v holds at least n elements; the first n are to be overwritten.
  template <class T>
  static void AtLeast(std::vector<T>& v, size_t n) {
    // The vector does not shrink, so it can be longer than the current pass needs and hold old
    // values behind the first n. Loops over it have to run to their own count, not to its size.
    if (v.size() < n) v.resize(n);
  }
};

// Changes self alone and reads other. Returns true when no interval was added, extended or merged;
// cell numbers and marks are rewritten in either case.
bool RepairPassWith(CWeaveFibreSet& self, const CWeaveFibreSet& other, bool mergeAcrossCells, RepairScratch& scratch) {
  // The sweep over the self fibres consumes the other family's interval ends in order of position: a start at p
  // at the first fibre whose coordinate, or any before it, reaches p, an end at the first that passes it. Each
  // end is placed in the bucket of that fibre (one counting sort instead of sorting the ends); a fibre's own
  // ends keep their order within a bucket, so each crossing flag ends as the sorted sweep would leave it.
  const int selfCount = std::max(self.count, 0);
  std::vector<float>& reach = scratch.reach;
  RepairScratch::AtLeast(reach, static_cast<size_t>(selfCount));
  float top = -std::numeric_limits<float>::infinity();
  // The running maximum makes the array ascend even where coordinates do not: 0, 2, 1, 3 becomes
  // 0, 2, 2, 3. The bucket walk needs that order.
  for (int m = 0; m < selfCount; ++m) reach[static_cast<size_t>(m)] = top = std::max(top, self[m].coordinate);
  // The bucket from the fibre the spacing points to, walked to the first fibre at or past the position (any
  // layout walks right, an even one in a step or two).
  const double first = selfCount > 0 ? reach[0] : 0.0;
  const double span = selfCount > 1 ? reach[static_cast<size_t>(selfCount) - 1] - first : 0.0;
  // Zero for a single fibre or coinciding ones, which sends the guess to fibre 0 and leaves the
  // work to the walk.
  const double perUnit = span > 0.0 ? (selfCount - 1) / span : 0.0;
  // The strict and non-strict comparisons make intervals closed at both ends. With self fibres at
  // 0, 1, 2, 3 and a crossing interval [1, 2], the start falls in bucket 1 and the end in bucket
  // 3, so fibres 1 and 2 both count as covered.
  const auto bucketOf = [&](float position, bool start) {
    const auto before = [&](int m) {
      const float r = reach[static_cast<size_t>(m)];
      return start ? r < position : r <= position;
    };
    const double guess = (position - first) * perUnit;
    // The guess is limited before the cast, since a far-off position could exceed what an int
    // holds. A position past the last fibre gets bucket selfCount, which the sweep does not visit.
    int m = guess > 0.0 ? (guess < selfCount ? static_cast<int>(guess) : selfCount) : 0;
    while (m > 0 && !before(m - 1)) --m;
    while (m < selfCount && before(m)) ++m;
    return m;
  };
  std::vector<int32_t>& firstEvent = scratch.firstEvent;
  // There are selfCount + 1 buckets, counting the one past the last fibre, and one more entry
  // closes the final range.
  firstEvent.assign(static_cast<size_t>(selfCount) + 2, 0);
  size_t total = 0;
  for (int j = 0; j < other.count; ++j) total += other[j].intervals.size();
  std::vector<int32_t>& bucket = scratch.bucket;
  RepairScratch::AtLeast(bucket, 2 * total);
  size_t e = 0;
  for (int j = 0; j < other.count; ++j)
    for (const CWeaveInterval& i : other[j].intervals) {
      // The low end goes before the high end for each interval; the filling loop below reads the
      // buckets back in this same order through e.
      bucket[e++] = bucketOf(i.lo, true);
      bucket[e++] = bucketOf(i.hi, false);
    }
  // Counting one place higher lets the running sum turn the counts into starts. For four fibres
  // and buckets 1 and 3 the array becomes 0, 0, 1, 1, 2, 2, so bucket 3 holds event 1.
  for (size_t k = 0; k < 2 * total; ++k) ++firstEvent[static_cast<size_t>(bucket[k]) + 1];
  for (size_t b = 1; b < firstEvent.size(); ++b) firstEvent[b] += firstEvent[b - 1];
  std::vector<int32_t>& events = scratch.events;  // 2 × fibre + (0 start, 1 end)
  RepairScratch::AtLeast(events, 2 * total);
  {
    // The write positions move as events are placed, so they are a copy; the sweep still needs the
    // original starts.
    std::vector<int32_t> fill(firstEvent.begin(), firstEvent.end() - 1);
    e = 0;
    for (int j = 0; j < other.count; ++j)
      for (size_t k = 0; k < other[j].intervals.size(); ++k) {
        events[static_cast<size_t>(fill[static_cast<size_t>(bucket[e++])]++)] = 2 * j;
        events[static_cast<size_t>(fill[static_cast<size_t>(bucket[e++])]++)] = 2 * j + 1;
      }
  }
  CoverFlags inside(other.count);
  bool changed = false;
  for (int m = 0; m < self.count; ++m) {
    CWeaveFibre& fibre = self[m];
    const float u = fibre.coordinate;
    // After the events of this bucket, flag j says whether crossing fibre j covers the coordinate
    // u. Flags carry over from one self fibre to the next, so the fibres have to be taken in
    // order.
    for (int32_t k = firstEvent[static_cast<size_t>(m)]; k < firstEvent[static_cast<size_t>(m) + 1]; ++k)
      inside.Set(events[static_cast<size_t>(k)] >> 1, (events[static_cast<size_t>(k)] & 1) == 0);
    auto& list = fibre.intervals;
    for (CWeaveInterval& i : list) {
      int first = 0, last = -1;
      if (i.lo > other.spreadHi) {
        first = other.count;
        last = other.count - 1;
      } else if (!(i.hi < other.spreadLo)) {
        other.FibreRange({i.lo, i.hi}, first, last);
      }
      // loCell is the first crossing inside the interval and hiCell the one after the last. With
      // crossings at 0, 1, 2, 3, the interval [0.5, 2.2] gets 1 and 3. Equal values mean that no
      // crossing lies inside. An interval below the whole spread gets 0 for both, one above it
      // gets the crossing count.
      i.loCell = first;
      i.hiCell = last + 1;
    }
    // The crossings the other family covers, in ascending order; the stretches this fibre covers itself are
    // passed over whole, since nothing changes there.
    size_t n = 0;
    for (int k = inside.Next(0); k >= 0; k = inside.Next(k + 1)) {
      // D is the crossing's position on this fibre. The loop below moves n to the interval nearest
      // D; since D ascends, n does not have to go back.
      const float D = other[k].coordinate;
      while (n + 1 < list.size() && D - list[n].hi > list[n + 1].lo - D) ++n;
      if (list.empty()) {
        CWeaveInterval point = CWeaveInterval::Plain(D, D);
        // The new interval has no length but holds crossing k, hence the cells k and k + 1.
        point.loCell = k;
        point.hiCell = k + 1;
        list.push_back(point);
        changed = true;
        LogAddedPoint(D, u, self.orientation);
        continue;
      }
      CWeaveInterval& q = list[n];
      if (q.loCell <= k && k < q.hiCell) {
        // Jumps to the last crossing inside q, so the search resumes at the first one beyond it.
        k = q.hiCell - 1;
        continue;
      }
      // No other crossing lies between q's upper end and D, so q is stretched to D instead of
      // starting a new interval. The next branch does the same for the crossing just below q.
      if (k == q.hiCell) {
        q.hi = D;
        q.hiCell = k + 1;
        changed = true;
      } else if (k < q.loCell && q.loCell == k + 1) {
        q.lo = D;
        q.loCell = k;
        changed = true;
      } else {
        CWeaveInterval point = CWeaveInterval::Plain(D, D);
        point.loCell = k;
        point.hiCell = k + 1;
        // Decides the side of q so that the list stays sorted. Either way n then names the new
        // point: inserted in front, it takes over index n, and inserted behind, n is moved on.
        if (q.hi >= D) {
          list.insert(list.begin() + static_cast<std::ptrdiff_t>(n), point);
        } else {
          list.insert(list.begin() + static_cast<std::ptrdiff_t>(n) + 1, point);
          ++n;
        }
        changed = true;
        LogAddedPoint(D, u, self.orientation);
      }
    }
    // Intervals that meet inside a cell merge.
    for (size_t k = 0; k < list.size();) {
      const bool withinCell = list[k].loCell == list[k].hiCell;
      // Equal cell numbers mean that no crossing lies in the gap between the two. If one of them
      // holds no crossing itself they are joined in any case; if both hold crossings,
      // mergeAcrossCells decides. Left apart, such a pair puts several ends into one cell, which
      // the graph may then list as ambiguous.
      if ((withinCell || mergeAcrossCells) && k > 0 && list[k - 1].hiCell == list[k].loCell) {
        list[k - 1] = Merged(list[k - 1], list[k]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
        // Steps back to the merged interval, so that the next test can also join the one above it.
        --k;
        changed = true;
      }
      if (withinCell && k + 1 < list.size() && list[k + 1].loCell == list[k].hiCell) {
        list[k] = Merged(list[k], list[k + 1]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        changed = true;
      }
      ++k;
    }
    // Loop numbers from an earlier graph end here. -1 means not yet in a loop, which is what
    // CollectLoops looks for, and -2 marks an end exactly on the border of the extent.
    for (CWeaveInterval& i : list) i.loMark = i.hiMark = -1;
    if (!list.empty()) {
      if (list.front().lo == self.extentLo) list.front().loMark = -2;
      if (list.back().hi == self.extentHi) list.back().hiMark = -2;
      fibre.firstLoMark = list.front().loMark;
      fibre.lastHiMark = list.back().hiMark;
    } else {
      fibre.firstLoMark = fibre.lastHiMark = -1;
    }
  }
  return !changed;
}

}  // namespace

bool CWeave::RepairPass(CWeaveFibreSet& self, const CWeaveFibreSet& other, bool mergeAcrossCells) {
  RepairScratch scratch;
  return RepairPassWith(self, other, mergeAcrossCells, scratch);
}

// The families take turns, since a change in one can uncover new work in the other. It stops after
// two quiet passes in a row, one per family: if passes 0 and 1 change something, passes 2 and 3
// confirm and it returns at i = 3. The earliest return is at i = 1.
void CWeave::Repair(bool mergeAcrossCells) {
  RepairScratch scratch;
  int lastChange = -1;
  for (int i = 0;; ++i) {
    const bool settled = i % 2 == 0 ? RepairPassWith(families[0], families[1], mergeAcrossCells, scratch)
                                    : RepairPassWith(families[1], families[0], mergeAcrossCells, scratch);
    if (!settled) lastChange = i;
    // Reaching the eleventh pass counts as failure even if that pass is quiet, so the last change
    // may come no later than i = 7.
    if (i == 10) ThrowAtSourceLocation(kWeaveSourceFile, kWeaveRepairLine, MessageId::GenericAlgorithmFailure);
    if (i >= lastChange + 2) return;
  }
}

// ---- nodes ----

CWeaveNode::Key CWeaveNode::OutKey(const CWeaveNode& n) {
  if (n.familyZero) return {n.isHighEnd ? n.fibre : n.fibre + 1, n.cell};
  return {n.cell, n.isHighEnd ? n.fibre + 1 : n.fibre};
}

// The cell on the other side of the fibre, from which the boundary arrives; for fibre 4 and a high
// end in cell 2 that is (5, 2). A link joins a node's out key to an equal in key.
CWeaveNode::Key CWeaveNode::InKey(const CWeaveNode& n) {
  if (n.familyZero) return {n.isHighEnd ? n.fibre + 1 : n.fibre, n.cell};
  return {n.cell, n.isHighEnd ? n.fibre : n.fibre + 1};
}

const CWeaveFibre& CWeaveNode::Fibre(const CWeaveNode& n, const CWeave& weave) {
  return weave.families[n.familyZero ? 0 : 1][n.fibre];
}

CWeaveFibre& CWeaveNode::Fibre(const CWeaveNode& n, CWeave& weave) { return weave.families[n.familyZero ? 0 : 1][n.fibre]; }

CVector2f CWeaveNode::Point(const CWeaveNode& n, const CWeave& weave) {
  const CWeaveFibre& f = Fibre(n, weave);
  const CWeaveInterval& i = f.intervals[static_cast<size_t>(n.interval)];
  const float end = n.isHighEnd ? i.hi : i.lo;
  // The fibre's coordinate is x in family 0 and y in family 1; the interval end supplies the other
  // one.
  return n.familyZero ? CVector2f(f.coordinate, end) : CVector2f(end, f.coordinate);
}

int32_t CWeaveNode::LoopMark(const CWeaveNode& n, const CWeave& weave) {
  const CWeaveInterval& i = Fibre(n, weave).intervals[static_cast<size_t>(n.interval)];
  return n.isHighEnd ? i.hiMark : i.loMark;
}

void CWeaveNode::SetLoopMark(const CWeaveNode& n, CWeave& weave, int32_t mark) {
  CWeaveInterval& i = Fibre(n, weave).intervals[static_cast<size_t>(n.interval)];
  (n.isHighEnd ? i.hiMark : i.loMark) = mark;
}

const CCutterContact& CWeaveNode::Contact(const CWeaveNode& n, const CWeave& weave) {
  const CWeaveInterval& i = Fibre(n, weave).intervals[static_cast<size_t>(n.interval)];
  return n.isHighEnd ? i.hiContact : i.loContact;
}

bool CWeaveNode::IsContact(const CWeaveNode& n, const CWeave& weave) {
  return (Contact(n, weave).code & CWeaveInterval::kNoContact) == 0;
}

CVector3d CWeaveNode::ContactOffset(const CWeaveNode& n, const CWeave& weave) {
  return Contact(n, weave).Offset(weave.cutter);
}

CVector3d CWeaveNode::ContactNormal(const CWeaveNode& n, const CWeave& weave) {
  const CVector3f v = Contact(n, weave).Normal(weave.cutter);
  return {v.x, v.y, v.z};
}

// Compares profile segment numbers. A contact on segment 0 is refused before anything else, even
// when segment is 0 too; on the same nonzero segment the answer depends on Slope and on strict
// being off.
bool CWeaveNode::ContactAboveSegment(const CWeaveNode& n, const CWeave& weave, int32_t segment, bool strict) {
  if (segment == -1) return false;
  const CCutterContact& contact = Contact(n, weave);
  const int c = contact.Segment();
  if (c == 0) return false;
  if (segment == 0 || segment < c) return true;
  if (segment == c) return !strict && contact.Slope();
  return false;
}

namespace {

// Calls visit with the node of every interval end of the family that lies strictly inside the crossing family
// (whose last index is given), fibre by fibre, interval by interval, lo before hi.
template <class Visit>
void ForEachNode(const CWeaveFibreSet& set, int32_t crossingLast, Visit&& visit) {
  for (int i = 0; i < set.count; ++i) {
    const auto& list = set[i].intervals;
    for (int j = 0; j < static_cast<int>(list.size()); ++j) {
      const CWeaveInterval& x = list[static_cast<size_t>(j)];
      // An end below the first crossing or past the last one has no cell around it to link
      // through, so it gets no node. The others start with next at -1, which the graph reads as
      // not linked.
      if (x.loCell != 0) visit(CWeaveNode{set.orientation == 0, false, i, j, x.loCell, -1, -1, false});
      if (x.hiCell != crossingLast + 1) visit(CWeaveNode{set.orientation == 0, true, i, j, x.hiCell, -1, -1, false});
    }
  }
}

}  // namespace

void CWeaveFibreSet::CollectNodes(std::vector<CWeaveNode>& nodes, int32_t crossingLast) const {
  ForEachNode(*this, crossingLast, [&](const CWeaveNode& n) { nodes.push_back(n); });
}

// Repairs the weave first, so its intervals can change. Nodes refer to intervals by index and hold
// valid positions while the lists stay as they are. nodes is cleared, but ambiguous is appended
// to.
void CWeave::BuildCrossingGraph(std::vector<CWeaveNode>& nodes, std::vector<int32_t>& ambiguous,
                                bool mergeAcrossCells) {
  Repair(mergeAcrossCells);
  nodes.clear();
  // Sorted by out key as they are collected: each node goes straight to its column's part of the vector
  // (collection order kept), then each column is ordered by row, equal rows in collection order. Each in key is
  // then searched for within its own column only. The nodes are written once, into their places.
  const auto bothFamilies = [&](auto&& visit) {
    ForEachNode(families[0], families[1].count - 1, visit);
    ForEachNode(families[1], families[0].count - 1, visit);
  };
  std::vector<int32_t> columnStart(2, 0);
  int maxColumn = 0;
  bothFamilies([&](const CWeaveNode& n) {
    const CWeaveNode::Key key = CWeaveNode::OutKey(n);
    // Keys serve as array indices below, so a negative one has to be stopped here.
    if (key.column < 0 || key.row < 0)
      ThrowAtSourceLocation(kWeaveSourceFile, kWeaveLoopLine, MessageId::GenericAlgorithmFailure);
    if (key.column > maxColumn) {
      maxColumn = key.column;
      columnStart.resize(static_cast<size_t>(maxColumn) + 2, 0);
    }
    ++columnStart[static_cast<size_t>(key.column) + 1];
  });
  for (size_t c = 1; c < columnStart.size(); ++c) columnStart[c] += columnStart[c - 1];
  const int count = columnStart.back();
  nodes.resize(static_cast<size_t>(count));
  {
    std::vector<int32_t> fill(columnStart.begin(), columnStart.end() - 1);
    bothFamilies([&](const CWeaveNode& n) {
      nodes[static_cast<size_t>(fill[static_cast<size_t>(CWeaveNode::OutKey(n).column)]++)] = n;
    });
  }
  std::vector<int32_t> rows(static_cast<size_t>(count));
  {
    // Comparing the pair settles equal rows by place, which gives a stable order without a stable
    // sort.
    std::vector<std::pair<int32_t, int32_t>> order;  // (row, place within the column)
    std::vector<CWeaveNode> column;
    for (size_t c = 0; c + 1 < columnStart.size(); ++c) {
      const int32_t from = columnStart[c], to = columnStart[c + 1];
      order.clear();
      for (int32_t k = from; k < to; ++k) order.push_back({CWeaveNode::OutKey(nodes[static_cast<size_t>(k)]).row, k - from});
      if (!std::is_sorted(order.begin(), order.end())) {
        std::sort(order.begin(), order.end());
        // The nodes are permuted within their own range, so they are read from a copy; writing in
        // place would overwrite nodes still needed.
        column.assign(nodes.begin() + from, nodes.begin() + to);
        for (int32_t k = from; k < to; ++k)
          nodes[static_cast<size_t>(k)] = column[static_cast<size_t>(order[static_cast<size_t>(k - from)].second)];
      }
      for (int32_t k = from; k < to; ++k) rows[static_cast<size_t>(k)] = order[static_cast<size_t>(k - from)].first;
    }
  }
  // The first node whose out key is not below the key (the end when there is none).
  const auto lowerBound = [&](const CWeaveNode::Key& key) {
    if (key.column > maxColumn) return count;
    if (key.column < 0) return 0;
    const auto from = rows.begin() + columnStart[static_cast<size_t>(key.column)];
    const auto to = rows.begin() + columnStart[static_cast<size_t>(key.column) + 1];
    // When the column holds no row this high, the result is the start of the next column, which is
    // still the first node not below the key.
    return static_cast<int>(std::lower_bound(from, to, key.row) - rows.begin());
  };
  // Node f is the target: the search finds a node that leaves into the cell from which f is
  // reached, and that node's next becomes f.
  for (int f = 0; f < count; ++f) {
    const int at = lowerBound(CWeaveNode::InKey(nodes[static_cast<size_t>(f)]));
    int i = at == count ? count - 1 : at;
    if (nodes[static_cast<size_t>(i)].next == -1) {
      nodes[static_cast<size_t>(i)].next = f;
    } else if (i + 1 < count && nodes[static_cast<size_t>(i) + 1].next == -1) {
      // A second arrival in the cell means more than one way to connect its ends. If the exits are
      // nodes 6 and 7, the first arrival goes to 6; the second lists 6 as ambiguous and goes to 7.
      // These links are provisional, but ResolveCell uses them to find the arrivals of the cell.
      ambiguous.push_back(i);
      nodes[static_cast<size_t>(i) + 1].next = f;
    } else {
      // Third and later arrivals take the next free node; the cell is already listed by then.
      for (int k = i + 2; k < count; ++k)
        if (nodes[static_cast<size_t>(k)].next == -1) {
          nodes[static_cast<size_t>(k)].next = f;
          break;
        }
    }
  }
}

// Rewires the ends around one cell. They are put in order round its border, where exits and
// arrivals alternate, and each exit is followed by a covered stretch up to the next arrival. The
// question is which of these stretches connect through the inside of the cell. first must be the
// cell's first node in the sorted vector.
void CWeave::ResolveCell(std::vector<CWeaveNode>& nodes, int32_t first, std::vector<CWeaveLinkPair>& bridges,
                         EvaBoxSet* surfaces, std::span<ToolBoxSet* const> toolSets, bool pairNext) {
  struct Record {
    int side, node;
    bool out;
    int interval;
  };
  // Sides count clockwise: 0 top, 1 right, 2 bottom, 3 left. A family 0 high end leaves towards
  // lower columns, so its fibre is the right side of the cell it enters.
  const auto sideOf = [](const CWeaveNode& n, bool out) {
    if (n.familyZero) return (out ? n.isHighEnd : !n.isHighEnd) ? 1 : 3;
    return (out ? !n.isHighEnd : n.isHighEnd) ? 0 : 2;
  };
  std::vector<Record> records;
  const CWeaveNode::Key key = CWeaveNode::OutKey(nodes[static_cast<size_t>(first)]);
  // Equal out keys are neighbours in the sorted vector, so the run ends at the first different
  // key. Arrivals come in through the provisional links.
  for (int k = first; k < static_cast<int>(nodes.size()) && CWeaveNode::OutKey(nodes[static_cast<size_t>(k)]) == key;
       ++k) {
    const CWeaveNode& n = nodes[static_cast<size_t>(k)];
    records.push_back({sideOf(n, true), k, true, n.interval});
    if (n.next >= 0) {
      const CWeaveNode& m = nodes[static_cast<size_t>(n.next)];
      records.push_back({sideOf(m, false), n.next, false, m.interval});
    }
  }
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    if (a.side != b.side) return a.side < b.side;
    // Clockwise order means ascending positions along the top and left sides, descending along the
    // right and bottom. If one interval has both ends on a side, its exit is met first.
    if (a.interval != b.interval) return (a.side == 0 || a.side == 3) ? a.interval < b.interval : a.interval > b.interval;
    return a.out && !b.out;
  });
  const int n = static_cast<int>(records.size());
  if (n == 0) return;
  const int firstOut = records[0].out ? 0 : 1;
  // -2 tells that the cell was ambiguous; a probed connection below replaces it with an index into
  // bridges.
  for (int j = firstOut; j < n; j += 2) nodes[static_cast<size_t>(records[static_cast<size_t>(j)].node)].bridge = -2;
  if (!surfaces) {
    for (int j = firstOut; j < n; j += 2) {
      // With exits 0 and 2 among four records, pairNext gives 0 to 1 and 2 to 3, which keeps the
      // covered stretches apart. Otherwise it gives 0 to 3 and 2 to 1, which joins them.
      const int to = pairNext ? (j + 1 == n ? 0 : j + 1) : (j == 0 ? n - 1 : j - 1);
      nodes[static_cast<size_t>(records[static_cast<size_t>(j)].node)].next = records[static_cast<size_t>(to)].node;
    }
    return;
  }
  // Probing: records alternate out0, in1, out2, in3, ...
  if (!records[0].out) std::rotate(records.begin(), records.begin() + 1, records.end());
  const auto point = [&](int r) { return CWeaveNode::Point(nodes[static_cast<size_t>(records[static_cast<size_t>(r)].node)], *this); };
  const auto mid = [&](int a, int b) {
    const CVector2f p = point(a), q = point(b);
    return (p.x == q.x && p.y == q.y) ? p : CVector2f((p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f);
  };
  const int column = key.column, row = key.row;
  // Probes the whole line through both points up to the cell's borders, not just the part between
  // them.
  const auto covered = [&](const CVector2f& from, const CVector2f& to, CWeaveLinkPair& ends) {
    const float A[2] = {from.x, from.y}, B[2] = {to.x, to.y};
    CWeaveProbe probe(A, B, *this, column, row);
    RunWeaveProbe(probe, *surfaces);
    for (ToolBoxSet* set : toolSets)
      if (set) TraverseToolBoxSet(probe, set, -1, CQuaternion(), false);
    ends = {probe.start, probe.end};
    // Exact comparison works because contact intervals are clipped to these same two range values.
    // One gap, or two separate stretches, means not covered.
    return probe.intervals.size() == 1 && probe.intervals[0].lo == probe.paramRange[0] &&
           probe.intervals[0].hi == probe.paramRange[1];
  };
  const auto link = [&](int out, int in) {
    nodes[static_cast<size_t>(records[static_cast<size_t>(out)].node)].next = records[static_cast<size_t>(in)].node;
  };
  const auto bridge = [&](int out, const CWeaveLinkPair& ends) {
    const int index = static_cast<int>(bridges.size());
    bridges.push_back(ends);
    nodes[static_cast<size_t>(records[static_cast<size_t>(out)].node)].bridge = index;
    return index;
  };
  const auto setBridge = [&](int out, int index) {
    nodes[static_cast<size_t>(records[static_cast<size_t>(out)].node)].bridge = index;
  };
  if (n == 4) {
    CWeaveLinkPair ends;
    // Records 0 and 1 bound one covered stretch, 2 and 3 the other. A fully covered line between
    // their middles shows that they connect, so the boundary runs past both sides of that bridge,
    // and the two exits share its index.
    if (covered(mid(0, 1), mid(2, 3), ends)) {
      link(0, 3);
      link(2, 1);
      setBridge(2, bridge(0, ends));
    } else {
      link(0, 1);
      link(2, 3);
    }
    return;
  }
  if (n == 6) {
    CWeaveLinkPair e1, e2, e3;
    const bool p1 = covered(mid(0, 1), mid(2, 3), e1);
    const bool p2 = covered(mid(0, 1), mid(4, 5), e2);
    const bool p3 = covered(mid(2, 3), mid(4, 5), e3);
    // Three stretches, tested in pairs. With three connections they all join, each exit with its
    // own bridge. With exactly one, that pair joins and the third stretch is closed off: p1 alone
    // gives 0 to 3, 2 to 1 and 4 to 5. With none or two, the stretches stay separate.
    const int count = int(p1) + int(p2) + int(p3);
    if (count == 3) {
      link(0, 5);
      bridge(0, e2);
      link(2, 1);
      bridge(2, e1);
      link(4, 3);
      bridge(4, e3);
    } else if (count == 1 && p1) {
      link(0, 3);
      link(2, 1);
      setBridge(2, bridge(0, e1));
      link(4, 5);
    } else if (count == 1 && p2) {
      link(0, 5);
      link(4, 1);
      setBridge(4, bridge(0, e2));
      link(2, 3);
    } else if (count == 1 && p3) {
      link(2, 5);
      link(4, 3);
      setBridge(4, bridge(2, e3));
      link(0, 1);
    } else {
      link(0, 1);
      link(2, 3);
      link(4, 5);
    }
    return;
  }
  // For other counts no probe is run: each exit goes to the next arrival, and bridge stays at -2.
  for (int k = 0; k + 1 < n; k += 2) link(k, k + 1);
}

// Numbers the closed loops, writes the number into the interval ends, then groups loops that face
// each other across a gap. It needs a resolved graph and ends marked -1, as the repair leaves
// them. Returns the number of loops, grouped or not.
int32_t CWeave::CollectLoops(std::vector<CWeaveLoopGroup>& groups, std::vector<CWeaveNode>& nodes) {
  struct Loop {
    int32_t start, group;
  };
  std::vector<Loop> loops;
  const int count = static_cast<int>(nodes.size());
  for (int i = 0; i < count; ++i) {
    // An end that already carries a number lies on an earlier loop.
    if (CWeaveNode::LoopMark(nodes[static_cast<size_t>(i)], *this) != -1) continue;
    const int32_t L = static_cast<int32_t>(loops.size());
    loops.push_back({i, -1});
    int k = i, steps = 0;
    do {
      // The mark is an index into loops, which the grouping below uses to get from an interval end
      // to its loop.
      CWeaveNode::SetLoopMark(nodes[static_cast<size_t>(k)], *this, L);
      k = nodes[static_cast<size_t>(k)].next;
      // A link that leads nowhere or runs on without closing: the graph is not consistent.
      if (k < 0 || k >= count || ++steps > count)
        ThrowAtSourceLocation(kWeaveSourceFile, kWeaveLoopLine, MessageId::GenericAlgorithmFailure);
    } while (k != i);
  }
  for (Loop& loop : loops) {
    if (loop.group != -1) continue;
    const auto& list = CWeaveNode::Fibre(nodes[static_cast<size_t>(loop.start)], *this).intervals;
    for (size_t k = 1; k < list.size(); ++k) {
      // The two ends that bound one gap. If below the gap is loop 0 and above it loop 1, both go
      // into one group named 0; if both are loop 3, the group holds 3 alone. A negative mark
      // belongs to no loop and is passed over.
      const int32_t a = list[k - 1].hiMark, b = list[k].loMark;
      if (a < 0 || b < 0) continue;
      Loop& la = loops[static_cast<size_t>(a)];
      Loop& lb = loops[static_cast<size_t>(b)];
      if (la.group == -1) {
        groups.push_back({{a, la.start}});
        la.group = a;
        if (b != a) {
          groups.back().push_back({b, lb.start});
          lb.group = a;
        }
      } else if (lb.group == -1) {
        // A group is known by the loop number of its first entry, so that entry has to stay in
        // front.
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const CWeaveLoopGroup& group) { return group.front().first == la.group; });
        if (g == groups.end()) g = groups.end() - 1;
        g->push_back({b, lb.start});
        lb.group = la.group;
      }
    }
  }
  return static_cast<int32_t>(loops.size());
}

// Needs no surfaces: ambiguous cells are settled by rule, and pairNext = false joins the covered
// stretches. The weave is repaired and marked on the way. Loops are taken from the groups, so one
// that CollectLoops put in no group yields no profile.
std::vector<std::vector<CVector2f>> CWeave::ProfileLoops() {
  std::vector<CWeaveNode> nodes;
  std::vector<int32_t> ambiguous;
  BuildCrossingGraph(nodes, ambiguous, true);
  std::vector<CWeaveLinkPair> bridges;
  for (const int32_t first : ambiguous) ResolveCell(nodes, first, bridges, nullptr, {}, false);
  std::vector<CWeaveLoopGroup> groups;
  CollectLoops(groups, nodes);
  std::vector<std::vector<CVector2f>> loops;
  for (const CWeaveLoopGroup& group : groups)
    for (const auto& [loop, start] : group) {
      std::vector<CVector2f>& points = loops.emplace_back();
      points.push_back(CWeaveNode::Point(nodes[static_cast<size_t>(start)], *this));
      int k = start;
      // The start point is added again on arrival, so a loop of three nodes gives four points, the
      // last equal to the first.
      do {
        k = nodes[static_cast<size_t>(k)].next;
        points.push_back(CWeaveNode::Point(nodes[static_cast<size_t>(k)], *this));
      } while (k != start);
    }
  return loops;
}

void CWeave::ToProfiles(ToolpathBuilder& builder, double z) {
  for (const std::vector<CVector2f>& loop : ProfileLoops()) {
    // Reading loop[0] is possible because ProfileLoops puts at least the start and its repetition
    // into each loop. The repeated point draws the closing line before EndProfile.
    builder.AddPoint(CVector3d(loop[0].x, loop[0].y, z), true, 13, false);
    for (size_t k = 1; k < loop.size(); ++k) builder.AddLineTo(CVector3d(loop[k].x, loop[k].y, z), true);
    builder.EndProfile();
  }
}
