#pragma once
// One straight piece of a trimming boundary placed on the triangulation of a surface's parameter domain: where
// its ends lie (at a vertex, on an edge, inside a triangle), where the piece itself lies, how many boundary
// pieces it stands for, its neighbours in the span list and the triangulation edge that realises it.
// Indices refer to the triangulation's tables, -1 meaning none; neighbours are positions in the span list.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Runtime/Memory/HeapAllocator.h"

class CTrimSpan {
public:
  using IndexList = std::vector<std::int32_t, HeapAllocator<std::int32_t>>;

  // Everything none, count 1; both lists on the calling thread's heap (made on first use).
  CTrimSpan();
  // The lists are copied into new storage from the source lists' heap.
  CTrimSpan(const CTrimSpan& other) = default;
  // The lists take the source's elements and keep their own heap.
  CTrimSpan& operator=(const CTrimSpan& other);
  ~CTrimSpan() = default;  // predecessors are released before successors (reverse declaration order)

  std::int32_t startVertex = -1;
  std::int32_t endVertex = -1;
  bool alongEdge = false;
  std::int32_t edge = -1;
  std::int32_t triangle = -1;  // -1 when the span runs along an edge
  bool startOnEdge = false;    // a start at a vertex also lies on an edge
  std::int32_t startEdge = -1;
  bool startAtVertex = false;
  bool endOnEdge = false;
  std::int32_t endEdge = -1;
  bool endAtVertex = false;
  std::int32_t count = 1;  // boundary pieces the span stands for
  bool removed = false;
  IndexList successors;
  IndexList predecessors;
  std::int32_t realisingEdge = -1;
  // The end points, in parameter space and on the surface; every step that reads them sets them first.
  CVector2d startParameter;
  CVector3f startPosition;
  CVector2d endParameter;
  CVector3f endPosition;
};

using CTrimSpanList = std::vector<CTrimSpan, HeapAllocator<CTrimSpan>>;
