// Records of the outside CAD library built from fuzz input and handed to the converters: the input chooses
// each record's kind, its counts, values (NaN and infinities among them) and references, which may be null,
// of a kind the converter does not expect, or a record already built (a record referring back to itself).
// Counts either match their arrays or are of the kinds the converters must refuse (negative, beyond any model),
// since the library's own arrays are trusted for their length. Whatever the records, a conversion must end in
// keys or key 0, never a crash; what it made is evaluated once and removed again.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "Database/SourceEntity.h"
#include "Formats/GAXO/GAXOGeometryClasses.h"
#include "Formats/GAXO/Import/GAXOFile.h"
#include "ReaderFuzzing.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ThreadDatabase.h"

namespace {

// A cursor over the fuzz bytes, which are not copied and so must outlive it. Reading past the end
// gives 0 instead of failing, so the builder needs no length checks. That 0 turns into harmless
// choices further up: Int gives 0, Real gives 0.0, a reference is null and a list is empty.
class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool Done() const { return at_ >= size_; }
  // The first byte picks a boundary value or a free one, so that counts and flags hit 0, 1, -1 and
  // the maximum often. Remainders 6 and 7 read four more bytes, high byte first: 6, 0, 0, 1, 2
  // gives 258.
  std::int32_t Int() {
    switch (Byte() % 8) {
      case 0: return 0;
      case 1: return 1;
      case 2: return -1;
      case 3: return 2;
      case 4: return Byte() % 16;
      case 5: return std::numeric_limits<std::int32_t>::max();
      default: {
        std::int32_t v = 0;
        // Shifting as unsigned keeps a set top bit out of a signed shift.
        for (int i = 0; i < 4; ++i) v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 8 | Byte());
        return v;
      }
    }
  }
  double Real() {
    switch (Byte() % 10) {
      case 0: return 0.0;
      case 1: return 1.0;
      case 2: return -1.0;
      case 3: return 0.5;
      case 4: return std::numeric_limits<double>::quiet_NaN();
      case 5: return std::numeric_limits<double>::infinity();
      case 6: return 1e300;
      // Remainders 7 to 9 give multiples of 1/8 from -16 to 15.875; byte 0xF4 is -12 and gives
      // -1.5. The coarse steps make equal and coincident values likely.
      default: return static_cast<double>(static_cast<std::int8_t>(Byte())) / 8.0;
    }
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Builds records; every one is zeroed memory owned here, registered by its C++ type so that a later
// reference can pick it again.
class Builder {
public:
  // Shares the caller's cursor, so every field read moves it on for the next one. Reordering any
  // reads in this class changes what a stored input builds.
  explicit Builder(Input& in) : in_(in) {}

  // The record is entered in its type's pool before the caller has filled it. This is what lets a
  // reference made while filling it point back to it. Fields left unset stay zero, and the address
  // stays fixed until the builder goes.
  template <class T>
  T* New() {
    auto& block = blocks_.emplace_back(std::make_unique<unsigned char[]>(sizeof(T)));
    std::memset(block.get(), 0, sizeof(T));
    T* record = reinterpret_cast<T*>(block.get());
    Header(record);
    Built<T>().push_back(record);
    return record;
  }
  // Holds one zeroed element more than asked, so n = 0 still gives a pointer that isn't null.
  // Arrays aren't pooled, so Ref never hands one out. n must not be negative, as it would convert
  // to a huge size.
  template <class T>
  T* Array(std::size_t n) {
    auto& block = blocks_.emplace_back(std::make_unique<unsigned char[]>(sizeof(T) * (n + 1)));
    std::memset(block.get(), 0, sizeof(T) * (n + 1));
    return reinterpret_cast<T*>(block.get());
  }

  // A reference: null, a record built before (maybe one being built: a cycle), or a new one.
  template <class T, class Make>
  T* Ref(Make&& make) {
    // One byte decides both the kind of reference and which pooled record to take. With 36, 36 % 5
    // = 1 asks for an existing record and 36 / 5 = 7 picks the index; with three in the pool that
    // is 7 % 3 = 1.
    const std::uint8_t choice = in_.Byte();
    auto& built = Built<T>();
    // These limits end the recursion, since curves, surfaces and faces refer to each other without
    // any depth check of their own. The budget spans the whole input and counts only choices that
    // aren't already null: after 400 of them, or once the bytes run out, every reference is null.
    if (choice % 5 == 0 || ++budget_ > 400 || in_.Done()) return nullptr;
    // With an empty pool this falls through and a new record is made.
    if (choice % 5 == 1 && !built.empty()) return built[(choice / 5) % built.size()];
    return make();
  }

  // A count with its array of references, or a count the converters must refuse.
  template <class T, class Make>
  std::int32_t List(T**& array, Make&& make) {
    const std::uint8_t choice = in_.Byte();
    // 248 to 251 give counts -1 to -4, and 252 to 255 the largest 32-bit value. The array is real
    // but holds only null entries, so a converter that trusted the count would run far past it.
    if (choice >= 248) {
      array = Array<T*>(1);
      return choice >= 252 ? std::numeric_limits<std::int32_t>::max() : -1 - (choice & 3);
    }
    const std::int32_t n = choice % 6;
    // A null array can also come with a positive count: 13 gives n = 13 % 6 = 1 and 13 % 7 = 6,
    // hence no array. Converters must therefore test the pointer as well as the count.
    array = choice % 7 == 6 && n > 0 ? nullptr : Array<T*>(n);
    if (array)
      for (std::int32_t i = 0; i < n; ++i) array[i] = Ref<T>(make);
    return n;
  }

  // Reals, or a refused count (the array is then of one element).
  double* Reals(std::int32_t n) {
    // Only 1 to 63 is taken as a true length. For 0, a negative count or the maximum, one element
    // is made and one value read, so a refused count costs neither memory nor time.
    const std::int32_t held = n > 0 && n < 64 ? n : 1;
    double* values = Array<double>(held);
    for (std::int32_t i = 0; i < held; ++i) values[i] = in_.Real();
    return values;
  }
  std::int32_t* Ints(std::int32_t n) {
    const std::int32_t held = n > 0 && n < 64 ? n : 1;
    auto* values = Array<std::int32_t>(held);
    // Multiplicities from 0 to 3, so a knot that counts for nothing can occur.
    for (std::int32_t i = 0; i < held; ++i) values[i] = in_.Byte() % 4;
    return values;
  }

  TkCartesianPoint* Point() {
    auto* r = New<TkCartesianPoint>();
    // The dimension, 0 to 3, is drawn apart from the coordinates, so a point may claim two
    // dimensions and still carry a z.
    r->dimension = in_.Byte() % 4;
    r->x = in_.Real(), r->y = in_.Real(), r->z = in_.Real();
    return r;
  }
  TkDirection* Direction() {
    auto* r = New<TkDirection>();
    // Nothing is normalised: the ratios may all be zero, or include NaN or an infinity.
    for (double& v : r->ratios) v = in_.Real();
    return r;
  }
  // Each of the three parts may be missing on its own, so a converter has to cope with a placement
  // lacking its origin, its axis or both.
  TkAxisPlacement3D* Placement() {
    auto* r = New<TkAxisPlacement3D>();
    r->location = Ref<TkCartesianPoint>([&] { return Point(); });
    r->axis = Ref<TkDirection>([&] { return Direction(); });
    r->referenceDirection = Ref<TkDirection>([&] { return Direction(); });
    return r;
  }
  TkCompositeCurveSegment* Segment() {
    auto* r = New<TkCompositeCurveSegment>();
    // Both fields take any integer, not just the values they have a meaning for.
    r->transition = in_.Int();
    r->sameSense = in_.Int();
    r->parentCurve = Ref<TkEntity>([&] { return Curve(); });
    return r;
  }
  void Poles(TkBSplineCurve& c) {
    // From -1 to 3, drawn independently of the number of poles, so the degree may be too high for
    // them.
    c.degree = in_.Byte() % 5 - 1;
    c.count = List<TkCartesianPoint>(c.points, [&] { return Point(); });
    c.curveForm = in_.Int();
    c.closed = in_.Int();
  }
  // The knot count is -1 for bytes from 250 and otherwise 0 to 5. It isn't matched to the degree
  // or the poles, so knot vectors that don't fit the curve are common.
  void Knots(TkBSplineCurveWithKnots& k) {
    const std::uint8_t choice = in_.Byte();
    k.knotCount = choice >= 250 ? -1 : choice % 6;
    // A zero byte leaves the multiplicities out, so they are also missing once the input is used
    // up.
    k.multiplicities = in_.Byte() % 9 == 0 ? nullptr : Ints(k.knotCount);
    k.knots = Reals(k.knotCount);
    // Raises leading multiplicities by one until an even byte stops it, so these reach 1 to 4.
    // With a count of -1 the loop never starts.
    for (std::int32_t i = 0; i < k.knotCount && k.multiplicities && in_.Byte() % 2; ++i) k.multiplicities[i] += 1;
  }

  // An entity record of a curve kind (or, now and then, of no kind the curve converters know).
  TkEntity* Curve() {
    // Pooled first, and in the same pool as the surfaces. A reference meant for a curve may
    // therefore return a surface, or this very entity.
    auto* e = New<TkEntity>();
    const std::uint8_t pick = in_.Byte();
    switch (pick % 14) {
      case 0: {
        e->kind = ToolkitKind::Line;
        auto* r = New<TkLine>();
        r->point = Ref<TkCartesianPoint>([&] { return Point(); });
        r->secondPoint = Ref<TkCartesianPoint>([&] { return Point(); });
        // The vector is made outright, so a line always has one; only its orientation can be null.
        auto* v = New<TkVector>();
        v->orientation = Ref<TkDirection>([&] { return Direction(); });
        v->magnitude = in_.Real();
        r->direction = v;
        e->record = r;
        break;
      }
      case 1: {
        e->kind = ToolkitKind::Polyline;
        auto* r = New<TkPolyline>();
        r->count = List<TkCartesianPoint>(r->points, [&] { return Point(); });
        e->record = r;
        break;
      }
      case 2: {
        // Relies on the four kinds from Circle upwards being consecutive and sharing the
        // TkPlacedConic layout. Renumbering the kinds would pair this record with the wrong
        // converter.
        e->kind = ToolkitKind::Circle + in_.Byte() % 4;
        auto* r = New<TkPlacedConic>();
        auto* position = New<TkEntity>();
        // A 2D placement reads the leading part of a 3D one.
        position->kind = in_.Byte() % 2 ? ToolkitKind::AxisPlacement3D : in_.Byte() % 2 ? ToolkitKind::AxisPlacement2D : 1000;
        position->record = Ref<TkAxisPlacement3D>([&] { return Placement(); });
        r->position = position;
        // Unchecked sizes: either may be zero, negative or NaN.
        r->first = in_.Real(), r->second = in_.Real();
        e->record = r;
        break;
      }
      case 3: {
        // BezierCurve and the two kinds numbered just below it share the plain TkBSplineCurve
        // record, without knots.
        e->kind = ToolkitKind::BezierCurve - in_.Byte() % 3;
        auto* r = New<TkBSplineCurve>();
        Poles(*r);
        e->record = r;
        break;
      }
      case 4: {
        e->kind = ToolkitKind::BSplineCurveWithKnots;
        auto* r = New<TkBSplineCurveWithKnots>();
        Poles(r->curve);
        Knots(*r);
        e->record = r;
        break;
      }
      case 5: {
        e->kind = ToolkitKind::RationalBSplineCurveWithKnots;
        auto* r = New<TkRationalBSplineCurveWithKnots>();
        Poles(r->curve.curve);
        Knots(r->curve);
        // Must follow Poles, which sets the count. If that count is one to be refused, there is a
        // single weight, so the converter has to reject the count before it reads weights.
        r->weights = Reals(r->curve.curve.count);
        e->record = r;
        break;
      }
      case 6: {
        e->kind = ToolkitKind::TrimmedCurve;
        auto* r = New<TkTrimmedCurve>();
        r->basisCurve = Ref<TkEntity>([&] { return Curve(); });
        for (TkTrimmingSelect* trim : {&r->trim1, &r->trim2}) {
          trim->kind = in_.Byte() % 2 ? ToolkitKind::TrimByPoint : ToolkitKind::TrimByParameter;
          // Only the member named by the kind is filled, and the two ends choose separately, so
          // one may be a point and the other a parameter.
          if (trim->kind == ToolkitKind::TrimByPoint)
            trim->point = Ref<TkCartesianPoint>([&] { return Point(); });
          else
            trim->parameter = in_.Real();
        }
        e->record = r;
        break;
      }
      case 7: {
        e->kind = ToolkitKind::CompositeCurve;
        auto* r = New<TkCompositeCurve>();
        r->count = List<TkCompositeCurveSegment>(r->segments, [&] { return Segment(); });
        e->record = r;
        break;
      }
      case 8: {
        e->kind = ToolkitKind::BoundaryCurve;
        auto* r = New<TkBoundaryCurve>();
        // This kind is drawn apart from the entity's kind and from the outer record below, so an
        // outer boundary may lack its outer record and a plain one may have it.
        r->kind = in_.Byte() % 3 == 0 ? ToolkitKind::OuterBoundaryCurve : ToolkitKind::BoundaryCurve;
        r->count = List<TkCompositeCurveSegment>(r->segments, [&] { return Segment(); });
        r->outer = Ref<TkOuterBoundaryCurve>([&] {
          auto* outer = New<TkOuterBoundaryCurve>();
          outer->count = List<TkCompositeCurveSegment>(outer->segments, [&] { return Segment(); });
          return outer;
        });
        e->record = r;
        break;
      }
      case 9: {
        e->kind = ToolkitKind::SurfaceCurve;
        auto* r = New<TkSurfaceCurve>();
        r->kind = in_.Byte() % 2 ? ToolkitKind::SurfaceCurve : ToolkitKind::IntersectionCurve;
        r->curve3D = Ref<TkEntity>([&] { return Curve(); });
        r->count = List<TkEntity>(r->associatedGeometry, [&] { return Surface(); });
        // Only an intersection curve gets the inner record, which has its own curve and geometry
        // list. They need not agree with those set above, and the inner record may still be null.
        if (r->kind == ToolkitKind::IntersectionCurve)
          r->record = Ref<TkIntersectionCurve>([&] {
            auto* i = New<TkIntersectionCurve>();
            i->curve3D = Ref<TkEntity>([&] { return Curve(); });
            i->count = List<TkEntity>(i->associatedGeometry, [&] { return Surface(); });
            return i;
          });
        e->record = r;
        break;
      }
      case 10: {
        e->kind = ToolkitKind::NestedCurve;
        auto* r = New<TkSelect>();
        // Can nest a curve in itself. If this entity is the first in the pool, a reference byte of
        // 1 picks index 0, which is this entity, and the converter has to stop the loop by itself.
        r->record = Ref<TkEntity>([&] { return Curve(); });
        e->record = r;
        break;
      }
      case 11: {
        e->kind = ToolkitKind::PCurve;
        auto* r = New<TkPCurve>();
        r->basisSurface = Ref<TkEntity>([&] { return Surface(); });
        r->referenceToCurve = Ref<TkDefinitionalRepresentation>([&] {
          auto* d = New<TkDefinitionalRepresentation>();
          // The items may be any curves, three-dimensional ones included, although they stand for
          // a curve in the surface's parameters.
          d->count = List<TkEntity>(d->items, [&] { return Curve(); });
          return d;
        });
        e->record = r;
        break;
      }
      case 12: {
        // The two offset kinds are neighbours and share one record.
        e->kind = ToolkitKind::OffsetCurve3D - in_.Byte() % 2;
        auto* r = New<TkOffsetCurve>();
        r->basisCurve = Ref<TkEntity>([&] { return Curve(); });
        r->distance = in_.Real();
        r->referenceDirection = Ref<TkDirection>([&] { return Direction(); });
        e->record = r;
        break;
      }
      default:
        // A kind no converter knows; its record is never read.
        e->kind = 1000 + in_.Byte();
        e->record = Ref<TkEntity>([&] { return Curve(); });
        break;
    }
    return e;
  }

  void SurfacePoles(TkBSplineSurface& s) {
    s.uDegree = in_.Byte() % 4, s.vDegree = in_.Byte() % 4 - (in_.Byte() % 16 == 0);
    const std::uint8_t shape = in_.Byte();
    // The two counts multiply to more than 32 bits can hold, so a size check must not form the
    // product in 32 bits. There is a single null row behind them.
    if (shape >= 250) {
      s.uCount = std::numeric_limits<std::int32_t>::max(), s.vCount = 2;
      s.points = Array<TkCartesianPoint**>(1);
      return;
    }
    // One byte gives both counts, 0 to 3 each: 27 gives 27 % 4 = 3 rows and (27 / 4) % 4 = 2
    // points in each. Either may be 0.
    s.uCount = shape % 4, s.vCount = (shape / 4) % 4;
    s.points = Array<TkCartesianPoint**>(s.uCount);
    for (std::int32_t i = 0; i < s.uCount; ++i) {
      if (in_.Byte() % 11 == 0) continue;  // a missing row
      s.points[i] = Array<TkCartesianPoint*>(s.vCount);
      for (std::int32_t j = 0; j < s.vCount; ++j) s.points[i][j] = Ref<TkCartesianPoint>([&] { return Point(); });
    }
  }

  // An entity record of a surface kind (or of none).
  TkEntity* Surface() {
    auto* e = New<TkEntity>();
    switch (in_.Byte() % 10) {
      case 0: {
        e->kind = ToolkitKind::Plane;
        auto* r = New<TkPlane>();
        r->position = Ref<TkAxisPlacement3D>([&] { return Placement(); });
        e->record = r;
        break;
      }
      case 1: {
        // As with the conics, four consecutive kinds from CylindricalSurface share one record.
        e->kind = ToolkitKind::CylindricalSurface + in_.Byte() % 4;
        auto* r = New<TkElementarySurface>();
        r->position = Ref<TkAxisPlacement3D>([&] { return Placement(); });
        r->radius = in_.Real(), r->second = in_.Real();
        e->record = r;
        break;
      }
      case 2: {
        e->kind = ToolkitKind::SurfaceOfRevolution;
        auto* r = New<TkSurfaceOfRevolution>();
        r->sweptCurve = Ref<TkEntity>([&] { return Curve(); });
        r->axisPosition = Ref<TkAxis1Placement>([&] {
          auto* a = New<TkAxis1Placement>();
          a->location = Ref<TkCartesianPoint>([&] { return Point(); });
          a->axis = Ref<TkDirection>([&] { return Direction(); });
          return a;
        });
        e->record = r;
        break;
      }
      case 3: {
        e->kind = ToolkitKind::BSplineSurfaceWithKnots;
        auto* r = New<TkBSplineSurfaceWithKnots>();
        SurfacePoles(r->surface);
        // Counts from 0 to 4, unrelated to the poles. Unlike in Knots, they are never negative and
        // their arrays never null.
        r->uKnotCount = in_.Byte() % 5, r->vKnotCount = in_.Byte() % 5;
        r->uMultiplicities = Ints(r->uKnotCount), r->vMultiplicities = Ints(r->vKnotCount);
        r->uKnots = Reals(r->uKnotCount), r->vKnots = Reals(r->vKnotCount);
        e->record = r;
        break;
      }
      case 4: {
        e->kind = ToolkitKind::RationalBSplineSurface;
        auto* r = New<TkRationalBSplineSurface>();
        SurfacePoles(r->surface);
        // SurfacePoles may have set the largest count, so the number of weight rows is limited
        // before it sizes an array; 0 and the refused count both give one row. Weight rows are
        // present even where the row of poles is missing.
        const std::int32_t rows = r->surface.uCount > 0 && r->surface.uCount < 64 ? r->surface.uCount : 1;
        r->weights = Array<double*>(rows);
        for (std::int32_t i = 0; i < rows; ++i) r->weights[i] = Reals(r->surface.vCount);
        e->record = r;
        break;
      }
      case 5: {
        e->kind = ToolkitKind::RectangularTrimmedSurface;
        auto* r = New<TkRectangularTrimmedSurface>();
        r->basisSurface = Ref<TkEntity>([&] { return Surface(); });
        // The limits are in no order, so u1 may exceed u2, equal it or be NaN.
        r->u1 = in_.Real(), r->u2 = in_.Real(), r->v1 = in_.Real(), r->v2 = in_.Real();
        e->record = r;
        break;
      }
      case 6: {
        e->kind = ToolkitKind::CurveBoundedSurface;
        auto* r = New<TkCurveBoundedSurface>();
        r->basisSurface = Ref<TkEntity>([&] { return Surface(); });
        // Boundaries come from the same pool as those made in Curve, so one boundary may serve
        // several surfaces. Those made here have no outer record.
        r->count = List<TkBoundaryCurve>(r->boundaries, [&] {
          auto* bc = New<TkBoundaryCurve>();
          bc->kind = ToolkitKind::BoundaryCurve;
          bc->count = List<TkCompositeCurveSegment>(bc->segments, [&] { return Segment(); });
          return bc;
        });
        e->record = r;
        break;
      }
      case 7: {
        e->kind = ToolkitKind::OffsetSurface;
        auto* r = New<TkOffsetSurface>();
        r->basisSurface = Ref<TkEntity>([&] { return Surface(); });
        r->distance = in_.Real();
        r->direction = Ref<TkDirection>([&] { return Direction(); });
        e->record = r;
        break;
      }
      case 8: {
        e->kind = ToolkitKind::ParametricSurface;
        auto* r = New<TkParametricSurface>();
        // A grid of at most 2 by 2 patches, possibly with none. Each patch is a reference, so
        // there may be gaps, or one patch in several cells.
        r->uPatches = in_.Byte() % 3, r->vPatches = in_.Byte() % 3;
        r->patches = Array<TkParametricPatch**>(r->uPatches);
        for (std::int32_t i = 0; i < r->uPatches; ++i) {
          r->patches[i] = Array<TkParametricPatch*>(r->vPatches);
          for (std::int32_t j = 0; j < r->vPatches; ++j)
            r->patches[i][j] = Ref<TkParametricPatch>([&] {
              auto* p = New<TkParametricPatch>();
              p->uTerms = in_.Byte() % 3, p->vTerms = in_.Byte() % 3;
              // The three coordinates share the same term counts, 0 to 2 each way. A row with no
              // terms still holds one real.
              for (double*** grid : {&p->x, &p->y, &p->z}) {
                *grid = Array<double*>(p->uTerms);
                for (std::int32_t k = 0; k < p->uTerms; ++k) (*grid)[k] = Reals(p->vTerms);
              }
              return p;
            });
        }
        r->uEnd = in_.Real(), r->vEnd = in_.Real();
        e->record = r;
        break;
      }
      default:
        e->kind = in_.Byte() % 2 ? ToolkitKind::NestedSurface : 1000 + in_.Byte();
        // The wrapper may be null, and so may the surface inside it. As with nested curves, the
        // chain can lead back to its start.
        e->record = Ref<TkSelect>([&] {
          auto* s = New<TkSelect>();
          s->record = Ref<TkEntity>([&] { return Surface(); });
          return s;
        });
        break;
    }
    return e;
  }

  TkFaceBound* Bound() {
    auto* bound = New<TkFaceBound>();
    bound->kind = in_.Byte() % 2 ? ToolkitKind::FaceOuterBound : 330;
    // The loop, its edge list and each new edge's inner wrappers are made outright, so they are
    // never null. What can be missing is an entry in the list, the edge array itself or an edge's
    // curve.
    auto* loop = New<TkSelect>();
    loop->kind = ToolkitKind::EdgeLoop;
    auto* edges = New<TkEdgeLoop>();
    edges->count = List<TkOrientedEdge>(edges->edges, [&] {
      auto* edge = New<TkOrientedEdge>();
      edge->edge = New<TkSelect>();
      edge->edge->kind = ToolkitKind::EdgeCurve;
      auto* curve = New<TkEdgeCurve>();
      curve->geometry = Ref<TkEntity>([&] { return Curve(); });
      edge->edge->record = curve;
      return edge;
    });
    loop->record = edges;
    bound->loop = loop;
    return bound;
  }
  TkFace* Face() {
    auto* face = New<TkFace>();
    switch (in_.Byte() % 3) {
      case 0: {
        face->kind = ToolkitKind::AdvancedFace;
        auto* advanced = New<TkAdvancedFace>();
        advanced->count = List<TkFaceBound>(advanced->bounds, [&] { return Bound(); });
        advanced->faceGeometry = Ref<TkEntity>([&] { return Surface(); });
        face->record = advanced;
        break;
      }
      case 1: {
        face->kind = ToolkitKind::OrientedFace;
        auto* oriented = New<TkOrientedFace>();
        oriented->count = List<TkFaceBound>(oriented->bounds, [&] { return Bound(); });
        // May be this face itself, or one that leads back to it.
        oriented->faceElement = Ref<TkFace>([&] { return Face(); });
        face->record = oriented;
        break;
      }
      default: {
        // This form leaves the face's kind and record at zero and sets only the bounded surface,
        // which has no boundaries and may itself be null.
        face->boundedSurface = Ref<TkCurveBoundedSurface>([&] {
          auto* bounded = New<TkCurveBoundedSurface>();
          bounded->basisSurface = Ref<TkEntity>([&] { return Surface(); });
          return bounded;
        });
        break;
      }
    }
    return face;
  }
  // A shell of faces, for the topology converters.
  TkSelect* Shell() {
    auto* s = New<TkSelect>();
    // The kind is only a claim: nothing makes the faces of a closed shell meet.
    s->kind = in_.Byte() % 2 ? ToolkitKind::OpenShell : ToolkitKind::ClosedShell;
    auto* set = New<TkConnectedFaceSet>();
    set->count = List<TkFace>(set->faces, [&] { return Face(); });
    s->record = set;
    return s;
  }

private:
  template <class Record>
  void Header(Record* record) {
    // Record types without a header take no bytes here, so giving a type a header shifts how every
    // stored input that builds it is read.
    if constexpr (requires { record->header; }) {
      // The remainder keeps its sign, so colours run from -11 to 11; a byte of 0x80 gives -128 %
      // 12 = -8.
      record->header.colour = in_.Byte() % 16 == 0 ? static_cast<std::int8_t>(in_.Byte()) % 12 : 0;
      record->header.level = in_.Byte() % 8 == 0 ? in_.Int() : 0;
      if (in_.Byte() % 8 == 0) std::memset(record->header.name, 'N', sizeof record->header.name);  // unterminated
    }
  }
  template <class T>
  std::vector<T*>& Built() {
    // One pool for each record type, static and so outliving the builder, while the records in it
    // die with their builder.
    static std::vector<T*> built;
    // Empties the pool on its first use by a new builder; without this, Ref could return memory
    // freed after an earlier input. Two builders in use at once would keep clearing each other's
    // pools.
    if (generation_ != Generation<T>()) built.clear(), Generation<T>() = generation_;
    return built;
  }
  template <class T>
  static std::uint64_t& Generation() {
    static std::uint64_t generation = 0;
    return generation;
  }

  Input& in_;
  // Owns every record and array as raw bytes, released together with no destructors run. Cycles
  // therefore need no care when freeing, but record types must be plain data for which all zeros
  // is usable.
  std::deque<std::unique_ptr<unsigned char[]>> blocks_;
  int budget_ = 0;
  static inline std::uint64_t nextGeneration_ = 0;
  // Starts at 1, while each pool's mark starts at 0, so even the first builder differs from it.
  std::uint64_t generation_ = ++nextGeneration_;
};

CEntityDatabase& Database() { return ReaderFuzzDatabase([] { RegisterGAXOGeometryClasses(); }); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CEntityDatabase& database = Database();
  const CThreadDatabaseScope scope(&database);
  Input in(data, size);
  Builder builder(in);
  const std::uint8_t what = in.Byte();
  // The second colour has components no real colour has: far too large, negative and NaN. The
  // table only points at this array, so both must outlive the file that is given them.
  TkColourEntry colours[] = {{-1, 0, 50, 100, 0}, {-3, 0, 1e300, -5, std::numeric_limits<double>::quiet_NaN()}};
  const TkColourTable table{colours, 2};
  EntityList results;
  // A key taken before anything is made marks the lower end of what this input creates, the source
  // entity included.
  const std::int32_t first = database.NewKey().Value();
  {
    // The file lives in an inner block, so it is gone before its entities are removed. The builder
    // is outside, so the records outlast the conversion.
    CGAXOFile file(u"fuzz.model");
    file.Attach(&database, &results, &table);
    file.SetSourceKey(CreateSourceEntity(&database, u"fuzz.model", u"", u"", 1.0f));
    try {
      switch (what % 4) {
        case 0: file.ConvertCurveRecord(builder.Curve()); break;
        case 1: file.ConvertSurfaceRecord(builder.Surface()); break;
        case 2: file.ConvertShell(builder.Shell(), nullptr); break;
        default: {
          auto* set = builder.New<TkGeometricSet>();
          set->kind = ToolkitKind::GeometricSet;
          // Curves and surfaces are mixed by one further byte for each new element. That byte
          // comes from the cursor the builder also reads.
          set->count = builder.List<TkEntity>(set->elements, [&] {
            return in.Byte() % 2 ? builder.Curve() : builder.Surface();
          });
          file.ConvertGeometricSet(set);
          break;
        }
      }
    } catch (const CException&) {
      // A kernel error (an entity the holder refuses) ends a read as it would end the loader plan.
    }
    // Also runs after a refused conversion, on whatever reached the results before the exception.
    for (int i = 0; i < results.GetCount(); ++i) EvaluateReadEntity(database, results[i]);
  }
  // Clearing the whole key range, not just the results, also removes parts that were never listed
  // there, such as those left by a conversion that stopped halfway. This relies on keys being
  // handed out in rising order.
  const std::int32_t last = database.NewKey().Value();
  for (std::int32_t key = first; key <= last; ++key) database.RemoveEntity(CEntityKey(key));
  return 0;
}
