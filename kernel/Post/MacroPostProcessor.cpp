/*
 * Loads a macro script as a post-processor, moves user settings into and out of its global
 * variables, and starts the writing of toolpaths. Load must succeed first: it compiles the
 * constants and then the script into an environment, and builds the program that runs the script's
 * functions. Settings travel as macro source text: a variable's value is formatted as a literal,
 * kept in the kernel settings, and later compiled and run to obtain the typed value again. Process
 * then either hands the whole job to one script function or enters the callback walk. Both routes
 * end by closing or giving up the files the script opened.
 */
#include "Post/MacroPostProcessor.h"

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroList.h"
#include "Macro/MacroProgram.h"
#include "Runtime/Exceptions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/NumberText.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/StopPoll.h"
#include "Runtime/TextFormat.h"
#include "Runtime/Ids.h"

// The array size must equal the number of entries exactly, because PostPrologueConstant has no
// default constructor to fill a gap; an added entry also means changing the size here and in the
// header. Several script names may share one number: eFileName and ePlanFileName are both
// FileName, and eLinkPassesOut and eToolpaths are both Toolpath. Scripts refer to these names, so
// renaming one breaks the scripts that use it.
const std::array<PostPrologueConstant, 67> kPostPrologueConstants = {{
    {u"eFileName", ParameterId::FileName}, {u"eDefaultEntityLabel", ParameterId::DefaultEntityLabel}, {u"eBitmapWidth", ParameterId::BitmapWidth}, {u"eBitmapHeight", ParameterId::BitmapHeight},
    {u"eStrategy", ParameterId::Strategy}, {u"eTolerance", ParameterId::StepMachTolerance}, {u"ePostToolpathsIn", ParameterId::PostProcessorToolpathsIn}, {u"eCollectionOfPlansOut", ParameterId::CollectionOfPlansOut},
    {u"ePlanFileName", ParameterId::FileName}, {u"eStepOver", ParameterId::MachStepover}, {u"eStepDown", ParameterId::Stepdown}, {u"eMachSurfaces", ParameterId::Surfaces},
    {u"eTessellations", ParameterId::Tessellations}, {u"eMachCornerRadius", ParameterId::ToolCornerRadius}, {u"eMachCutterDiameter", ParameterId::ToolCutterDiameter},
    {u"eMachShaftRadius", ParameterId::ToolShaftRadius}, {u"eMachARotation", ParameterId::ToolARotation}, {u"eMachBRotation", ParameterId::ToolBRotation}, {u"eMachCRotation", ParameterId::ToolCRotation},
    {u"eMachIsBallNosed", ParameterId::ToolIsBallNosed}, {u"eMachFlatRadius", ParameterId::ToolFlatRadius}, {u"eMachTaperAngle", ParameterId::ToolTaperAngle},
    {u"eMachFluteLength", ParameterId::ToolFluteLength}, {u"eMachShankDiameter", ParameterId::ToolShankDiameter}, {u"eMachBodyLength", ParameterId::ToolBodyLength},
    {u"eCalculatedRequiredBodyLength", ParameterId::CalculatedRequiredBodyLength}, {u"eCalculatedRequiredBodyShaftDefinition", ParameterId::CalculatedRequiredBodyShaftDefinition},
    {u"eCalculatedRequiredBodyCatalogue", ParameterId::CalculatedRequiredBodyCatalogue}, {u"eCalculatedRequiredBodyHolderID", ParameterId::CalculatedRequiredBodyHolderID},
    {u"eCalculatedRequiredBodyHolderName", ParameterId::CalculatedRequiredBodyHolderName}, {u"eMachShaftDefinition", ParameterId::ToolHolderDefinition}, {u"eMachThicknessXY", ParameterId::ToolThicknessXY},
    {u"eMachThicknessZ", ParameterId::ToolThicknessZ}, {u"eMachToolHolderThickness", ParameterId::ToolHolderThickness}, {u"eToolNumber", ParameterId::ToolpathToolNumber},
    {u"eHeightOffset", ParameterId::ToolpathToolLength}, {u"eWorkOffset", ParameterId::WorkOffset}, {u"eSpindleSpeed", ParameterId::ToolpathSpindleSpeed}, {u"eFeedrates", ParameterId::ToolpathFeedrates},
    {u"eCoolant", ParameterId::ToolpathCoolant}, {u"eToolpathComment", ParameterId::ToolpathComment}, {u"eLinkSafeZ", ParameterId::LinkSafeZ}, {u"eLinkZClearance", ParameterId::LinkZClearance},
    {u"eToolLibraryCatalogue", ParameterId::ToolLibraryCatalogue}, {u"eToolLibraryToolTipID", ParameterId::ToolLibraryToolTipID}, {u"eToolLibraryToolHolderID", ParameterId::ToolLibraryToolHolderID},
    {u"eToolpathIn", ParameterId::ToolpathIn}, {u"eLinkPassesOut", ParameterId::Toolpath}, {u"eFeedrateCutting", ParameterId::FeedrateCutting}, {u"eFeedrateRampUp", ParameterId::FeedrateRampUp},
    {u"eFeedrateRampDown", ParameterId::FeedrateRampDown}, {u"eFeedrateRapid", ParameterId::FeedrateRapid}, {u"eFeedrateControlEnabled", ParameterId::FeedrateControlEnabled},
    {u"eFeedrateControlMin", ParameterId::FeedrateControlMin}, {u"eFeedrateControlMax", ParameterId::FeedrateControlMax}, {u"eFeedrateControlChangeThreshold", ParameterId::FeedrateControlChangeThreshold},
    {u"eFeedrateControlFirstPassReductionEnabled", ParameterId::FeedrateControlFirstPassReductionEnabled}, {u"eFeedrateControlFirstPassReductionPercentage", ParameterId::FeedrateControlFirstPassReductionPercentage},
    {u"eFeedrateControlAreaClearanceScaleFactor", ParameterId::FeedrateControlAreaClearanceScaleFactor}, {u"eLinkWaterlineDirectionStyle", ParameterId::LinkWaterlineDirectionStyle},
    {u"eLinkClimbMilling", ParameterId::LinkClimbMilling}, {u"plantypeAreaClearLinker", 5149}, {u"plantypeWaterlineLinker", 5148},
    {u"plantypeCoreRoughingLinker", 5217}, {u"plantypeHorizontalAreaLinker", 5196},
    {u"plantypeDrillingCycleLinker", 5223}, {u"eToolpaths", ParameterId::Toolpath},
}};

namespace {

constexpr SettingsRoot kRoot = SettingsRoot::Maker;

// The text goes back into macro source through EvaluateUserParameter, so the decimal sign is fixed
// as a point whatever the user's locale.
CString FormatPostReal(double value) { return FormatReal(value, 15, false, u".", true, false); }

// Line breaks, tabs and quotes become two-character escapes, so a multi-line value is shown as one
// quoted line.
CString EscapedQuoted(const CString& text) {
  CString out = u"\"";
  for (const char16_t unit : text.str()) {
    switch (unit) {
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      case u'"': out += u"\\\""; break;
      default: out += unit;
    }
  }
  return out + u"\"";
}

// A point is held as three consecutive reals. The result is a macro expression such as
// MakePoint(x, y, z), which can be compiled again; with fewer than three reals there is no point
// to write.
CString PointText(const CMacroList& list) {
  if (list.GetCount() < 3) return CString();
  return u"MakePoint(" + FormatPostReal(list.GetReal(0)) + u", " + FormatPostReal(list.GetReal(1)) + u", " +
         FormatPostReal(list.GetReal(2)) + u")";
}

}  // namespace

bool DefineApiPrologue(CMacroEnvironment& environment) {
  for (const PostPrologueConstant& constant : kPostPrologueConstants) {
    // Each constant becomes a global declaration of its own, for example "int
    // plantypeDrillingCycleLinker = 5223;".
    const CString text = u"int " + CString(constant.name) + u" = " + CString::FromUtf8(std::to_string(constant.number)) + u";";
    (void)environment.CompileText(text);
  }
  return true;
}

CMacroPostProcessor::CMacroPostProcessor(int type, bool visible, CString description, CString fileName, CString name)
    : CPostProcessor(type, visible, std::move(description), std::move(fileName), std::move(name)) {}

CMacroPostProcessor::~CMacroPostProcessor() {
  // The handles come from the program, and the program was built on a reference to the
  // environment, so they are let go in that order: handles, program, environment.
  callbacks_ = {};
  program_.reset();
  environment_.reset();
}

bool CMacroPostProcessor::Load(CEntityDatabase* database) {
  CString resolved;
  // A script that can't be found returns before anything is released, so a post loaded earlier
  // stays usable.
  if (!FindMacroFile(FileName(), resolved, KernelSettings::Get().GetMacroSearchPath())) return false;
  callbacks_ = {};
  program_.reset();
  environment_ = std::make_unique<CMacroEnvironment>(database);
  // The constants have to be in the environment before the script is compiled, since the script's
  // own globals and functions refer to them by name.
  DefineApiPrologue(*environment_);
  if (!environment_->CompileFile(resolved)) {
    // IsLoaded tests only the environment, so it is dropped here to make a script that failed to
    // compile count as not loaded. The program was already released above.
    environment_.reset();
    return false;
  }
  database_ = database;
  program_ = std::make_unique<CMacroProgram>(*environment_, database, GetLengthUnitIndex(), false);
  // The post runs inside its plan: an endless loop or a huge string in a callback ends soon after the stop.
  program_->SetInterruptCheck([] {
    // Throwing unwinds out of the running callback; the catch blocks in CallWriteToolpath and
    // BindCallbacks then give up the open output and pass the exception on. With no run status
    // there is nothing to ask, and the script goes on.
    if (CProgressStatus* run = StopPollStatus(); run && run->IsStopRequested()) throw CPlanTerminationException();
  });
  return true;
}

bool CMacroPostProcessor::GetDocTypes(StringList& out) {
  if (!IsLoaded() || !program_) return false;
  CMacroList a(CMacroType::String, false), b(CMacroType::String, false);
  CMacroList* arguments[] = {&a, &b};
  if (!program_->CallLocalisedFunction(u"ppGetDocTypes%s", nullptr, arguments)) return false;
  // The two lists are paired by index, and a surplus entry in the longer one is dropped.
  const int count = std::min(a.GetCount(), b.GetCount());
  for (int i = 0; i < count; ++i) {
    // Both strings share one entry, each led by a line break: "A" and "B" become "\nA\nB". A
    // reader of the list has to split it the same way.
    const CString text = u"\n" + a.GetString(i) + u"\n" + b.GetString(i);
    if (out.IsSorted())
      out.InsertSorted(text);
    else
      out.Append(text);
  }
  return true;
}

bool CMacroPostProcessor::GetUserParameters(StringList& captions, StringList& names) {
  if (!IsLoaded() || !program_) return false;
  CMacroList a(CMacroType::String, false), b(CMacroType::String, false);
  CMacroList* arguments[] = {&a, &b};
  if (!program_->CallLocalisedFunction(u"ppGetUserParameters%s", nullptr, arguments)) return false;
  // Unlike the document types, unequal lists are refused outright: a caption set against the wrong
  // variable name would let the user edit a different parameter.
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i) {
    captions.Append(a.GetString(i));
    names.Append(b.GetString(i));
  }
  return true;
}

CMacroList* CMacroPostProcessor::FindVariable(const CString& name) { return program_ ? program_->FindGlobal(name) : nullptr; }

// Only the first element of the variable is shown, as macro source text. A name the script doesn't
// define, an empty variable and a type without a literal form here all give an empty string.
CString CMacroPostProcessor::FormatVariableValue(const CString& name) {
  const CMacroList* list = FindVariable(name);
  if (!list || list->IsEmpty()) return CString();
  switch (list->GetBase()) {
    case CMacroType::Bool: return list->GetBool(0) ? u"true" : u"false";
    case CMacroType::Int: return CString::FromUtf8(std::to_string(list->GetInt(0)));
    case CMacroType::Real: return FormatPostReal(list->GetReal(0));
    case CMacroType::String: return EscapedQuoted(list->GetString(0));
    case CMacroType::Point: return PointText(*list);
    default: return CString();
  }
}

CString CMacroPostProcessor::GetUserParameterText(const CString& name, bool perUser) {
  const CString stored = GetStoredUserParameter(name, perUser);
  // A stored text wins over the script's own value. An empty stored text is treated as none, so
  // clearing a setting brings the script's value back into view.
  return stored.IsEmpty() ? FormatVariableValue(name) : stored;
}

bool CMacroPostProcessor::SetFileNameAndUnits(int units, const CString& fileName) {
  if (!CPostProcessor::SetFileNameAndUnits(units, fileName)) return false;
  // The initialisers run only after the base class has accepted the units and the name. They
  // assign the same globals that LoadSettings and CopySettingsFrom fill, so settings belong after
  // this call.
  if (program_) program_->RunGlobalInitialisers();
  return true;
}

// The key lies under the post's own registry key, so two posts with different keys can use the
// same parameter name without sharing a value.
CString CMacroPostProcessor::GetUserParametersKey() const { return GetRegistryKey() + u"\\User Parameters"; }

CString CMacroPostProcessor::GetStoredUserParameter(const CString& name, bool) {
  return KernelSettings::Get().GetString(kRoot, GetUserParametersKey(), name, CString());
}

bool CMacroPostProcessor::EvaluateUserParameter(const CString& name, const CString& defaultText,
                                                const CString& typeName, CMacroList& result) {
  const CString text = KernelSettings::Get().GetString(kRoot, GetUserParametersKey(), name, defaultText);
  // The text is wrapped in a small function, which lets the macro compiler do the parsing: type
  // real and text 0.5 become "real __ppParameter() { return 0.5; }". Expressions such as
  // MakePoint(...) therefore work as well as plain literals.
  const CString source = typeName + u" __ppParameter() { return " + text + u"; }";
  bool ok = environment_->CompileText(source);
  if (ok) ok = program_->CallFunction(u"__ppParameter", &result, {});
  // Removed after a failure too, because the next parameter defines a function of the same name,
  // possibly with another return type.
  environment_->RemoveFunction(u"__ppParameter");
  return ok;
}

// Each parameter's present value serves as the default text, so one without a stored setting
// evaluates to what it already holds. A parameter that is unknown, empty, of another type or fails
// to evaluate is skipped and keeps the script's value; only a failure to list the parameters makes
// the whole call false.
bool CMacroPostProcessor::LoadSettings() {
  StringList captions, names;
  if (!GetUserParameters(captions, names)) return false;
  const int count = std::min(captions.GetCount(), names.GetCount());
  for (int i = 0; i < count; ++i) {
    const CString name = names[i];
    if (name.IsEmpty()) continue;
    CMacroList* variable = FindVariable(name);
    if (!variable || variable->IsEmpty()) continue;
    CString current, typeName;
    switch (variable->GetBase()) {
      case CMacroType::Bool: current = variable->GetBool(0) ? u"true" : u"false"; typeName = u"bool"; break;
      case CMacroType::Int: current = CString::FromUtf8(std::to_string(variable->GetInt(0))); typeName = u"int"; break;
      case CMacroType::Real: current = FormatPostReal(variable->GetReal(0)); typeName = u"real"; break;
      case CMacroType::String: current = QuoteMacroString(variable->GetString(0)); typeName = u"string"; break;
      case CMacroType::Point: current = PointText(*variable); typeName = u"point"; break;
      default: continue;
    }
    CMacroList result(variable->GetBase(), false);
    if (!EvaluateUserParameter(name, current, typeName, result) || result.IsEmpty()) continue;
    // The result has the variable's base type, so the same storage can be read on both sides. Bool
    // and Int share the word storage. Scalars replace element 0 and leave further elements alone,
    // while a point is assigned whole because it spans three reals.
    switch (variable->GetBase()) {
      case CMacroType::Bool:
      case CMacroType::Int: variable->Words()[0] = result.Words()[0]; break;
      case CMacroType::Real: variable->Reals()[0] = result.Reals()[0]; break;
      case CMacroType::String: variable->Strings()[0] = result.Strings()[0]; break;
      case CMacroType::Point: variable->Assign(result); break;
      default: break;
    }
  }
  return true;
}

// Each text is stored as given and later placed after "return" by EvaluateUserParameter, so it
// must be macro source: a string value needs its quotes. Names without a matching text are not
// written.
bool CMacroPostProcessor::StoreUserParameters(const StringList& names, const StringList& texts) {
  const int count = std::min(names.GetCount(), texts.GetCount());
  for (int i = 0; i < count; ++i)
    (void)KernelSettings::Get().WriteString(kRoot, GetUserParametersKey(), names[i], texts[i]);
  return true;
}

bool CMacroPostProcessor::CopySettingsFrom(CPostProcessor& other) {
  StringList captions, names;
  // A post without user parameters has nothing to take over, which counts as success.
  if (!GetUserParameters(captions, names)) return true;
  for (const CString& name : names) {
    if (name.IsEmpty()) continue;
    CMacroList* theirs = other.FindVariable(name);
    CMacroList* ours = FindVariable(name);
    // Variables are matched by name and must have the same base type; otherwise this post keeps
    // its own value. The whole list is copied, not only its first element.
    if (theirs && ours && theirs->GetBase() == ours->GetBase()) ours->Assign(*theirs);
  }
  return true;
}

bool CMacroPostProcessor::CallWriteToolpath(CProgressScope& progress, const EntityList& toolpaths, int units,
                                            const CString& fileName) {
  CMacroList result(CMacroType::Bool, false), list(CMacroType::Entity, false), names(CMacroType::String, false),
      unitList(CMacroType::Int, false);
  for (const CEntityKey key : toolpaths) list.AddEntity(key.Value());
  names.AddString(fileName);
  unitList.AddInt(units);
  bool written = false;
  try {
    // Success needs all three: the call went through, the script returned something, and that was
    // true. The argument order is toolpaths, file name, units, whereas ppTapefile takes the units
    // before the name.
    written = program_->CallFunction(u"ppWriteToolpath", &result, {&list, &names, &unitList}) && !result.IsEmpty() &&
              result.GetBool(0);
  } catch (...) {
    program_->Reset(CMacroProgram::OpenOutputs::GiveUp);
    throw;
  }
  // Only a result of true closes the files the script left open; after any other outcome they are
  // given up, so a partly written program isn't taken for a finished one.
  program_->Reset(written ? CMacroProgram::OpenOutputs::Close : CMacroProgram::OpenOutputs::GiveUp);
  progress.SetProgress(progress.Current());
  return written;
}

bool CMacroPostProcessor::Process(CProgressScope& progress, const EntityList& toolpaths, int units,
                                  const CString& fileName) {
  // Guards both routes below, which use the program without testing it again. Types other than 0,
  // 3 and 4 write nothing and return false.
  if (!program_) return false;
  if (Type() == 0) return CallWriteToolpath(progress, toolpaths, units, fileName);
  if (Type() == 3 || Type() == 4) return BindCallbacks(progress, toolpaths, units, fileName);
  return false;
}
