/*
 * Supplies the default behaviour of a vertex sink and the state keeping of the drawing context.
 * Edges, and arcs unless a sink overrides them, are broken down into AddVertex calls. The
 * context's setters draw nothing and only store state.
 */
#include "Tessellation/Drawing/DrawContext.h"


void CVertexSink::SetRotation(float a, float b, float c) {
  rotationA = a;
  rotationB = b;
  rotationC = c;
}

bool CVertexSink::IsBoxInRange(const CBox3f&) const { return true; }

void CVertexSink::DrawEdge(const CVector3f& start, const CVector3f& end, bool continues, const void* extra) {
  // A continuing edge starts where the one before it ended: A-B, then B-C continuing, sends A, B,
  // C.
  if (!continues) AddVertex(start, extra);
  AddVertex(end, extra);
}

void CVertexSink::DrawArcXY(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                            bool continues, const void* extra) {
  DrawArc3D(clockwise, ToVector3d(start), ToVector3d(centre), ToVector3d(end), continues, extra);
}

void CVertexSink::DrawArc3D(bool, const CVector3d& start, const CVector3d&, const CVector3d& end, bool continues,
                            const void* extra) {
  // The base sink knows no arc geometry: it sends the ends, which bound what a range measurement needs of a
  // chord; sinks that draw arcs override this.
  if (!continues) AddVertex(ToVector3f(start), extra);
  AddVertex(ToVector3f(end), extra);
}

void CGLDrawContext::SetShadeModel(int type) {
  // Types outside this set, such as 14, keep the shade model of the type before them; within it
  // only 13 is smooth.
  const bool shaded = type == 2 || (type >= 11 && type <= 13) || (type >= 15 && type <= 17);
  if (shaded) {
    const int wanted = type == DrawType::Smooth ? GLShadeModel::Smooth : GLShadeModel::Flat;
    if (wanted != shadeModel) shadeModel = wanted;
  }
  drawType = type;
}

void CGLDrawContext::AddEntityKeys(const EntityList& keys) {
  // Despite the method's name, the earlier keys are replaced, not extended.
  currentKeys.Clear();
  currentKeys.Merge(keys);
}

void CGLDrawContext::SetEntityKey(CEntityKey key) {
  currentKeys.Clear();
  currentKeys.Add(key);
}

void CGLDrawContext::SetRotation(float a, float b, float c) {
  CVertexSink::SetRotation(a, b, c);
  rotation = CQuaternion(CRotationAngles(a, b, c));
}

bool CGLDrawContext::IsBoxVisible(const CBox3f& box) const {
  // Returning before the shift keeps an empty box away from the view test.
  if (box.IsEmpty()) return true;
  CBox3f shifted = box;
  shifted.zmin += zOffset;
  shifted.zmax += zOffset;
  return IsShiftedBoxVisible(shifted);
}
