/*
 * Stores and restores machining plans, declares their parameters and computes the blend height of
 * a tapered corner. Write puts a class version ahead of the base record, and Read checks it and
 * converts version 4 expressions to the present form. Declaration hands the plan type, the
 * presence of protected surfaces and the process-wide thickness switch to the catalogue rows.
 */
#include "Plans/MachiningBase/MachiningBasePlan.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <set>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityTypeTable.h"
#include "Plans/MachiningBase/CatalogueTable.h"
#include "Plans/MachiningBase/MachiningCatalogue.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

std::atomic<bool> gRestrainNegativeThickness{true};

}  // namespace

bool RestrainNegativeThickness() { return gRestrainNegativeThickness.load(); }
void SetRestrainNegativeThickness(bool restrain) { gRestrainNegativeThickness.store(restrain); }

void CMachiningBasePlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CMachiningBasePlan::Read(EntityArchive& archive) {
  const std::int32_t version = archive.ReadInt();
  // Versions below 4 are refused just as newer ones are.
  if (version != 4 && version != 5) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  std::set<std::int32_t> stored;
  ReadRecord(archive, &stored);
  if (version != 4) return;
  if (HasParameter(ParameterId::EnableTrimToSurfaces) && HasInput(ParameterId::ProtectedSurfaces))
    SetDefaultExpression(ParameterId::EnableTrimToSurfaces, u"!IsNullKey(ProtectedSurfaces())");
  if (!HasParameter(ParameterId::ShaftProfileEnable)) return;
  // Older plans stored the limits as radii. Only a radius read from the record is turned into a diameter: the
  // declared radius already derives from the diameter, and converting it would make the diameter its own input.
  const auto upgrade = [&](ParameterId radiusId, ParameterId diameterId, const char16_t* derivedRadius) {
    if (!stored.count(ToInt(radiusId)) || !HasParameter(radiusId) || !HasParameter(diameterId)) return;
    // The radius text is copied before it is replaced below. A stored "3.0" gives the diameter
    // "2.0 * (3.0)", and the radius, now half of that, is still 3.0. The parentheses keep a sum
    // such as "a + b" doubled as a whole.
    const CString radius = FindParameter(radiusId).defaultExpression;
    SetDefaultExpression(diameterId, u"2.0 * (" + radius + u")");
    SetDefaultExpression(radiusId, derivedRadius);
  };
  upgrade(ParameterId::ShaftProfileMinShaftRadius, ParameterId::ShaftProfileMinShaftDiameter,
          u"ShaftProfileMinShaftDiameter() / 2.0");
  upgrade(ParameterId::ShaftProfileMaxShaftRadius, ParameterId::ShaftProfileMaxShaftDiameter,
          u"ShaftProfileMaxShaftDiameter() / 2.0");
}

// The thickness switch is sampled here, so changing it later does not alter this context.
void CMachiningBasePlan::DeclareParameters(std::int32_t planType) {
  const catalogue::PlanContext context{planType, HasInput(ParameterId::ProtectedSurfaces), RestrainNegativeThickness()};
  const ParameterId toolSource = ToolSourceOf(*this, planType);
  for (const auto family : catalogue::Families()) catalogue::DeclareRows(*this, family, context, toolSource);
}

void CMachiningBasePlan::DeclareStockParameters(std::int32_t planType) {
  DeclareStockCatalogue(*this, planType);
}

// Builds as text the formula that CornerTaperBlendHeight computes; the outer parentheses let it
// stand inside a larger expression.
CString FormatScaledCosineExpression(ParameterId radiusId, ParameterId angleId) {
  const CString r = FormatParameterCall(radiusId);
  const CString t = FormatParameterCall(angleId);
  return u"(" + t + u" == 0.0 ? " + r + u" : " + r + u" - " + r + u" * cos(90.0 - " + t + u"))";
}

// Equals radius * (1 - sin(taper)): radius 2 with a 30 degree taper gives 2 - 2 * cos(60°) = 1.
// Zero taper returns the radius exactly, without cosine rounding.
double CornerTaperBlendHeight(double radius, double taperDegrees) {
  if (taperDegrees == 0) return radius;
  return radius - radius * std::cos((90.0 - taperDegrees) * std::numbers::pi / 180.0);
}
