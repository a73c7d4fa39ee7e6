#pragma once
// The group of plans that belong to one frame window of the host: macros make it, archives keep it, and
// wherever the kernel turns a key into the plans it stands for it stands for its plan list.

#include <cstdint>

#include "Database/EntityBase.h"
#include "Database/Lists.h"

class CFrameWindowEntity : public CEntityBase {
public:
  static constexpr std::int32_t kTypeNumber = 9000;
  // The value macros give a frame window they make.
  static constexpr std::int32_t kMacroValue = 2;

  CFrameWindowEntity() : CEntityBase(kTypeNumber) {}

  void Write(EntityArchive& archive) const override;
  // Versions 3 and 2 (which had no second list, only an ignored word); anything else is the archive error.
  void Read(EntityArchive& archive) override;

  std::int32_t GetValue() const { return value_; }
  void SetValue(std::int32_t value) { value_ = value; }
  const EntityList& GetPlans() const { return plans_; }
  const EntityList& GetSecondPlans() const { return secondPlans_; }
  void SetPlanLists(const EntityList& plans, const EntityList& secondPlans);

private:
  std::int32_t value_ = 0;
  EntityList plans_;
  // Archived with the entity; read by no other code.
  EntityList secondPlans_;
};

// Makes the entity factory create the class for its type number.
void RegisterFrameWindowEntityClass();
