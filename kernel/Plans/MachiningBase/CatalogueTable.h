#pragma once
// The machining catalogue as data: each family is a table of rows, one row per case of an entry. A row names
// the plan types it applies to by a plan-set text over the catalogue's groups, read left to right:
//   "own-tool - area-detection + 5189 - 5173 5216"
// is ((own-tool without area-detection) with 5189) without 5173 and 5216. Several rows of one id are the cases
// of one entry; a plan type takes the first row of an id that names it.

#include <cstdint>
#include <span>

#include "PlanFramework/PlanBase.h"

namespace catalogue {

enum class ValueType : std::uint8_t { Bool, Int, Real, String, RealList, PointList };

// How the default text is made: as given, or from the plan's tool source with the given text as fallback.
// DefaultCatalogue: the configured default tool catalogue as a string literal.
enum class DefaultForm : std::uint8_t { Text, Inherited, GuardedInherited, NullGuardedInherited, DefaultCatalogue };

struct Row {
  ParameterId id;
  ValueType type;
  std::int32_t quantityKind;
  const char16_t* plans;
  DefaultForm form;
  const char16_t* text;
  const char16_t* validation = u"true";
  const char16_t* enabled = u"true";
  std::int32_t option = 0;
};

// The short names the family tables are written with.
namespace table_names {
using enum ValueType;
using enum DefaultForm;
constexpr std::int32_t N = QuantityKind::None, L = QuantityKind::Length, A = QuantityKind::Angle;
}  // namespace table_names

// The families, one table each.
std::span<const Row> CutterRows();
std::span<const Row> SurfaceModelRows();
std::span<const Row> TrimmingRows();
std::span<const Row> StepRows();
std::span<const Row> StepoverRows();
std::span<const Row> StrategyRows();
std::span<const Row> ZLevelRows();
std::span<const Row> CuttingDataRows();
// Every family above, in that order.
std::span<const std::span<const Row>> Families();

// What the plan-set texts are evaluated against: the type and whether a ProtectedSurfaces input is present;
// and the thickness setting, which fills the markers "$bound", "$linkerBound" and "$restrain" of validations.
struct PlanContext {
  std::int32_t planType = 0;
  bool hasProtectedSurfacesInput = false;
  bool restrainNegativeThickness = true;
};

// Whether the plan-set text names the plan; an unknown group or a malformed text raises std::invalid_argument.
bool PlanSetContains(const char16_t* plans, const PlanContext& context);

// The declared default text of a row for a plan whose tool source is `toolSource` (ParameterId{} for none).
CString DefaultText(const Row& row, ParameterId toolSource);

// Declares the rows of `rows` that name the plan, the first row of each id winning.
void DeclareRows(CPlanBase& plan, std::span<const Row> rows, const PlanContext& context, ParameterId toolSource);

}  // namespace catalogue
