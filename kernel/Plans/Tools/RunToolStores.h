#pragma once
// The recent cutters and drilling tools of one run, held by its database: loaded when attached, saved when
// the database goes.

#include "Database/EntityDatabase.h"
#include "Plans/Tools/CutterStore.h"

class KernelSettings;

class CRunToolStores final : public CDatabaseAttachment {
public:
  explicit CRunToolStores(KernelSettings* settings = nullptr) : cutters(settings), drillingTools(settings) {}
  CCutterStore cutters;
  CDrillingToolStore drillingTools;
};

// Builds the run's stores, loads both and gives them to the database; returns them.
CRunToolStores& AttachRunToolStores(CEntityDatabase& database, KernelSettings* settings = nullptr);
// The stores of the run; null when none were attached.
CRunToolStores* RunToolStores(const CEntityDatabase& database);
