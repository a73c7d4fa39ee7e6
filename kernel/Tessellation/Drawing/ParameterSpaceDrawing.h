#pragma once
// Drawing of surfaces in their (u, v) plane, at z = 0: the faces and outlines of strips and grid patches, the
// span grid of a parameter rectangle. A strip or patch that indexes a parameter point the surface does not
// have is passed over whole.

#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Tessellation/Drawing/DrawContext.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessStrip.h"

using ParameterPoints = std::vector<CVector2d>;

// The strip's triangles of the kind filter's kind (0: all kinds).
void DrawParameterFaces(CGLDrawContext& context, const ParameterPoints& uv, const CTessStrip& strip, int kindFilter,
                        int colour);
// The outline of every primitive of the strip; with interior, also the inner edges of strips and fans.
void DrawParameterEdges(CGLDrawContext& context, const ParameterPoints& uv, const CTessStrip& strip, bool interior,
                        int colour);
void SendParameterEdges(CVertexSink& sink, const ParameterPoints& uv, const CTessStrip& strip, bool interior);
void DrawParameterTriangle(CGLDrawContext& context, const CVector2d& p0, const CVector2d& p1, const CVector2d& p2,
                           int primitive, int colour);

// A line at every break value of each range (colour 4): the low end, every whole number past it, and the
// high end when it is not whole. A range with no extent has none; one too wide to show has only its ends.
void DrawParameterSpanGrid(CGLDrawContext& context, const CInterval& u, const CInterval& v);
std::vector<double> SpanBreakValues(const CInterval& range);

void DrawParameterPatchFaces(CGLDrawContext& context, const ParameterPoints& uv, const CTessGridPatch& patch,
                             int colour);
// The outline of the present cells, every edge once.
void DrawParameterCellEdges(CGLDrawContext& context, const ParameterPoints& uv, const CTessGridPatch& patch,
                            int colour);
// The same outline for the cells whose triangulation failed.
void DrawParameterMarkedCellEdges(CGLDrawContext& context, const ParameterPoints& uv, const CTessGridPatch& patch,
                                  int colour);
void SendParameterCellEdges(CVertexSink& sink, const ParameterPoints& uv, const CTessGridPatch& patch);
