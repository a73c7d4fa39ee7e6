#pragma once
// A post-processor written in the kernel's macro language: its file is compiled after a prologue of the
// kernel's parameter and plan-type numbers, and the kernel calls its functions by name. Type 0 writes
// everything itself through ppWriteToolpath; Types 3 and 4 are walked by the kernel through the pp* callbacks
// (tape file, toolpath and frag levels, moves, arcs, drilling cycles).

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"
#include "Macro/MacroFunction.h"
#include "Post/PostMoves.h"
#include "Post/PostProcessor.h"
#include "Runtime/Ids.h"

class CHelicalArc;
class CMacroEnvironment;
class CMacroProgram;

class CMacroPostProcessor : public CPostProcessor {
public:
  // The callbacks, in the order they are bound.
  enum Callback {
    kTapefile, kTapefileBegin, kTapefileEnd, kToolpath, kToolpathBegin, kToolpathEnd, kFrag, kFragBegin, kFragEnd,
    kSetFeedrate, kSetClearanceLevel, kGoto, kGeneralArc, kGotoHArc, kGotoHArcBegin, kGotoHArcEnd, kGotoHelix,
    kGotoHelixBegin, kGotoHelixEnd, kGotoVArc, kGotoVArcBegin, kGotoVArcEnd, kCycleSpotDrilling,
    kCycleSpotDrillingWithDwell, kCycleDeepDrilling, kCycleFastDeepDrilling, kCycleReaming, kCycleReamingWithDwell,
    kCycleBoring, kCycleFineBoring, kCycleTapping, kCallbackCount
  };
  static const std::array<const char16_t*, kCallbackCount> kCallbackNames;
  static constexpr double kDefaultArcTolerance = 0.01;

  CMacroPostProcessor(int type, bool visible, CString description, CString fileName, CString name);
  ~CMacroPostProcessor() override;

  bool IsLoaded() const override { return environment_ != nullptr; }
  bool Load(CEntityDatabase* database) override;
  bool GetDocTypes(StringList& out) override;
  bool GetUserParameters(StringList& captions, StringList& names) override;
  CMacroList* FindVariable(const CString& name) override;
  CString GetUserParameterText(const CString& name, bool perUser) override;
  bool SetFileNameAndUnits(int units, const CString& fileName) override;
  bool LoadSettings() override;
  CString GetStoredUserParameter(const CString& name, bool perUser) override;
  bool CopySettingsFrom(CPostProcessor& other) override;
  bool StoreUserParameters(const StringList& names, const StringList& texts) override;
  bool Process(CProgressScope& progress, const EntityList& toolpaths, int units, const CString& fileName) override;

  CString GetUserParametersKey() const;
  CString FormatVariableValue(const CString& name);
  bool EvaluateUserParameter(const CString& name, const CString& defaultText, const CString& typeName,
                             CMacroList& result);
  CMacroProgram* Program() const { return program_.get(); }

  // The walk (Types 3 and 4).
  bool BindCallbacks(CProgressScope& progress, const EntityList& toolpaths, int units, const CString& fileName);
  bool WriteTapefile(CProgressScope& progress, const EntityList& toolpaths, int units, const CString& fileName);
  bool WriteToolpath(CProgressScope& progress, CEntityKey toolpathPlan);
  bool WriteFrag(const PostFrag& frag, double a, double b, double c);
  bool WriteArc(const PostMove& move, const CVector3d& normal, bool planar);
  bool LinearizeArc(const CHelicalArc& arc, double feed);
  bool WriteDrillingToolpath(CProgressScope& progress, CEntityKey toolpathPlan, CEntityKey linkingPlan);
  // One canned cycle over holes of one depth.
  bool WriteDrillingCycle(CEntityKey cyclePlan, const std::vector<CVector3d>& holes, double depth,
                          CMacroList& cycleResult);
  std::vector<PostFrag> CollectToolpathMoves(CEntityKey toolpathPlan, CEntityKey linkingPlan);

  // Calls the callback with its lists; an unbound callback counts as succeeded, and one that fails or answers
  // false (but for an arc callback's answer) as failed, remembered as the first that failed.
  bool CallCallback(Callback callback, CMacroList* result, std::initializer_list<CMacroList*> arguments);

private:
  bool CallWriteToolpath(CProgressScope& progress, const EntityList& toolpaths, int units, const CString& fileName);
  bool WriteArcPiece(const CVector3d& start, const CVector3d& centre, const CVector3d& end, double radius,
                     const CVector3d& normal, bool planar, double feed);
  bool WriteHorizontalArc(const CVector3d& start, const CVector3d& centre, const CVector3d& end, double radius,
                          bool clockwise, bool helix, double feed);
  bool WriteVerticalArc(const CVector3d& start, const CVector3d& centre, const CVector3d& end, double radius,
                        const CVector3d& normal, double feed);
  bool SendGoto(const CVector3d& point, double feed);
  // The error that the walk stopped, at `toolpathPlan` (or before any toolpath when null).
  void LogStopped(CEntityKey toolpathPlan) const;
  CVector3d Rotated(const CVector3d& p) const;

  CEntityDatabase* database_ = nullptr;
  std::unique_ptr<CMacroEnvironment> environment_;
  std::unique_ptr<CMacroProgram> program_;
  std::array<CMacroFunctionHandle, kCallbackCount> callbacks_{};
  bool haveLastPosition_ = false;
  CVector3d lastPosition_;
  // The toolpath's rotation, applied to every point, centre and normal sent.
  CQuaternion rotation_;
  double arcTolerance_ = kDefaultArcTolerance;
  CString failedCallback_;
  // The values the failed function was to be handed, when one of them was no finite number.
  CString nonFiniteValues_;
};

// The 67 constants compiled before every macro post.
// A constant is a parameter id or a plan type.
struct PostPrologueConstant {
  constexpr PostPrologueConstant(const char16_t* constantName, ParameterId id)
      : name(constantName), number(ToInt(id)) {}
  constexpr PostPrologueConstant(const char16_t* constantName, int planType) : name(constantName), number(planType) {}
  const char16_t* name;
  int number;
};
extern const std::array<PostPrologueConstant, 67> kPostPrologueConstants;
bool DefineApiPrologue(CMacroEnvironment& environment);
