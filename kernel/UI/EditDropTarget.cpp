#include "UI/EditDropTarget.h"

#include "UI/PlanParameterCtrl.h"

DropResult CEditCtrlDropTarget::DragEnter(const CDropData* data, DropEffect* effect) {
  if (!data || !effect) return DropResult::InvalidArgument;
  if (data->unicodeText || data->narrowText || !data->files.empty()) effect_ = DropEffect::Copy;
  *effect = effect_;
  return DropResult::Ok;
}

DropResult CEditCtrlDropTarget::DragOver(DropEffect* effect) const {
  if (!effect) return DropResult::InvalidArgument;
  *effect = effect_;
  return DropResult::Ok;
}

DropResult CEditCtrlDropTarget::Drop(const CDropData* data, DropEffect* effect) {
  if (!data || !effect) {
    effect_ = DropEffect::None;
    return DropResult::InvalidArgument;
  }
  std::optional<CString> text = data->unicodeText;
  if (!text && data->narrowText) text = CString::FromUtf8(*data->narrowText);
  if (!text && !data->files.empty()) text = data->files.front();
  effect_ = DropEffect::None;
  if (!text) return DropResult::Unexpected;
  CControlWindow entered = edit_.Window();
  entered.text = *text;
  edit_.Edit(entered);
  edit_.Apply();
  return DropResult::Ok;
}
