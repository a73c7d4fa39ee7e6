#pragma once
// The plan entity every linking plan derives from: the inputs, the Toolpath output and the link parameters
// that all strategies share, declared in groups that a strategy replaces by overriding one operation.

#include <cstdint>
#include <vector>

#include "PlanFramework/ByName.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"

// Validation formats the linking groups share.
namespace link_validation {
inline constexpr const char16_t* MinD = u"DDV_MinDistance(%1, 0)";
inline constexpr const char16_t* MinDEx = u"DDV_MinDistanceEx(%1, 0)";
inline constexpr const char16_t* Angle90Ex = u"DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)";
inline constexpr const char16_t* PositiveEx = u"DDV_MinRealEx(%1, 0)";
inline constexpr const char16_t* AtLeastOne = u"DDV_MinInt(%1, 1)";
// A tangent factor only matters while the tool stays on the surface.
inline constexpr const char16_t* StayOrPositive = u"LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0)";
}  // namespace link_validation

class CGeneralLinkerPlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kClassVersion = 1;

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The base's outputs, then the toolpath collection "Toolpath".
  bool CreateOutputs(EvaPlan& evaluator) override;

protected:
  explicit CGeneralLinkerPlan(std::int32_t planType);

  // The groups, called only through the two helpers below so that the most-derived versions apply.
  virtual void DeclareRefurbishParameters();
  virtual void DeclareSpikeParameters();
  virtual void DeclareDirectionParameters();
  virtual void DeclareLeadParameters();
  virtual void DeclareSurfaceLinkParameters() = 0;
  virtual void DeclareRetractParameters();
  virtual void DeclareWanderParameters();

  // Refurbish, spike and direction groups.
  void DeclareRefurbishGroups();
  // Lead, surface-link, retract and wander groups.
  void DeclareLinkGroups();

  // The values in which a strategy's lead and retract groups differ from the general ones.
  struct LeadVariant {
    std::int32_t trimmingStyle = 1;
    double verticalLeadInRadius = 1;
    bool trimmingFollowsStyle = true;
    const char16_t* horizontalLeadIn = u"0.0";
    const char16_t* horizontalLeadOut = u"0.0";
    double liftAngle = 0;
  };
  struct RetractVariant {
    const char16_t* clearSurfaceBy = u"2";
    const char16_t* narrowValidation = u"DDV_MinMaxDistance(%1, 0, 100)";
    const char16_t* rampHeightOffset = ByName<u"InputPassesAxiallyOffset() ? EvaluateR(MachiningPasses(), Stepdown) "
                                              u": 0.0">;
    const char16_t* curlEnabled = u"LinkRetractStyle() == 0";
  };
  // The surface-ramp rows; without a stay-on-surface text the first two rows (declared elsewhere) are left out.
  struct SurfaceRampVariant {
    CString stayOnSurface;
    std::int32_t style = 1;
    double angle = 10;
    const char16_t* angleEnabled = u"false";
    double maxDeviation = 0.005;
    CString tangentFactor;
    const char16_t* tangentValidation = link_validation::MinD;
  };
  // The cluster rows that end every ordering group, from the pre-order switch on.
  void DeclareClusterRows(const char16_t* weaveResolution, const char16_t* preOrder = u"false");
  void DeclareLeadGroup(const LeadVariant& variant);
  void DeclareSurfaceRampGroup(const SurfaceRampVariant& variant);
  void DeclareRetractGroup(const RetractVariant& variant);

  // Declarations; an empty validation or enabled text means none ("true"). Reals given as numbers are stored as
  // their shortest text of up to 15 decimals.
  void Bool(ParameterId id, bool value, const char16_t* validation = u"", const char16_t* enabled = u"");
  void BoolExpr(ParameterId id, const CString& expression, const char16_t* validation = u"",
                const char16_t* enabled = u"");
  void Int(ParameterId id, std::int32_t value, const char16_t* validation = u"", const char16_t* enabled = u"");
  void IntExpr(ParameterId id, const CString& expression, const char16_t* validation = u"",
               const char16_t* enabled = u"");
  void Real(ParameterId id, std::int32_t quantityKind, double value, const char16_t* validation = u"",
            const char16_t* enabled = u"");
  void RealExpr(ParameterId id, std::int32_t quantityKind, const CString& expression, const char16_t* validation = u"",
                const char16_t* enabled = u"");
  void EntityExpr(ParameterId id, const CString& expression);

  // The record after a derived class's version words.
  void WriteGeneralRecord(EntityArchive& archive) const;
  void ReadGeneralRecord(EntityArchive& archive);

private:
  void DeclarePositionParameters(std::int32_t planType);
  void Declare(ParameterId id, int base, std::int32_t quantityKind, const CString& expression,
               const char16_t* validation, const char16_t* enabled);
};

// The Common Parameters Linker (5215): the general linker with no strategy parameters of its own.
class CCommonParametersLinkingPlan : public CGeneralLinkerPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5215;
  CCommonParametersLinkingPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

protected:
  void DeclareSurfaceLinkParameters() override {}
};

// Collects the ids the linking plans declare on this thread, in declaration order, while it lives (first
// declarations only: an id already declared is not recorded again).
class LinkingDeclarationRecorder {
public:
  LinkingDeclarationRecorder();
  ~LinkingDeclarationRecorder();
  LinkingDeclarationRecorder(const LinkingDeclarationRecorder&) = delete;
  LinkingDeclarationRecorder& operator=(const LinkingDeclarationRecorder&) = delete;
  const std::vector<ParameterId>& Ids() const { return ids_; }

private:
  friend class CGeneralLinkerPlan;
  std::vector<ParameterId> ids_;
  LinkingDeclarationRecorder* previous_;
};
