#include "Tessellation/Drawing/StripDrawing.h"

#include <algorithm>
#include <atomic>

#include "Runtime/KernelSettings.h"

namespace {

bool Applies(const CQuaternion* rotation) { return rotation && !rotation->IsIdentity(); }
CVector3f Rotated(const CVector3f& v, const CQuaternion* rotation) { return Applies(rotation) ? rotation->Rotate(v) : v; }

std::atomic<const KernelSettings*> drawingSettings{nullptr};

// Walks the strip's primitives and calls triangle(step) for each triangle of the filter's kind.
template <class TriangleFn>
void WalkStripTriangles(CGLDrawContext& context, const CTessStrip& strip, int kindFilter, bool joinTriangleRuns,
                        TriangleFn&& triangle) {
  CStripWalk walk;
  bool first = true;
  int previousKind = 0;
  for (std::uint32_t word : strip.words) {
    const CStripWalk::Step step = walk.Next(word);
    if (step.startsPrimitive && !first) {
      const bool joined = joinTriangleRuns && previousKind == StripWord::kTriangles && step.kind == StripWord::kTriangles;
      if (!joined) context.EndPrimitive();
    }
    if (step.startsPrimitive) previousKind = step.kind;
    first = false;
    if (step.hasTriangle && (kindFilter == 0 || kindFilter == step.kind)) triangle(step);
  }
  context.EndPrimitive();
}

}  // namespace

void SetDrawingSettings(const KernelSettings* settings) { drawingSettings.store(settings); }

bool DrawSurfaceNormalsSetting() {
  const KernelSettings* settings = drawingSettings.load();
  return (settings ? *settings : KernelSettings::Get()).GetDrawSurfaceNormals();
}

void AddVertexToBox(CBox3f& box, const CVector3f& vertex, const CQuaternion* rotation) {
  box.AddPoint(Rotated(vertex, rotation));
}

void AddStripToBox(CBox3f& box, const CVector3f* vertices, const CQuaternion* rotation, const CTessStrip& strip) {
  ForEachStripVisit(strip, [&](int i) { AddVertexToBox(box, vertices[i], rotation); });
}

void SendVertex(CVertexSink& sink, const CVector3f& vertex, const CQuaternion* rotation, const void* extra) {
  sink.AddVertex(Rotated(vertex, rotation), extra);
}

void SendStripVertices(CVertexSink& sink, const CVector3f* vertices, const CQuaternion* rotation,
                       const CTessStrip& strip) {
  ForEachStripVisit(strip, [&](int i) { SendVertex(sink, vertices[i], rotation, nullptr); });
}

void DrawTriangleRotated(CGLDrawContext& context, const CVector3f& p0, const CVector3f& p1, const CVector3f& p2,
                         const CQuaternion* rotation, int primitive, int colour) {
  context.DrawTriangle(Rotated(p0, rotation), Rotated(p1, rotation), Rotated(p2, rotation), primitive, colour);
}

void DrawStripFlat(CGLDrawContext& context, const CVector3f* vertices, const CQuaternion* rotation,
                   const CTessStrip& strip, int kindFilter, int colour) {
  WalkStripTriangles(context, strip, kindFilter, false, [&](const CStripWalk::Step& s) {
    DrawTriangleRotated(context, vertices[s.triangle[0]], vertices[s.triangle[1]], vertices[s.triangle[2]], rotation,
                        GLPrimitive::ForStripKind(s.kind), colour);
  });
}

void DrawStripWithNormals(CGLDrawContext& context, const CVector3f* vertices, const CVector3f* normals,
                          const CTessStrip& strip, int kindFilter, bool smooth, bool drawNormals) {
  WalkStripTriangles(context, strip, kindFilter, true, [&](const CStripWalk::Step& s) {
    const CVector3f p[3] = {vertices[s.triangle[0]], vertices[s.triangle[1]], vertices[s.triangle[2]]};
    const CVector3f n[3] = {normals[s.triangle[0]], normals[s.triangle[1]], normals[s.triangle[2]]};
    context.DrawTriangleWithNormals(p, n, 0, smooth, drawNormals);
  });
}

void PatchCellTriangles(const CTessGridPatch& patch, int a, int b, int corners[6]) {
  const auto at = [&](int j, int k) { return GridWord::Index(patch.Word(j, k)); };
  if (patch.nv < patch.nu) {
    const int order[6] = {at(a, b), at(a, b + 1), at(a + 1, b), at(a + 1, b), at(a, b + 1), at(a + 1, b + 1)};
    std::copy(order, order + 6, corners);
  } else {
    const int order[6] = {at(a + 1, b), at(a, b), at(a + 1, b + 1), at(a + 1, b + 1), at(a, b), at(a, b + 1)};
    std::copy(order, order + 6, corners);
  }
}

void DrawPatchFlat(CGLDrawContext& context, const CVector3f* vertices, const CTessGridPatch& patch) {
  ForEachPatchTriangle(
      patch,
      [&](int a, int b, int c) {
        DrawTriangleRotated(context, vertices[a], vertices[b], vertices[c], nullptr, GLPrimitive::TriangleStrip, 0);
      },
      [&] { context.EndPrimitive(); });
}

void DrawPatchWithNormals(CGLDrawContext& context, const CVector3f* vertices, const CVector3f* normals,
                          const CTessGridPatch& patch, int colour, bool smooth, bool drawNormals) {
  ForEachPatchTriangle(
      patch,
      [&](int a, int b, int c) {
        const CVector3f p[3] = {vertices[a], vertices[b], vertices[c]};
        const CVector3f n[3] = {normals[a], normals[b], normals[c]};
        context.DrawTriangleWithNormals(p, n, colour, smooth, drawNormals);
      },
      [&] { context.EndPrimitive(); });
}

void SendCellVertices(CVertexSink& sink, const CVector3f* vertices, const CTessGridPatch& patch) {
  ForEachCellVertex(patch, [&](int i) { sink.AddVertex(vertices[i], nullptr); });
}

bool StripFits(const CTessStrip& strip, std::size_t count) {
  for (std::uint32_t w : strip.words)
    if (static_cast<std::size_t>(StripWord::Index(w)) >= count) return false;
  return true;
}
