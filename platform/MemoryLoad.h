#pragma once
// How much of the machine's physical memory is in use, in percent (0-100), as the paging policy needs it.

namespace platform {
// From /proc/meminfo (MemTotal and MemAvailable); 0 when the system does not say.
int MemoryLoadPercent();
}
