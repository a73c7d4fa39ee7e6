#pragma once
// Text and files dropped on a parameter's edit box: the box takes Unicode text first, then narrow text, then
// the path of the first file, as its whole new entry, which is written to the plan as when the user leaves
// the box. The window system hands over what a drag offers; the kernel decides what is taken.

#include <optional>
#include <string>
#include <vector>

#include "Runtime/KString.h"

class CPlanParameterCtrl;

// What a drag offers.
struct CDropData {
  std::optional<CString> unicodeText;
  std::optional<std::string> narrowText;  // UTF-8
  std::vector<CString> files;              // full paths, in the order dragged
};

enum class DropEffect { None, Copy };
enum class DropResult { Ok, InvalidArgument, Unexpected };

class CEditCtrlDropTarget {
public:
  explicit CEditCtrlDropTarget(CPlanParameterCtrl& edit) : edit_(edit) {}

  // Copy while the drag offers text or a file, else none; the effect is returned in `effect`.
  DropResult DragEnter(const CDropData* data, DropEffect* effect);
  DropResult DragOver(DropEffect* effect) const;
  void DragLeave() { effect_ = DropEffect::None; }
  // The offer replaces the box's entry and is applied; Unexpected when it holds nothing the box takes.
  DropResult Drop(const CDropData* data, DropEffect* effect);
  DropEffect CurrentEffect() const { return effect_; }

private:
  CPlanParameterCtrl& edit_;
  DropEffect effect_ = DropEffect::None;
};
