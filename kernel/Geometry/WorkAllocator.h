#pragma once
// The allocator of the working (per-computation) forms of polylines and point stores. They belong on the
// calling thread's small-block heap; until that heap is part of the runtime they use the standard allocator,
// and the persistent forms differ from the working ones only by this alias.

#include <memory>

template <class T>
using WorkAllocator = std::allocator<T>;
