#include "Database/EntityDatabase.h"
#include "Plans/AreaDetection/AreaDetectEvaluators.h"
#include "Plans/AreaDetection/NearPencilPasses.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Ids.h"

EvaWaterlinePlusParallelPencilPassesPlan::EvaWaterlinePlusParallelPencilPassesPlan(CEntityDatabase* database,
                                                                                   const CEntityKey& key,
                                                                                   const CPlanRecord* record)
    : EvaAreaDetectTheoreticalRestPlan(database, key, record) {}

EvaWaterlinePlusParallelPencilPassesPlan::~EvaWaterlinePlusParallelPencilPassesPlan() = default;

bool EvaWaterlinePlusParallelPencilPassesPlan::NearPencilPasses(const CVector3d& p) {
  if (!near_) {
    CEntityDatabase* database = GetDatabase();
    const EntityList passes = PencilPassKeys(database, ReadPlanKey(ParameterId::MachiningPassesIn));
    const double reach = NearPencilPassReach(ReadReal(ParameterId::ToolCornerRadius),
                                             ReadReal(ParameterId::RestReferenceToolCornerRadius));
    near_ = std::make_unique<CNearPencilPasses>(database, passes, reach, Depth());
  }
  return near_->Near(p);
}

bool EvaWaterlinePlusParallelPencilPassesPlan::RejectedBeforeLimits(const CCutterLocation& location) {
  if (!nearWanted_) nearWanted_ = ReadBool(ParameterId::WppHorizAreasReq);
  const CVector3d p(location.tip.x, location.tip.y, location.tip.z + thicknessZ);
  return NearPencilPasses(p) != *nearWanted_;
}
