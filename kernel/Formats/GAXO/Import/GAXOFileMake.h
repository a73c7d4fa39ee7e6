#pragma once
// The common steps of every converter that makes an entity, for the converter files.

#include "Database/EntityDatabase.h"
#include "Formats/GAXO/Entities/GAXOBase.h"
#include "Formats/GAXO/Import/GAXOFile.h"
#include "Geometry/Coordinates.h"
#include "Templates/TypedDtbObjectPtrW.h"

template <class T, class Fill>
CEntityKey CGAXOFile::Create(const ToolkitRecordHeader* header, Fill&& fill) {
  CEntityKey key;
  {
    CEntityHolderW<T> entity(database_, key, T::kTypeNumber);
    entity->SetSourceReference(sourceKey_);
    entity->blankStatus = header->blankStatus;
    entity->subordinateStatus = header->subordinateStatus;
    fill(*entity);
  }
  database_->MarkEntityChanged(key);
  return key;
}

template <class T, class Fill>
CEntityKey CGAXOFile::Make(const ToolkitRecordHeader* header, Fill&& fill) {
  const CEntityKey key = Create<T>(header, std::forward<Fill>(fill));
  RegisterEntity(key, header);
  return key;
}

// The copied values of a direction record; a missing direction copies as zero.
inline CVector3d Ratios(const TkDirection* direction) {
  return direction ? CVector3d{direction->ratios[0], direction->ratios[1], direction->ratios[2]} : CVector3d{};
}

inline CVector3d Location(const TkCartesianPoint* point) {
  return point ? CVector3d{point->x, point->y, point->z} : CVector3d{};
}
