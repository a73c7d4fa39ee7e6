/*
 * Copies values between macro lists and database lists in both directions. Each function compares
 * the kinds first, and that comparison is what makes the later casts to a typed MSet valid. The
 * target is then cleared and filled through its own add methods, one element at a time, so the
 * target's ordering rule applies and not the source's.
 */
#include "Macro/MacroListBridge.h"

#include <cstdint>

bool AssignMacroList(CMacroList& to, const MList& from) {
  if (to.GetBase() != from.GetKind()) return false;
  to.Clear();
  switch (from.GetKind()) {
    case ListKind::Bool:
      for (bool value : static_cast<const MSet<bool>&>(from)) to.AddBool(value);
      return true;
    case ListKind::Int:
      for (std::int32_t value : static_cast<const MSet<std::int32_t>&>(from)) to.AddInt(value);
      return true;
    case ListKind::Entity:
      // Entity keys are unwrapped to their integer value here and wrapped again in
      // AssignDatabaseList.
      for (CEntityKey key : static_cast<const MSet<CEntityKey>&>(from)) to.AddEntity(key.Value());
      return true;
    case ListKind::Real:
      for (double value : static_cast<const MSet<double>&>(from)) to.AddReal(value);
      return true;
    case ListKind::Point: {
      // A trailing partial point is not a point: it is not carried over.
      const std::vector<double>& reals = static_cast<const MSet<double>&>(from).Elements();
      for (std::size_t i = 0; i + 2 < reals.size(); i += 3) to.AddPoint(reals[i], reals[i + 1], reals[i + 2]);
      return true;
    }
    case ListKind::String:
      for (const CString& value : static_cast<const MSet<CString>&>(from)) to.AddString(value);
      return true;
    default:
      return false;
  }
}

namespace {

// T must be the element type that belongs to the kind of `to`, because the cast is not checked at
// run time.
template <typename T, typename Element>
void AddEach(MList& to, int count, Element element) {
  auto& target = static_cast<MSet<T>&>(to);
  target.Clear();
  for (int i = 0; i < count; ++i) target.Add(element(i));
}

}  // namespace

bool AssignDatabaseList(MList& to, const CMacroList& from) {
  if (to.GetKind() != from.GetBase()) return false;
  const int count = from.GetCount();
  switch (from.GetBase()) {
    case ListKind::Bool: AddEach<bool>(to, count, [&](int i) { return from.GetBool(i); }); return true;
    case ListKind::Int: AddEach<std::int32_t>(to, count, [&](int i) { return from.GetInt(i); }); return true;
    case ListKind::Entity: AddEach<CEntityKey>(to, count, [&](int i) { return CEntityKey(from.GetEntity(i)); }); return true;
    case ListKind::Real:
    // GetCount counts doubles for points, so this copies the flat coordinates: two points make six
    // additions.
    case ListKind::Point: AddEach<double>(to, count, [&](int i) { return from.GetReal(i); }); return true;
    case ListKind::String: AddEach<CString>(to, count, [&](int i) { return from.GetString(i); }); return true;
    default: return false;
  }
}
