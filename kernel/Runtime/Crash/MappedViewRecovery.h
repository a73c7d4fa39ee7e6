#pragma once
// Files mapped for reading can shrink under their reader: another program rewrites or truncates them, and the
// pages past the new end then fault when touched. A registered view is kept readable instead: the fault
// handler puts zero pages where the file's pages vanished and marks the view, and the view's reader turns the
// mark into its own read error once it has finished reading. Readers never crash on a shrinking file, and no
// reader code runs between a fault and its recovery.

#include <csignal>
#include <cstddef>

// Registers the view [begin, begin + size); returns its slot, or -1 when every slot is taken (the caller then
// reads the file into memory of its own). The first registration installs the recovering SIGBUS handler.
int RegisterMappedView(const void* begin, std::size_t size);
void UnregisterMappedView(int slot);
// Whether pages of the view's file vanished while it was mapped (they read as zeros since).
bool MappedViewLostPages(int slot);

// For fault handlers: true when a SIGBUS hit a registered view and the pages from the fault to the view's end
// now read as zeros, so the faulting instruction can be retried. Async-signal-safe.
bool RecoverMappedViewFault(int signal, const siginfo_t* info);
