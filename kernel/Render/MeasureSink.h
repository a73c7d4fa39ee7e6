#pragma once
// A vertex sink that measures what it is sent along several directions at once: the collections turn it with
// their rotation angles and raise it by their z offset, and arcs add the points where they reach furthest.

#include <span>

#include "Database/MeasureVectorRange.h"
#include "Tessellation/Drawing/DrawContext.h"

class CMeasureSink final : public CVertexSink {
public:
  explicit CMeasureSink(std::span<CMeasureVectorRange* const> measures) : measures_(measures) {}

  void AddVertex(const CVector3f& point, const void*) override {
    for (CMeasureVectorRange* m : measures_) {
      m->SetZOffset(zOffset);
      m->AddVertex(point, 0);
    }
  }
  void SetRotation(float a, float b, float c) override {
    CVertexSink::SetRotation(a, b, c);
    for (CMeasureVectorRange* m : measures_) m->SetRotation(a, b, c);
  }
  bool IsBoxInRange(const CBox3f& box) const override {
    for (CMeasureVectorRange* m : measures_) {
      m->SetZOffset(zOffset);
      if (m->BoxMayExtendRange(box)) return true;
    }
    return false;
  }
  void DrawArcXY(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                 bool continues, const void*) override {
    for (CMeasureVectorRange* m : measures_) {
      m->SetZOffset(zOffset);
      m->DrawArcXY(clockwise, start, centre, end, continues, 0);
    }
  }
  void DrawArc3D(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                 bool continues, const void*) override {
    for (CMeasureVectorRange* m : measures_) {
      m->SetZOffset(zOffset);
      m->DrawArc3D(direction, start, centre, end, continues, 0);
    }
  }

private:
  std::span<CMeasureVectorRange* const> measures_;
};
