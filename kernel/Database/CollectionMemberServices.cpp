#include "Database/CollectionMemberServices.h"

#include <mutex>

#include "Runtime/Exceptions.h"

namespace {
constexpr int kNoToolpathLine = 1;

std::mutex& ServicesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const CCollectionMemberServices>& InstalledServices() {
  static std::shared_ptr<const CCollectionMemberServices> services =
      std::make_shared<const CCollectionMemberServices>();
  return services;
}
}  // namespace

bool CCollectionMemberServices::GetTessellatedBox(const CEntityBase&, CBox3f&) const { return false; }

void CCollectionMemberServices::MeasureMember(CEntityDatabase&, CEntityKey,
                                              std::span<CMeasureVectorRange* const>) const {
  throw CEntityArchiveException(MessageId::EntityWrongTypeInEvaluator);
}

void CCollectionMemberServices::CreateFragments(CEntityDatabase&, CEntityKey, bool, EntityList&) const {
  ThrowAtSourceLocation("Database\\CollectionMemberServices", kNoToolpathLine, MessageId::RecordNotOfExpectedType);
}

bool CCollectionMemberServices::GetStockModelAngles(const CEntityBase&, CRotationAngles&) const { return false; }

void CCollectionMemberServices::GetFragmentIndexAndLength(CEntityDatabase&, CEntityKey, int&, double&) const {
  throw CEntityArchiveException(MessageId::EntityWrongTypeInEvaluator);
}

std::shared_ptr<const CCollectionMemberServices> CollectionMemberServices() {
  std::lock_guard lock(ServicesMutex());
  return InstalledServices();
}

void SetCollectionMemberServices(std::shared_ptr<const CCollectionMemberServices> services) {
  std::lock_guard lock(ServicesMutex());
  InstalledServices() = services ? std::move(services) : std::make_shared<const CCollectionMemberServices>();
}
