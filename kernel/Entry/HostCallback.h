#pragma once
// What the run and the result stream both send through the host's callback: its type, the status record
// and the feed type of a move. The status is sent by the run (KernelEntry.cpp), which first delivers the
// messages it holds for the host.

#include <cstdint>

#include "abi/EntryAbi.h"

// `entry` itself, its callback codes and payloads are the ABI header's.
using KernelCallback = EntryCallback;

std::int32_t MoveClassToFeedType(std::int32_t moveClass);
// One status record (code 100).
void SendEntryStatus(KernelCallback callback, std::int32_t value, EntryStatus status);
