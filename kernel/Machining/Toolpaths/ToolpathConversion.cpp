// Converting thinned profiles into the stored form: a point store and one polyline of vertex words per
// profile. The second profile set reuses the first set's vertices where both hold the same moves.

#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/Exceptions.h"

namespace {

// Point refuses an append once the store holds this many points, so the highest index it hands out
// is one below the mask.
constexpr int kMaxPointIndex = static_cast<int>(GridVal::kIndexMask);

// Any direction other than 1 and -1, zero included, gives 2.
int MarkerOf(std::int32_t direction) { return direction == 1 ? 0 : (direction == -1 ? 4 : 2); }

// Appends points and words, remembering the last word written.
class ProfileWriter {
public:
  ProfileWriter(WorkGridC& polyline, WorkMsArray& store, bool planarHeight, double planeOffset, bool full)
      : polyline_(polyline), store_(store), planarHeight_(planarHeight), planeOffset_(planeOffset), full_(full) {}

  CGridVal Point(CVector3d p, int kind, int marker) {
    // The test is on the shared store, not on the profile: only the very first point in the store
    // keeps its own z, and later profiles take the plane's height from their start point on.
    if (planarHeight_ && store_.Count() > 0) p.z = planeOffset_;
    // The vertex word keeps 24 bits of index; a larger store cannot be addressed.
    if (store_.Count() >= kMaxPointIndex) ThrowAtSourceLocation("Machining\\ToolpathConversion", __LINE__, MessageId::BadInputData);
    store_.Append(ToVector3f(p));
    return Word(GridVal::Make(store_.Count() - 1, kind, marker));
  }
  CGridVal Word(CGridVal w) {
    // The first set writes a word only for a point just appended, so the indices along its
    // polyline rise by one. The second set also replays older words, whose indices jump, and so
    // needs the plain append.
    if (full_) {
      polyline_.Append(w);
    } else {
      polyline_.AppendContiguous(w);
    }
    last_ = w;
    return w;
  }
  CGridVal Last() const { return last_; }

private:
  WorkGridC& polyline_;
  WorkMsArray& store_;
  bool planarHeight_;
  double planeOffset_;
  bool full_;
  CGridVal last_ = 0;
};

bool IsGeometric(const BuilderEntry& e) {
  return e.Kind() == MoveKind::Line || e.Kind() == MoveKind::ArcXY || e.Kind() == MoveKind::Arc3D ||
         e.Kind() == MoveKind::Point;
}

// Writes a move's centre (arcs) and end; returns the words written.
std::vector<CGridVal> WriteMove(ProfileWriter& w, const ToolpathMove& h) {
  // A line gives one word and an arc two. The centre must come before the end, because readers
  // recognise an arc by the word that stands before its end word.
  std::vector<CGridVal> words;
  if (h.kind == MoveKind::ArcXY) {
    words.push_back(w.Point({h.arc.centre.x, h.arc.centre.y, h.startZ},
                            h.arc.clockwise ? GridVal::kClockwiseCentre : GridVal::kCounterClockwiseCentre, 0));
  } else if (h.kind == MoveKind::Arc3D) {
    words.push_back(w.Point(h.PointAt(1), h.arcDirection ? GridVal::kVerticalCentreFlagSet : GridVal::kVerticalCentreFlagClear, 0));
  }
  words.push_back(w.Point(h.EndPoint(), GridVal::kPlain, MarkerOf(h.direction)));
  return words;
}

}  // namespace

// The first set has to be converted before the second: it fills runs and connectors by profile
// index, and the second only reads them. Both calls need the same store, since replayed words
// carry indices into it.
bool ToolpathBuilder::ConvertProfiles(WorkMsArray& store, std::vector<WorkGridC>& polylines, BuilderProfileSet& set,
                                      RunLists& runs, ConnectorLists& connectors, bool second) {
  // Cleared ahead of the empty test, so that an empty second set leaves no markers from an earlier
  // call.
  if (second) secondSetMarkers.clear();
  if (set.empty()) return false;
  bool any = false;
  for (std::size_t i = 0; i < set.size(); ++i) {
    BuilderProfile& profile = set[i];
    polylines.emplace_back(i < profileCodes.size() ? profileCodes[i] : 0);
    const bool closed = !profile.empty() && profile.back().Kind() != MoveKind::ProfileMarker;
    // The call stands on the right of |= so that it runs for each profile, even after an earlier
    // one has given true.
    any |= ConvertProfile(polylines.back(), store, profile, runs, connectors, second, closed, static_cast<int>(i));
  }
  return any;
}

bool ToolpathBuilder::ConvertProfile(WorkGridC& polyline, WorkMsArray& store, BuilderProfile& profile, RunLists& runs,
                                     ConnectorLists& connectors, bool second, bool closed, int index) {
  if (profile.empty()) return false;
  const bool planarHeight = planeSet && planeDirection.x == 0.0 && planeDirection.y == 0.0;
  ProfileWriter w(polyline, store, planarHeight, planeOffset, second);
  bool positive = false;
  // The result turns true at the first geometric entry whose start and end differ. A full circle,
  // which ends where it starts, does not count.
  const auto measure = [&](const BuilderEntry& e) {
    if (positive || !IsGeometric(e)) return;
    const CVector3d d = e.head.EndPoint() - e.head.StartPoint();
    positive = d.Dot(d) > 0.0;
  };
  const BuilderEntry& first = profile.front();

  if (!second) {
    if (static_cast<int>(runs.size()) <= index) runs.resize(static_cast<std::size_t>(index) + 1);
    if (static_cast<int>(connectors.size()) <= index) connectors.resize(static_cast<std::size_t>(index) + 1);
    auto& myRuns = runs[static_cast<std::size_t>(index)];
    auto& myConnectors = connectors[static_cast<std::size_t>(index)];
    if (first.head.moveClass == 3) {
      myConnectors.push_back(w.Last());
    } else {
      w.Point(first.head.StartPoint(), GridVal::kPlain, MarkerOf(first.head.direction));
    }
    bool inRun = first.head.moveClass == 4;
    // The last run in the list is the one being filled, or an empty one waiting for the next
    // stretch of class 4. With an empty store and lines of class 2, 4, 4, 2, the points are 0 to 4
    // and the runs end as one run naming 1, 2, 3.
    myRuns.emplace_back();
    if (inRun) myRuns.back().push_back(w.Last());
    for (const BuilderEntry& e : profile) {
      const ToolpathMove& h = e.head;
      measure(e);
      if (h.kind == MoveKind::Point) {
        // A Point entry starts a new run at the current vertex, inside a class 4 stretch or
        // outside it. The second set moves on by one run at the same entry, which keeps both
        // counts in step.
        myRuns.push_back({w.Last()});
        continue;
      }
      if (h.kind != MoveKind::Line && h.kind != MoveKind::ArcXY && h.kind != MoveKind::Arc3D) continue;
      if (h.kind != MoveKind::Arc3D) {
        if (inRun && h.moveClass != 4) {
          inRun = false;
          myRuns.emplace_back();
        } else if (!inRun && h.moveClass == 4) {
          inRun = true;
          // The run opens with the vertex where the preceding move ended, so a replay has the
          // start of its first move.
          myRuns.back().push_back(w.Last());
        }
      }
      if (h.kind == MoveKind::Line && h.moveClass == 3) {
        // A class 3 line writes nothing in this set; the vertex reached so far is noted, for the
        // second set to run its own class 3 line to.
        myConnectors.push_back(w.Last());
        continue;
      }
      const std::vector<CGridVal> words = WriteMove(w, h);
      if (inRun) myRuns.back().insert(myRuns.back().end(), words.begin(), words.end());
    }
    if (!inRun && !myRuns.empty() && myRuns.back().empty()) myRuns.pop_back();
    if (closed) {
      // The end point of a closed profile repeats its start, so it leaves the store. The polyline
      // keeps its last word, which is read as the first vertex once the closed flag is set.
      store.RemoveLast();
      // This has to come before the closed flag is set: on a closed polyline the last vertex reads
      // as the first, the two indices would match and the runs would not be corrected.
      CGridCCursor cursor(polyline.View());
      if (polyline.count > 0) {
        const int firstIndex = GridVal::Index(cursor.GetVertex(0));
        const int lastIndex = GridVal::Index(cursor.GetVertex(polyline.count - 1));
        // Run words that name the removed point are turned to the first vertex, with their own
        // flags kept. For points 0 to 3, point 3 is removed and a run word naming 3 now names 0;
        // otherwise it would name whatever point is appended next.
        if (firstIndex != lastIndex)
          for (auto& run : myRuns)
            for (CGridVal& word : run)
              if (GridVal::Index(word) == lastIndex) word = GridVal::Flags(word) | static_cast<CGridVal>(firstIndex);
      }
      polyline.closed = true;
    }
    return positive;
  }

  // These stand in when the first set left no entry at this index; appendRun then writes nothing
  // and only counts.
  static const std::vector<std::vector<CGridVal>> kNoRuns;
  static const std::vector<CGridVal> kNoConnectors;
  const auto& myRuns = static_cast<std::size_t>(index) < runs.size() ? runs[static_cast<std::size_t>(index)] : kNoRuns;
  const auto& myConnectors =
      static_cast<std::size_t>(index) < connectors.size() ? connectors[static_cast<std::size_t>(index)] : kNoConnectors;
  // j and k count runs and connectors in the order the first set recorded them. Nothing is matched
  // by position, so both sets must hold their class 4 stretches, Point entries and class 3 lines
  // in the same sequence.
  std::size_t j = 0, k = 0;
  const auto appendRun = [&] {
    if (j < myRuns.size())
      for (CGridVal word : myRuns[j]) w.Word(word);
    ++j;
  };
  bool inRun = false;
  if (first.head.moveClass == 4) {
    inRun = true;
    // The run already begins with the start vertex, so no start point is written here.
    appendRun();
  } else {
    w.Point(first.head.StartPoint(), GridVal::kPlain, MarkerOf(first.head.direction));
  }
  std::int32_t lastClass = -1;
  for (const BuilderEntry& e : profile) {
    const ToolpathMove& h = e.head;
    measure(e);
    if (h.kind == MoveKind::Point) {
      // The marker stands at the vertex written last: the end of the move it follows.
      secondSetMarkers.emplace_back(h.markerTag, polyline.count - 1);
      appendRun();
      continue;
    }
    if (h.kind != MoveKind::Line && h.kind != MoveKind::ArcXY && h.kind != MoveKind::Arc3D) continue;
    lastClass = h.moveClass;
    if (inRun && h.moveClass != 4) {
      inRun = false;
    } else if (!inRun && h.moveClass == 4) {
      inRun = true;
      appendRun();
    }
    if (h.kind == MoveKind::Line && h.moveClass == 3) {
      if (k < myConnectors.size()) w.Word(myConnectors[k]);
      ++k;
    }
    // Moves of class 4 came in whole with their run, and a class 3 line ends at a replayed vertex.
    // The remaining moves add points of their own.
    if (inRun || h.moveClass == 3) continue;
    WriteMove(w, h);
  }
  if (closed) {
    // The store's last point is this profile's closing point only if the last move wrote its own.
    // After a replayed run or a connector it belongs to something else and must stay.
    if (!inRun && lastClass != 3) store.RemoveLast();
    polyline.closed = true;
  }
  return positive;
}
