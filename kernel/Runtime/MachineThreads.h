#pragma once
// The threads a plan's inner loops may use: the machine's cores, or MILLROOK_THREADS (1 to 1024) when a host or a
// test sets it; 1 gives the one-thread run.

int MachineThreads();
