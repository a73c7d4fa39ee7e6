/*
 * Serves a stored triangle surface in a rotated frame. The constructor derives boxes from the
 * stored ones, and Prepare then sets the vertex view and, under a rotation, recomputes the boxes
 * from the rotated points. Draw reads through that view, while SpoolVertices goes to the stored
 * vertices directly. A surface without strips is treated as a plain soup, three consecutive
 * vertices to a triangle.
 */
#include "Tessellation/RawSurfaceEvaluator.h"

#include "Runtime/ThreadHeap.h"

EvaTessRawSurface::EvaTessRawSurface(CEntityDatabase* database, CEntityKey key, const CQuaternion& rotation)
    : holder_(database, key, true),
      surface_(holder_.get()),
      rotation_(rotation),
      areaBox_(surface_->box),
      stripBoxes_(HeapAllocator<CBox3f>(GetThreadHeap())) {
  stripBoxes_.reserve(surface_->strips.size());
  // One box per strip, in strip order: Prepare indexes this list by strip number.
  for (const CTessStrip& strip : surface_->strips)
    stripBoxes_.push_back(rotation_.IsIdentity() ? strip.box : rotation_.RotateBox(strip.box));
  if (!rotation_.IsIdentity()) areaBox_ = rotation_.RotateBox(surface_->box);
}

void EvaTessRawSurface::Prepare() {
  const std::vector<CVector3f>& vertices = surface_->vertices;
  // Without a rotation the view points straight into the surface's vertices, and the constructor's
  // boxes stand.
  if (rotation_.IsIdentity()) {
    view_ = vertices.empty() ? nullptr : vertices.data();
    viewCount_ = vertices.size();
    return;
  }
  transformed_.clear();
  transformed_.reserve(vertices.size());
  for (const CVector3f& p : vertices) transformed_.push_back(rotation_.Rotate(p));
  // Starts afresh, so the rotated stored box does not linger in the result.
  areaBox_ = CBox3f();
  if (surface_->strips.empty()) {
    for (const CVector3f& p : transformed_) areaBox_.AddPoint(p);
  } else {
    for (std::size_t s = 0; s < surface_->strips.size(); ++s) {
      CBox3f& box = stripBoxes_[s];
      box = CBox3f();
      // Just the vertices a strip visits count, so an unused vertex widens neither box.
      ForEachStripVisit(surface_->strips[s], [&](int i) {
        // The cast turns a negative index into a huge one, so this single test rejects both ends
        // of the range.
        if (static_cast<std::size_t>(i) < transformed_.size()) box.AddPoint(transformed_[static_cast<std::size_t>(i)]);
      });
      areaBox_.AddBox(box);
    }
  }
  view_ = transformed_.empty() ? nullptr : transformed_.data();
  viewCount_ = transformed_.size();
}

void EvaTessRawSurface::SpoolVertices(CTessVertexSink& sink) const {
  const std::vector<CVector3f>& vertices = surface_->vertices;
  if (surface_->strips.empty()) {
    for (const CVector3f& p : vertices) sink.AddVertex(p, nullptr);
    return;
  }
  // A vertex is sent once per visit, so the sink may receive the same point repeatedly.
  for (const CTessStrip& strip : surface_->strips) {
    ForEachStripVisit(strip, [&](int i) {
      if (static_cast<std::size_t>(i) < vertices.size()) sink.AddVertex(vertices[static_cast<std::size_t>(i)], nullptr);
    });
  }
}

void EvaTessRawSurface::Draw(CTessTriangleDrawContext& context) const {
  using Mode = CTessTriangleDrawContext::Mode;
  // Until Prepare has set a view, the stored vertices are drawn without the rotation.
  const CVector3f* v = view_ ? view_ : surface_->vertices.data();
  const std::size_t count = view_ ? viewCount_ : surface_->vertices.size();
  if (surface_->strips.empty()) {
    // An incomplete last triple is ignored: 8 vertices give triangles at 0 and 3.
    for (std::size_t i = 0; i + 2 < count; i += 3) context.AddTriangle(Mode::Triangles, v[i], v[i + 1], v[i + 2]);
    context.EndPrimitive();
    return;
  }
  for (const CTessStrip& strip : surface_->strips) {
    CStripWalk walk;
    bool first = true;
    for (std::uint32_t word : strip.words) {
      const CStripWalk::Step step = walk.Next(word);
      // A new primitive closes the one before it; the strip's first word has none to close.
      if (step.startsPrimitive && !first) context.EndPrimitive();
      first = false;
      if (!step.hasTriangle) continue;
      const auto a = static_cast<std::size_t>(step.triangle[0]), b = static_cast<std::size_t>(step.triangle[1]),
                 c = static_cast<std::size_t>(step.triangle[2]);
      // Skips this triangle alone: the walk has already taken the word, so later triangles still
      // decode correctly.
      if (a >= count || b >= count || c >= count) continue;
      const Mode mode = step.kind == StripWord::kStrip ? Mode::TriangleStrip
                        : step.kind == StripWord::kFan ? Mode::TriangleFan
                                                       : Mode::Triangles;
      context.AddTriangle(mode, v[a], v[b], v[c]);
    }
    // Closes the last primitive, which no following word would end.
    context.EndPrimitive();
  }
}
