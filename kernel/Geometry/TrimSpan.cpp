/*
 * Assigns a span field by field so that each index list keeps the heap it was built with; a field
 * added to the class must be added here too, or assignment leaves its old value.
 */
#include "Geometry/TrimSpan.h"

CTrimSpan::CTrimSpan()
    : successors(HeapAllocator<std::int32_t>(GetThreadHeap())), predecessors(HeapAllocator<std::int32_t>(GetThreadHeap())) {}

CTrimSpan& CTrimSpan::operator=(const CTrimSpan& other) {
  // Without this test assign would be given a range from the very list it overwrites, which
  // std::vector forbids.
  if (this == &other) return *this;
  startVertex = other.startVertex;
  endVertex = other.endVertex;
  alongEdge = other.alongEdge;
  edge = other.edge;
  triangle = other.triangle;
  startOnEdge = other.startOnEdge;
  startEdge = other.startEdge;
  startAtVertex = other.startAtVertex;
  endOnEdge = other.endOnEdge;
  endEdge = other.endEdge;
  endAtVertex = other.endAtVertex;
  count = other.count;
  removed = other.removed;
  // Plain assignment would hand over the source's heap along with the elements.
  successors.assign(other.successors.begin(), other.successors.end());
  predecessors.assign(other.predecessors.begin(), other.predecessors.end());
  realisingEdge = other.realisingEdge;
  startParameter = other.startParameter;
  startPosition = other.startPosition;
  endParameter = other.endParameter;
  endPosition = other.endPosition;
  return *this;
}
