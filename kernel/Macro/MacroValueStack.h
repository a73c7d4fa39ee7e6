#pragma once
// The value stack of a running macro program: entries that own (temporaries, bound copies, locals) or borrow
// (variables, literals, the caller's lists) a value list, with a pool of spare lists per element kind so that
// evaluation in the steady state allocates no lists.

#include <array>
#include <vector>

#include "Macro/MacroList.h"
#include "Macro/MacroSymbol.h"

struct CMacroStackEntry {
  CMacroList* list = nullptr;
  bool owned = false;
  const CMacroSymbol* declaration = nullptr;
};

class CMacroValueStack {
public:
  CMacroValueStack();
  ~CMacroValueStack();
  CMacroValueStack(const CMacroValueStack&) = delete;
  CMacroValueStack& operator=(const CMacroValueStack&) = delete;

  // A spare list of `base` with the sorted flag, or none for a base without lists.
  CMacroList* TakeList(int base, bool sorted);
  // Returns the owned lists of entries [first, Count()) to their pools and removes those entries.
  void ReleaseFrom(int first);

  // Relative position of the new entry.
  int Push(CMacroList* list, bool owned, const CMacroSymbol* declaration = nullptr) {
    entries_.push_back({list, owned, declaration});
    return Count() - scopeBase_ - 1;
  }
  CMacroStackEntry& EntryAt(int absolute) { return entries_[static_cast<std::size_t>(absolute)]; }
  CMacroStackEntry& Get(int relative) { return EntryAt(scopeBase_ + relative); }
  int Count() const { return static_cast<int>(entries_.size()); }
  void Pop(int n) { ReleaseFrom(Count() - n); }

  int GetScopeBase() const { return scopeBase_; }
  void SetScopeBase(int position) { scopeBase_ = position; }
  void ScopeBaseToTop() { scopeBase_ = Count(); }

  void PushResultPosition(int position) { resultPositions_.push_back(position); }
  int TopResultPosition() const { return resultPositions_.empty() ? -1 : resultPositions_.back(); }
  void PopResultPosition() { if (!resultPositions_.empty()) resultPositions_.pop_back(); }

  // Lists made so far (in use or pooled): steady-state evaluation must not raise it.
  int ListsCreated() const { return listsCreated_; }

private:
  std::vector<CMacroStackEntry> entries_;
  int scopeBase_ = 0;
  std::vector<int> resultPositions_;
  std::array<std::vector<CMacroList*>, 8> pools_;
  int listsCreated_ = 0;
};
