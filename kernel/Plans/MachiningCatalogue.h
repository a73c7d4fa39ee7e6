#pragma once
// Declares the machining catalogue entries that one plan type receives, with the default forms of derived
// plans (inherited from the plan named by the tool source).

#include <cstdint>

#include "Plans/PlanBase.h"

class CMachiningCatalogue {
public:
  CMachiningCatalogue(CPlanBase& plan, std::int32_t planType, bool restrainNegativeThickness);

  // The entity parameter a derived plan takes its cutter from; 0 for an own-tool plan.
  std::int32_t ToolSource() const { return toolSource_; }
  bool IsDerived() const { return toolSource_ != 0; }

  // "EvaluateX(Source(), id)".
  CString Inherited(char16_t letter, std::int32_t id) const;
  // "(IsParameter(Source(),id)) ? EvaluateX(Source(), id) : fallback".
  CString GuardedInherited(char16_t letter, std::int32_t id, const CString& fallback) const;
  // "IsNullKey(Source()) ? fallback : EvaluateX(Source(), id)".
  CString NullGuardedInherited(char16_t letter, std::int32_t id, const CString& fallback) const;

  void DeclareCutterParameters();
  void DeclareStockParameters();

private:
  void Real(std::int32_t id, std::int32_t kind, const CString& expression, const CString& validation = u"true",
            const CString& enabled = u"true", std::int32_t option = 0);
  void Typed(std::int32_t id, int base, const CString& expression, const CString& validation = u"true",
             const CString& enabled = u"true");
  void List(std::int32_t id, int base, std::int32_t kind, const CString& expression, const CString& validation = u"true");

  CPlanBase& plan_;
  std::int32_t planType_;
  std::int32_t toolSource_ = 0;
  bool restrain_;
};

// The tool source of a catalogue plan type whose inputs are declared; 0 for own-tool plans.
std::int32_t ToolSourceOf(const CPlanBase& plan, std::int32_t planType);
