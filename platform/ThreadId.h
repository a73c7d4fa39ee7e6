#pragma once
// The calling thread's id as the system numbers it (what `top -H` and the debuggers show).

#include <cstdint>

namespace platform {

std::int64_t CurrentThreadId();

}  // namespace platform
