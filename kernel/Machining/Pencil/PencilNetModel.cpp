/*
 * Builds and edits the node lists that refine cell sides, and keeps each grid cell's work stack.
 * Marker addresses stand in for null at list ends and encode crossing status, so both are tested
 * by comparing pointers. Nodes go back to the edge's heap, but their payloads are never freed
 * here. SplitAt, DropSplitNode and Join take a side apart at a node and put it together again.
 */
#include "Machining/Pencil/PencilNetModel.h"

namespace {

// The markers are the addresses of these nodes; the none marker's low status is neither use mark.
CPencilEdgeNode gMarkers[6];

}  // namespace

namespace PencilMarkers {
CPencilEdgeNode* None() { return &gMarkers[0]; }
CPencilEdgeNode* BarePlus() { return &gMarkers[1]; }
CPencilEdgeNode* BareMinus() { return &gMarkers[2]; }
CPencilEdgeNode* Plus() { return &gMarkers[3]; }
CPencilEdgeNode* Minus() { return &gMarkers[4]; }
CPencilEdgeNode* Pair() { return &gMarkers[5]; }
}  // namespace PencilMarkers

CPencilEdge::CPencilEdge(CPencilEdge&& other) noexcept
    : first(other.first), last(other.last), status(other.status), heap_(other.heap_) {
  other.first = other.last = other.status = PencilMarkers::None();
}

CPencilEdge& CPencilEdge::operator=(CPencilEdge&& other) noexcept {
  if (this == &other) return *this;
  // The old nodes must go back while heap_ still names the heap they came from.
  FreeNodes();
  first = other.first;
  last = other.last;
  status = other.status;
  heap_ = other.heap_;
  other.first = other.last = other.status = PencilMarkers::None();
  return *this;
}

CPencilEdge::~CPencilEdge() { FreeNodes(); }

void CPencilEdge::FreeNodes() {
  HeapAllocator<CPencilEdgeNode> allocator(heap_);
  for (CPencilEdgeNode* node = first; node != PencilMarkers::None();) {
    CPencilEdgeNode* next = node == last ? PencilMarkers::None() : node->next;
    allocator.Deallocate(node, 1);
    node = next;
  }
  first = last = PencilMarkers::None();
}

CPencilEdgeNode* CPencilEdge::NewNode(void* payload, CPencilEdgeNode* low, CPencilEdgeNode* high) {
  CPencilEdgeNode* node = HeapAllocator<CPencilEdgeNode>(heap_).Allocate(1);
  *node = CPencilEdgeNode{payload, low, high, PencilMarkers::None(), PencilMarkers::None()};
  return node;
}

CPencilEdgeNode* CPencilEdge::InitSingle(CPencilPoint* point) {
  FreeNodes();
  CPencilEdgeNode* node = NewNode(point, PencilMarkers::None(), PencilMarkers::None());
  first = last = node;
  return node;
}

// `position` must be a node of this edge. Its old neighbour is reached through its link, so that
// link is overwritten last.
CPencilEdgeNode* CPencilEdge::InsertPoint(CPencilEdgeNode* position, bool before, CPencilPoint* point) {
  CPencilEdgeNode* node = NewNode(point, PencilMarkers::None(), PencilMarkers::None());
  if (before) {
    node->next = position;
    node->prev = position->prev;
    if (position == first) first = node;
    else position->prev->next = node;
    position->prev = node;
  } else {
    node->prev = position;
    node->next = position->next;
    if (position == last) last = node;
    else position->next->prev = node;
    position->next = node;
  }
  return node;
}

// Plus in the low status makes PencilStatusSign read the new node as an unused crossing.
CPencilEdgeNode* CPencilEdge::InsertPairBefore(CPencilEdgeNode* position, CPencilSamplePair* pair) {
  CPencilEdgeNode* node = NewNode(pair, PencilMarkers::Plus(), PencilMarkers::Pair());
  if (Empty()) {
    first = last = node;
  } else if (position == PencilMarkers::None()) {
    node->prev = last;
    last->next = node;
    last = node;
  } else {
    node->next = position;
    node->prev = position->prev;
    if (position == first) first = node;
    else position->prev->next = node;
    position->prev = node;
  }
  return node;
}

void CPencilEdge::Remove(CPencilEdgeNode* node) {
  CPencilEdgeNode* const none = PencilMarkers::None();
  CPencilEdgeNode* prev = node == first ? none : node->prev;
  CPencilEdgeNode* next = node == last ? none : node->next;
  if (prev == none) first = next;
  else prev->next = next;
  if (next == none) last = prev;
  else next->prev = prev;
  HeapAllocator<CPencilEdgeNode>(heap_).Deallocate(node, 1);
}

int PencilStatusSign(const CPencilEdgeNode* status) {
  // Bare markers are matched by address first, since their own low status is null and would read
  // as 0. A split point's low status is none, which also gives 0.
  if (status == PencilMarkers::BarePlus()) return 1;
  if (status == PencilMarkers::BareMinus()) return -1;
  if (status->lowStatus == PencilMarkers::Plus()) return 1;
  if (status->lowStatus == PencilMarkers::Minus()) return -1;
  return 0;
}

// A bare marker is swapped in the caller's own word, while a pair node is changed in place, so
// every holder of its address sees it. Used and uncrossed statuses stay as they are.
void PencilStatusMarkUsed(CPencilEdgeNode*& status) {
  if (status == PencilMarkers::BarePlus()) status = PencilMarkers::BareMinus();
  else if (PencilStatusSign(status) == 1) status->lowStatus = PencilMarkers::Minus();
}

void PencilStatusMarkUnused(CPencilEdgeNode*& status) {
  if (status == PencilMarkers::BareMinus()) status = PencilMarkers::BarePlus();
  else if (PencilStatusSign(status) == -1) status->lowStatus = PencilMarkers::Plus();
}

void CPencilEdge::SplitAt(CPencilEdgeNode* node, CPencilEdge& lowPart, CPencilEdge& highPart) {
  CPencilEdgeNode* const none = PencilMarkers::None();
  // Splitting a b c d at b leaves a in lowPart and c d in highPart. Nodes already in either would
  // be lost, and heap_ goes along so that the moved nodes return to the right heap.
  if (node != first) {
    lowPart.first = first;
    lowPart.last = node->prev;
    lowPart.last->next = none;
    lowPart.heap_ = heap_;
  }
  if (node != last) {
    highPart.first = node->next;
    highPart.last = last;
    highPart.first->prev = none;
    highPart.heap_ = heap_;
  }
  first = last = node;
  node->prev = node->next = none;
}

void CPencilEdge::DropSplitNode(CPencilEdgeNode* node) {
  // The node must stand alone, as after SplitAt; the list is emptied without visiting other nodes.
  first = last = PencilMarkers::None();
  HeapAllocator<CPencilEdgeNode>(heap_).Deallocate(node, 1);
}

CPencilCell::CPencilCell(CPencilCell* parent_, std::int32_t kind_, std::int32_t id_, CPencilPoint* centre)
    : parent(parent_), kind(kind_), gridCell(parent_->gridCell), id(id_) {
  const int own = kind_ - LowerLeft;  // the quadrant's corner index
  // For UpperRight (6) `own` is 2: corner 2 comes from the parent and corner 0 is the centre.
  // Corners 1 and 3 stay null.
  corners[own] = parent_->corners[own];
  corners[(own + 2) % 4] = centre;
}

void CPencilGridCell::Enqueue(CPencilCell* target, bool direct) {
  if (target->kind == CPencilCell::Quiet) return;
  // Kinds from LowerLeft up are sub-cells, so the climb ends at the grid cell's own quad, and only
  // a Busy one accepts work.
  if (!direct) {
    CPencilCell* holder = target;
    while (holder->kind >= CPencilCell::LowerLeft) holder = holder->parent;
    if (holder->kind != CPencilCell::Busy) return;
    holder->gridCell->Enqueue(target, true);
    return;
  }
  if (pendingSet.insert(target).second) pendingStack.push_back(target);
}

// heap_ is not taken over, so all three edges must use the same heap. The low part goes first: if
// this edge is empty, highPart then hangs behind lowPart's nodes.
void CPencilEdge::Join(CPencilEdge& lowPart, CPencilEdge& highPart) {
  CPencilEdgeNode* const none = PencilMarkers::None();
  if (!lowPart.Empty()) {
    if (Empty()) {
      first = lowPart.first;
      last = lowPart.last;
    } else {
      lowPart.last->next = first;
      first->prev = lowPart.last;
      first = lowPart.first;
    }
    lowPart.first = lowPart.last = none;
  }
  if (!highPart.Empty()) {
    if (Empty()) {
      first = highPart.first;
      last = highPart.last;
    } else {
      last->next = highPart.first;
      highPart.first->prev = last;
      last = highPart.last;
    }
    highPart.first = highPart.last = none;
  }
}

CPencilCell* CPencilGridCell::PopPending() {
  while (!pendingStack.empty()) {
    CPencilCell* cell = pendingStack.back();
    pendingStack.pop_back();
    // A cell that left the set and was queued again is on the stack twice; the first pop erases it
    // and the second is skipped.
    if (pendingSet.erase(cell)) return cell;
  }
  return nullptr;
}
