/* A C host of the kernel: the ABI header compiles as C, with its layout checks, and its records serve a
   callback written in C. */
#include <string.h>

#include "abi/EntryAbi.h"

int32_t lastFeedType;

void HostCallback(int code, void* payload) {
  if (code == ENTRY_CODE_PROGRESS) {
    ProgressPayload progress;
    memcpy(&progress, payload, sizeof progress);
    progress.reply = 1;
    memcpy(payload, &progress, sizeof progress);
  } else if (code == ENTRY_CODE_POINT) {
    PointPayload point;
    memcpy(&point, payload, sizeof point);
    lastFeedType = point.feedType;
  }
}

EntryFunction boundEntry = entry;
