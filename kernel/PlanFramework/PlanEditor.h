#pragma once
// The plan editor without a window: it holds an evaluator on a prototype plan, takes input keys and parameter
// texts by name without touching the prototype, and stores the edited state as a new plan of the same type.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "PlanFramework/EvaPlan.h"
#include "Runtime/KString.h"

// Names to look up: a sorted list is searched by halving, any other from the front; either way the first equal
// name wins and names compare exactly.
struct CPlanEditorNames {
  std::vector<CString> names;
  bool sorted = false;
  // The position of `name`, or -1.
  int Find(const CString& name) const;
};

class CPlanEditor {
public:
  // The parameter PlanInstance starts as the number the next submitted plan of the type gets.
  CPlanEditor(CEntityDatabase* database, CEntityKey prototype);

  // Each declared input, in declaration order, whose name is given takes the key at the name's position.
  // Returns the ids set.
  std::vector<ParameterId> ApplyInputs(const CPlanEditorNames& names, const std::vector<CEntityKey>& keys);
  // Each declared parameter, in id order, whose name is given takes the text at the name's position as its
  // expression. Returns the ids set.
  std::vector<ParameterId> ApplyParameters(const CPlanEditorNames& names, const std::vector<CString>& texts);
  // The given names that are no input (or no parameter) of the plan, in the order given.
  std::vector<CString> UnknownInputNames(const CPlanEditorNames& names) const;
  std::vector<CString> UnknownParameterNames(const CPlanEditorNames& names) const;
  // The first of `ids` whose text is a plain value (it calls nothing) that the parameter's own validation,
  // when it reads no other parameter, refuses; or 0. The rest is left to the validation before the plan runs.
  std::optional<ParameterId> FirstRefusedPlainValue(const std::vector<ParameterId>& ids);
  // The first of `ids` whose text does not compile, or 0.
  std::optional<ParameterId> FirstUncompiledText(const std::vector<ParameterId>& ids) const;
  // The first of `ids` whose value is no finite number (0.0/0.0, pow(10.0, 400.0)), or 0: a plain number value
  // that cannot be computed, or one that computes past the doubles, plain or a formula of arithmetic alone.
  // Formulas that read more are left to the validation before the plan runs.
  std::optional<ParameterId> FirstNonFiniteValue(const std::vector<ParameterId>& ids);
  bool SetInputKey(ParameterId id, CEntityKey key);
  // A parameter that came from the tool library, set by hand, detaches the plan from the library. False when
  // the plan declares no such parameter or the text does not compile (it is kept all the same).
  bool SetParameterText(ParameterId id, const CString& text);
  // Also the text the editing started from, which a revert goes back to; never detaches from the library.
  bool SetParameterTextAndInitial(ParameterId id, const CString& text);
  // Forgets the text set, so that the initial text holds again.
  void RevertParameterText(ParameterId id) { editedTexts_.erase(id); }

  // Each declared parameter whose name equals one of `names` (the first equal one, exactly) takes the text
  // beside it. Returns the ids set, sorted.
  std::vector<ParameterId> SetParametersByName(const std::vector<CString>& names, const std::vector<CString>& texts);
  // The catalogue expression and the two record ids; setting one that came from the library detaches too.
  void SetToolLibrarySelection(const CString& catalogue, std::int32_t tipId, std::int32_t holderId);
  // No catalogue ("" as its text) and no records (-1).
  void ReleaseToolLibraryLink();
  // The parameters whose texts the last tool-library load set, sorted.
  const std::vector<ParameterId>& ToolLibraryParameters() const { return toolLibraryParameters_; }
  void SetToolLibraryParameters(std::vector<ParameterId> ids);

  // Stores the edited plan as a new entity (8007 when it cannot be made), its outputs made when asked, its
  // default label given and marked changed. Returns its key.
  CEntityKey CreatePlan(bool createOutputs);

  EvaPlan& Evaluator() { return evaluator_; }
  // The expression text the editor holds for the parameter: the text set, else the initial one, else the
  // plan's own.
  CString ParameterText(ParameterId id) const;
  // The initial text, else the plan's own.
  CString InitialParameterText(ParameterId id) const;

private:
  bool IsToolLibraryParameter(ParameterId id) const;
  bool WriteParameterText(ParameterId id, const CString& text);

  CEntityDatabase* database_;
  EvaPlan evaluator_;
  std::map<ParameterId, CString> initialTexts_;
  std::map<ParameterId, CString> editedTexts_;
  std::vector<ParameterId> uncompiled_;
  std::vector<ParameterId> toolLibraryParameters_;
};
