#pragma once
// Helpers shared by every evaluator of surfaces made of strips and grid patches: boxes, vertex spooling and
// shaded drawing of the decoded triangles. A null or identity rotation is not applied.

#include <cstddef>
#include <vector>

#include "Tessellation/Drawing/DrawContext.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessStrip.h"

void AddVertexToBox(CBox3f& box, const CVector3f& vertex, const CQuaternion* rotation);
void AddStripToBox(CBox3f& box, const CVector3f* vertices, const CQuaternion* rotation, const CTessStrip& strip);
void SendVertex(CVertexSink& sink, const CVector3f& vertex, const CQuaternion* rotation, const void* extra);
void SendStripVertices(CVertexSink& sink, const CVector3f* vertices, const CQuaternion* rotation, const CTessStrip& strip);
void DrawTriangleRotated(CGLDrawContext& context, const CVector3f& p0, const CVector3f& p1, const CVector3f& p2,
                         const CQuaternion* rotation, int primitive, int colour);

// The strip's triangles of the kind filter's kind (0: all kinds); the primitive ends before every primitive
// start but the first word, and at the end.
void DrawStripFlat(CGLDrawContext& context, const CVector3f* vertices, const CQuaternion* rotation,
                   const CTessStrip& strip, int kindFilter, int colour);
// As flat, with the normals of the corners; consecutive primitives of independent triangles share one primitive.
void DrawStripWithNormals(CGLDrawContext& context, const CVector3f* vertices, const CVector3f* normals,
                          const CTessStrip& strip, int kindFilter, bool smooth, bool drawNormals);

// Grid patches: two triangles per present cell, drawn as one triangle strip per row when the patch has fewer
// rows than columns and per column otherwise; an absent cell and the end of every row or column end it.
void DrawPatchFlat(CGLDrawContext& context, const CVector3f* vertices, const CTessGridPatch& patch);
void DrawPatchWithNormals(CGLDrawContext& context, const CVector3f* vertices, const CVector3f* normals,
                          const CTessGridPatch& patch, int colour, bool smooth, bool drawNormals);
void SendCellVertices(CVertexSink& sink, const CVector3f* vertices, const CTessGridPatch& patch);

// Calls cell(lowerCorner a, b) for every present cell in drawing order, and rowEnd() after every row or column;
// absent(a, b) for every absent cell.
template <class CellFn, class AbsentFn, class RowEndFn>
void ForEachPatchCell(const CTessGridPatch& patch, CellFn&& cell, AbsentFn&& absent, RowEndFn&& rowEnd) {
  const bool byRows = patch.nv < patch.nu;
  const int outer = byRows ? patch.nv - 1 : patch.nu - 1;
  const int inner = byRows ? patch.nu - 1 : patch.nv - 1;
  for (int o = 0; o < outer; ++o) {
    for (int i = 0; i < inner; ++i) {
      const int a = byRows ? i : o, b = byRows ? o : i;
      if (patch.HasCell(a, b))
        cell(a, b);
      else
        absent(a, b);
    }
    rowEnd();
  }
}

// The corner indexes of the two triangles of the present cell with lower corner (a, b), in drawing order.
void PatchCellTriangles(const CTessGridPatch& patch, int a, int b, int corners[6]);

// Calls triangle(i0, i1, i2) for both triangles of every present cell in drawing order, and end() wherever the
// drawn strip ends (an absent cell, the end of a row or column).
template <class TriangleFn, class EndFn>
void ForEachPatchTriangle(const CTessGridPatch& patch, TriangleFn&& triangle, EndFn&& end) {
  ForEachPatchCell(
      patch,
      [&](int a, int b) {
        int c[6];
        PatchCellTriangles(patch, a, b, c);
        triangle(c[0], c[1], c[2]);
        triangle(c[3], c[4], c[5]);
      },
      [&](int, int) { end(); }, [&] { end(); });
}

// Whether every word of the strip indexes one of `count` points.
bool StripFits(const CTessStrip& strip, std::size_t count);

class KernelSettings;
// The settings the surface drawing reads ("DrawSurfaceNormals"): the process's settings unless others are given
// (null gives the process's back).
void SetDrawingSettings(const KernelSettings* settings);
bool DrawSurfaceNormalsSetting();
