#pragma once
// The recent cutters and drilling tools of one run, kept alive by its database: loaded when attached, saved
// when the database goes.

#include "Plans/Tools/CutterStore.h"

class CEntityDatabase;
class KernelSettings;

class CRunToolStores final {
public:
  CRunToolStores(const CEntityDatabase& database, KernelSettings* settings);
  ~CRunToolStores();
  CRunToolStores(const CRunToolStores&) = delete;
  CRunToolStores& operator=(const CRunToolStores&) = delete;

  CCutterStore cutters;
  CDrillingToolStore drillingTools;

private:
  const CEntityDatabase* database_;
};

// Builds the run's stores, loads both and gives them to the database to keep; returns them.
CRunToolStores& AttachRunToolStores(CEntityDatabase& database, KernelSettings* settings = nullptr);
// The stores of the run; null when none were attached.
CRunToolStores* RunToolStores(const CEntityDatabase& database);
