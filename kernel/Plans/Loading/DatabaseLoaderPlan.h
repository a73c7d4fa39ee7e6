#pragma once
// The plan that reads one model or archive file into the database and publishes what it created as its
// Geometry collection, the input of nearly every later plan.

#include <cstdint>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"

class CDatabaseLoaderPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5153;
  static constexpr std::int32_t kClassVersion = 1;

  CDatabaseLoaderPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaDatabaseLoaderPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  ~EvaDatabaseLoaderPlan() override;

  // True when one load step read the file; a file that cannot be opened gives false.
  bool Execute(CPlanProgress* progress) override;

  // The load steps, tried in this order; each reads FileName itself and is false when the file is not its
  // format or could not be read.
  bool LoadArchive();
  bool LoadIGES() { return LoadOutsideFormat(1); }
  bool LoadVDA() { return LoadOutsideFormat(2); }
  bool LoadToolMaker() { return LoadOutsideFormat(8); }
  bool LoadDMT() { return LoadOutsideFormat(11); }
  bool LoadTTR() { return LoadOutsideFormat(10); }
  bool LoadCLData() { return LoadOutsideFormat(6); }
  bool LoadSTL() { return LoadOutsideFormat(3); }
  bool LoadCATIA() { return LoadToolkitFormat(13); }
  bool LoadCATIAv5() { return LoadToolkitFormat(14); }
  bool LoadParasolid() { return LoadToolkitFormat(15); }
  bool LoadTRI() { return LoadOutsideFormat(9); }
  bool LoadRAW() { return LoadOutsideFormat(7); }

private:
  // A format recognised by its registered reader's content test.
  bool LoadOutsideFormat(int fileType);
  // A format of the outside CAD toolkit, recognised by extension.
  bool LoadToolkitFormat(int fileType);
  bool ReadWithRegisteredReader(int fileType, const CString& path);
  void PublishGeometry(const EntityList& keys);

  // The run's progress while Execute runs; null outside a run.
  CPlanProgress* progress_ = nullptr;
};
