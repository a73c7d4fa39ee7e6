#pragma once
// The plan that writes a collection's members, with everything they reference, to an entity archive, and the
// plan that asks the host to close the database.

#include <cstdint>

#include "Database/Archive/EntityArchiveFile.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"

class CDatabaseArchiverPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5161;
  static constexpr std::int32_t kClassVersion = 1;

  CDatabaseArchiverPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaDatabaseArchiverPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  ~EvaDatabaseArchiverPlan() override;

  // True when the archive replaced the target. A file that cannot be written raises CFileException and an
  // entity that cannot be written its own exception; either way the target keeps its old contents and the
  // database keeps its modified state.
  bool Execute(CPlanProgress* progress) override;

  // What the writer takes instead of the clock and the system (tests fix them).
  CArchiveWriterOptions writerOptions;
};

class CDatabaseCloserPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5205;
  static constexpr std::int32_t kClassVersion = 1;

  CDatabaseCloserPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaDatabaseCloserPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  ~EvaDatabaseCloserPlan() override;

  // Asks the host to close the database (and the application when CloseApplication is true); never fails.
  bool Execute(CPlanProgress* progress) override;
};

// What the closer asks of the host: the database and whether the application should close too. The kernel is
// headless, so the request goes to the receiver the host installs; with none installed nothing happens.
using CloseDatabaseReceiver = void (*)(CEntityDatabase* database, bool closeApplication);
void InstallCloseDatabaseReceiver(CloseDatabaseReceiver receiver);
