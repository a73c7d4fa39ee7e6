// Fillet strips: the cutter's surface between its two contacts swept along a pencil path, sampled at the
// path's links, thinned to a tolerance, cleared of folds and stored as a grid of quads.

#include <cmath>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Geometry/Quaternion.h"
#include "Machining/CutterQueries/ToolBoxDropQuery.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Pencil/FilletPaths.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessGridSurface.h"

namespace {

// Stands in when the passes carry no positive arc tolerance.
constexpr double kDefaultChordTolerance = 0.01;

// Squared distance from p to the segment a-b.
double SegmentDistanceSquared(const CVector3d& p, const CVector3d& a, const CVector3d& b) {
  const CVector3d ab = b - a;
  const double length2 = ab.Dot(ab);
  CVector3d nearest = a;
  // A zero-length segment keeps a as the nearest point. That happens while a closed path is
  // thinned, where both ends of the first interval are the same link.
  if (length2 != 0.0) {
    const double t = (p - a).Dot(ab) / length2;
    if (t >= 1.0) nearest = b;
    else if (t > 0.0) nearest = a + ab * t;
  }
  const CVector3d d = p - nearest;
  return d.Dot(d);
}

// The fold tests only compare these values with one another, so an angle-like measure that grows
// once round the circle is enough.
double Diamond(const CVector3d& v) { return CVector2d(v.x, v.y).DiamondAngle(); }

// One of the section's inner points seen from its neighbour's: the vector between reference centre plus
// section point on both sides.
CVector3d Across(const CPencilPathLink& from, const CPencilPathLink& to, size_t i) {
  return (to.Centre() + to.section[i].point) - (from.Centre() + from.section[i].point);
}

}  // namespace

// Chooses between three zones by the distance r from the axis: the sloping last segment of the
// profile table, the corner arc, and the flat bottom at -rc.
CFilletSurfacePoint FilletCutterSurfaceAt(const CCutterShape& cutter, const CVector2d& p) {
  const double r = std::sqrt(p.Dot(p));
  const double rc = cutter.cornerRadius;
  const std::vector<CVector2d>& table = cutter.profileTable;
  if (table.size() >= 2) {
    const CVector2d& start = table[table.size() - 2];
    const CVector2d& end = table.back();
    const double dx = end.x - start.x, dy = end.y - start.y;
    // A vertical last segment has no height per radius and falls through to the arc. Otherwise the
    // height is interpolated along the slope and capped at the segment's end.
    if (dx != 0.0 && r > start.x) {
      const double h = std::min(start.y + (r - start.x) / dx * dy, end.y);
      return {h - rc, {-p.x * dy / r, -p.y * dy / r, dx}};
    }
  }
  if (r > cutter.flatRadius) {
    const double e = r - cutter.flatRadius;
    // With a flat radius of 10 and a corner radius of 5, r = 13 gives e = 3 and dz = -4. Past the
    // corner radius the height stays at the centre's level instead of taking the root of a
    // negative number.
    const double dz = rc > e ? -std::sqrt(rc * rc - e * e) : 0.0;
    return {dz, {-p.x * e / r, -p.y * e / r, dz}};
  }
  return {-rc, {0.0, 0.0, 1.0}};
}

CVector3d LiftOntoPasses(const CCutterShape& fillet, const CVector3d& c, const CVector2d& p, ToolBoxSet& passes) {
  const CFilletSurfacePoint surface = FilletCutterSurfaceAt(fillet, p);
  // The query receives a pointer to this local, so it has to live until the query has run.
  const CCutterShape shape = passes.QueryCutterShape();
  CToolBoxDropQuery query(CVector2d(c.x + p.x, c.y + p.y), c.z + surface.dz, &shape,
                          passes.arcTolerance > 0.0 ? passes.arcTolerance : kDefaultChordTolerance);
  // Set before the query runs over the tool boxes; the result is read back from the query's own
  // position and best height.
  query.contactNormal = surface.normal;
  QueryToolBoxSetNearTool(query, passes);
  return {query.x, query.y, query.bestHeight};
}

CEntityKey StoreFilletSurface(CEntityDatabase* database, std::int32_t type, std::vector<CVector3f> points,
                              std::vector<std::uint32_t> words, int columns, int rows) {
  CEntityKey key;
  {
    // The block ends this holder before the attributes of the same entity are opened and before
    // the change is announced.
    CEntityHolderW<CTessUntrimmedSurface> surface(database, key, type);
    CTessGridPatch grid;
    grid.words = std::move(words);
    grid.nu = columns;
    grid.nv = rows;
    surface->AssignGrid(std::move(points), {}, {std::move(grid)}, CInterval(), CInterval(), CEntityKey(), false);
  }
  {
    CEntityAttributesHolderW attributes(database, key, true);
    if (attributes) attributes->SetName(LoadResourceString(MessageId::FilletSurfaceName));
  }
  database->MarkEntityChanged(key);
  return key;
}

// At each inner point the directions to the previous point, the other link and the next point must
// follow counterclockwise, which makes exactly one comparison true. Values g = 1, m = 2, f = 3
// give 1 and pass; m = 0 gives 2 and fails. The order is one-sided, so the call must go from the
// earlier link to the later one.
bool CPencilPathLink::IsUnfoldedWith(const CPencilPathLink& other) const {
  const size_t count = section.size();
  for (size_t i = 1; i + 1 < count; ++i) {
    const double f = Diamond(section[i + 1].point - section[i].point);
    const double g = Diamond(section[i - 1].point - section[i].point);
    const double m = Diamond(Across(*this, other, i));
    if (((g < f) + (m > f) + (g > m)) != 1) return false;
  }
  return true;
}

// The same test with both neighbours: counterclockwise come the next link, the next point, the
// previous link and the previous point. Values c = 0, l = 1, a = 2, d = 3 make only d > c true;
// exchanging a and c makes three true and reports a fold.
bool CPencilPathLink::IsUnfoldedBetween(const CPencilPathLink& previous, const CPencilPathLink& next) const {
  const size_t count = section.size();
  for (size_t i = 1; i + 1 < count; ++i) {
    const double l = Diamond(section[i + 1].point - section[i].point);
    const double d = Diamond(section[i - 1].point - section[i].point);
    const double c = Diamond(Across(*this, next, i));
    const double a = Diamond(Across(*this, previous, i));
    if (((c > l) + (l > a) + (a > d) + (d > c)) != 1) return false;
  }
  return true;
}

EntityList BuildFilletStrips(CEntityDatabase* database, std::vector<CPencilPath>& paths, const CCutterShape& fillet,
                             int facets, double thinTolerance, const CQuaternion& rotation, ToolBoxSet& passes) {
  EntityList strips(false);
  const size_t rows = static_cast<size_t>(facets) + 1;
  for (CPencilPath& path : paths) {
    const std::int32_t lastLink = static_cast<std::int32_t>(path.links.size()) - 1;
    for (const CPencilPathSegment& segment : path.segments) {
      for (std::int32_t i = segment.first; i <= segment.last; ++i) {
        CPencilPathLink& link = path.links[static_cast<size_t>(i)];
        // Capped ends reuse the profile stored by Build, the same one JunctionEdgeCurve hands to
        // the patches, so strip and patch start from identical offsets.
        const std::vector<CVector2d> profile = path.startCap && i == 0           ? path.startProfile
                                               : path.endCap && i == lastLink ? path.endProfile
                                                                              : link.CrossSectionProfile(fillet, facets);
        link.section.resize(profile.size());
        const CVector3d& c = link.Centre();
        for (size_t k = 0; k < profile.size(); ++k) {
          const CVector3d lifted = LiftOntoPasses(fillet, c, profile[k], passes);
          link.section[k] = {lifted, FilletCutterSurfaceAt(fillet, profile[k]).normal};
        }
      }
      const auto at = [&](std::int32_t index) -> const CPencilPathLink& {
        // Maps the index one past the last link back to link 0, for closed paths.
        return path.links[static_cast<size_t>(index > lastLink ? 0 : index)];
      };

      // Thinning starts from the two ends alone. A closed path of 10 links starts with 0 and 10,
      // and index 10 is link 0 again, so the strip can run round to its beginning.
      std::vector<std::int32_t> selection{segment.first, path.closed ? segment.last + 1 : segment.last};
      for (size_t j = 0; j + 1 < selection.size();) {
        const CPencilPathLink& a = at(selection[j]);
        const CPencilPathLink& b = at(selection[j + 1]);
        std::int32_t winner = -1;
        // Starts below zero so that a link with no deviation can still be the winner. A zero
        // tolerance therefore keeps all links, while winner stays -1 only when nothing lies
        // between.
        double worst = -1.0;
        for (std::int32_t m = selection[j] + 1; m < selection[j + 1]; ++m) {
          const CPencilPathLink& between = at(m);
          double deviation = 0.0;
          // A section is as far off as its worst point, each compared with the straight line
          // between the matching points of the two selected sections.
          for (size_t k = 0; k < between.section.size(); ++k)
            deviation = std::max(deviation, SegmentDistanceSquared(between.section[k].point, a.section[k].point,
                                                                   b.section[k].point));
          if (deviation > worst) {
            worst = deviation;
            winner = m;
          }
        }
        // After an insertion j stays put, so the new, shorter interval is examined next; it moves
        // on once the interval is within tolerance. Both sides are squared distances.
        if (winner < 0 || thinTolerance * thinTolerance > worst) ++j;
        else selection.insert(selection.begin() + static_cast<std::ptrdiff_t>(j) + 1, winner);
      }

      const bool closed = path.closed;
      // In a closed path the final entry is the closing index and is not tested itself. The
      // neighbours step over it: with 5 entries, entry 0 looks back to entry 3 and entry 3 looks
      // ahead to entry 0.
      for (std::ptrdiff_t n = 0; n < static_cast<std::ptrdiff_t>(selection.size()) - (closed ? 1 : 0);) {
        const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(selection.size());
        const std::ptrdiff_t previous = n - 1 >= 0 ? n - 1 : (closed ? size - 2 : -1);
        const std::ptrdiff_t next = closed && n == size - 2 ? 0 : (n + 1 < size ? n + 1 : -1);
        const CPencilPathLink& here = at(selection[static_cast<size_t>(n)]);
        bool stays;
        if (previous >= 0 && next >= 0)
          stays = here.IsUnfoldedBetween(at(selection[static_cast<size_t>(previous)]),
                                         at(selection[static_cast<size_t>(next)]));
        else if (previous >= 0)
          stays = at(selection[static_cast<size_t>(previous)]).IsUnfoldedWith(here);
        else if (next >= 0)
          stays = here.IsUnfoldedWith(at(selection[static_cast<size_t>(next)]));
        else
          stays = false;
        if (stays) {
          ++n;
        } else {
          selection.erase(selection.begin() + n);
          // Steps back because the removal has given the preceding section a new neighbour, so its
          // earlier verdict no longer holds.
          if (n > 0) --n;
        }
      }

      // A closed path needs one more section, as its closing entry counts among them.
      if (selection.size() < (closed ? 3u : 2u)) {
        CLogFilePtr(LogSeverity::Information, database).AppendText(u"Clearing folded fillet surface");
        continue;
      }
      const size_t columns = selection.size();
      std::vector<CVector3f> points(columns * rows);
      std::vector<std::uint32_t> words(columns * rows);
      for (size_t j = 0; j < columns; ++j) {
        const CPencilPathLink& link = at(selection[j]);
        for (size_t k = 0; k < rows; ++k) {
          // Points are stored section by section but words row by row, and each word carries its
          // point's index. With 5 rows and 3 columns, point 1 of section 2 has index 11 and sits
          // in word 5.
          const size_t index = j * rows + k;
          // Rotation comes last, since lifting, thinning and fold tests all work in the unrotated
          // frame of the passes.
          const CVector3d p = rotation.Rotate(link.section[k].point);
          points[index] = CVector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
          // A cell is named by its lowest corner, so the last column and the last row hold points
          // without starting a quad.
          const bool cell = j + 1 < columns && k + 1 < rows;
          words[k * columns + j] = GridWord::Make(static_cast<int>(index), cell ? GridWord::kPresent : 0);
        }
      }
      strips.Append(StoreFilletSurface(database, TessGridSurfaceType::UnparametrizedQuad, std::move(points),
                                       std::move(words), static_cast<int>(columns), static_cast<int>(rows)));
    }
  }
  return strips;
}
