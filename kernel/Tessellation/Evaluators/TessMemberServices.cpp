#include "Tessellation/Evaluators/TessMemberServices.h"

#include "Database/MeasureVectorRange.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Tessellation/Evaluators/EvaTessBase.h"
#include "Tessellation/StockModel/StockModel.h"
#include "Tessellation/Entities/TessBase.h"

namespace {
class MeasureSink : public CVertexSink {
public:
  explicit MeasureSink(std::span<CMeasureVectorRange* const> measures) : measures_(measures) {}
  void AddVertex(const CVector3f& point, const void*) override {
    for (CMeasureVectorRange* measure : measures_) measure->AddPoint(point);
  }

private:
  std::span<CMeasureVectorRange* const> measures_;
};
}  // namespace

bool CTessMemberServices::GetTessellatedBox(const CEntityBase& member, CBox3f& box) const {
  const auto* geometry = dynamic_cast<const CTessGeometryBase*>(&member);
  if (!geometry) return false;
  box = geometry->box;
  return true;
}

void CTessMemberServices::MeasureMember(CEntityDatabase& database, CEntityKey member,
                                        std::span<CMeasureVectorRange* const> measures) const {
  EvaluatorHolder<EvaTessBase> evaluator;
  evaluator.Assign(CreateTessEvaluator(&database, member, CQuaternion(), 0));
  MeasureSink sink(measures);
  evaluator->SpoolVertices(sink);
}

bool CTessMemberServices::GetStockModelAngles(const CEntityBase& member, CRotationAngles& angles) const {
  const auto* stock = dynamic_cast<const CStockModel*>(&member);
  if (!stock) return false;
  angles = stock->toolRotation;
  return true;
}

void InstallTessMemberServices() { SetCollectionMemberServices(std::make_shared<const CTessMemberServices>()); }
