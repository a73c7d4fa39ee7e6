#pragma once
// Point stores: the coordinates of tessellated curves and boundaries, held once as floats and referred to by
// index. A planar store keeps two floats per point: (x, y) in a horizontal plane at z = offset, or (position
// along the direction, z) in a vertical plane at signed distance offset from the origin.

#include <memory>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/GeometryArchive.h"
#include "Geometry/WorkAllocator.h"

// Read-only view of a point store; owns nothing.
struct CMsArrayView {
  bool planar = false;
  double dirX = 0.0;
  double dirY = 0.0;
  double offset = 0.0;
  const float* values = nullptr;  // null when the store holds none
  int floatCount = 0;

  int Count() const { return planar ? floatCount / 2 : floatCount / 3; }
  CVector3f Get(int i) const;
  CVector2f Get2d(int i) const;
};

template <class Alloc>
class Templ_MsArray {
public:
  bool planar = false;
  double dirX = 0.0;
  double dirY = 0.0;
  double offset = 0.0;
  std::vector<float, Alloc> values{NewArrayAllocator<Alloc>()};

  Templ_MsArray() = default;
  // An empty store of (x, y) pairs in the horizontal plane at height z.
  static Templ_MsArray ConstructPlanar(double z) {
    Templ_MsArray store;
    store.planar = true;
    store.offset = z;
    return store;
  }
  // A store copied from a view (of either instance).
  explicit Templ_MsArray(const CMsArrayView& view)
      : planar(view.planar), dirX(view.dirX), dirY(view.dirY), offset(view.offset),
        values(view.values, view.values + view.floatCount, NewArrayAllocator<Alloc>()) {}

  CMsArrayView View() const {
    return {planar, dirX, dirY, offset, values.empty() ? nullptr : values.data(), static_cast<int>(values.size())};
  }
  operator CMsArrayView() const { return View(); }

  int Count() const { return View().Count(); }
  CVector3f Get(int i) const { return View().Get(i); }
  CVector2f Get2d(int i) const { return View().Get2d(i); }
  static CVector3f Get(const CMsArrayView& view, int i) { return view.Get(i); }
  static CVector2f Get2d(const CMsArrayView& view, int i) { return view.Get2d(i); }

  // Planar vertical stores keep the position along the direction; the distance from the plane is not checked.
  void Append(const CVector3f& p) {
    if (!planar) {
      values.insert(values.end(), {p.x, p.y, p.z});
    } else if (dirX == 0.0 && dirY == 0.0) {
      values.insert(values.end(), {p.x, p.y});
    } else {
      values.insert(values.end(), {static_cast<float>(dirY * p.y + dirX * p.x), p.z});
    }
  }
  // Append with the direction rounded to floats first, as planar arc points are placed.
  void AppendWithFloatDirection(const CVector3f& p) {
    if (planar && !(dirX == 0.0 && dirY == 0.0)) {
      const double fx = static_cast<float>(dirX), fy = static_cast<float>(dirY);
      values.insert(values.end(), {static_cast<float>(fy * p.y + fx * p.x), p.z});
    } else {
      Append(p);
    }
  }
  void RemoveLast() {
    const std::size_t width = planar ? 2 : 3;
    if (values.size() >= width) values.resize(values.size() - width);
  }
};

using WorkMsArray = Templ_MsArray<WorkAllocator<float>>;

// The persistent point store that entities hold.
class MsArray final : public Templ_MsArray<std::allocator<float>> {
public:
  using Templ_MsArray::Templ_MsArray;
  virtual void Write(CGeometryArchive& archive) const;
  // Raises message 8012 for an unknown version or an impossible float count; the store is unchanged then.
  virtual void Read(CGeometryArchive& archive);
};

CGeometryArchive& operator<<(CGeometryArchive& archive, const MsArray& store);
CGeometryArchive& operator>>(CGeometryArchive& archive, MsArray& store);
