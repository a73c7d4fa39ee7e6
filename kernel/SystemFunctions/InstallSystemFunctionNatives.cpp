/*
 * Gives the macro language its system functions by binding each macro-visible name to the C++
 * routine that carries it out. One function does the work inside a once-only block: it runs the
 * registrations that have no row here, then walks a table of name and routine pairs and hands each
 * pair to the system native registry. A macro call is thus tied to its routine by the text of the
 * name alone. A new routine needs its declaration in SystemFunctionNatives.h and a row in the
 * table.
 */
#include "SystemFunctions/SystemFunctionNatives.h"

#include <mutex>

#include "Macro/SystemNativeRegistry.h"
#include "PlanFramework/PlanNatives.h"
#include "SystemFunctions/FrameWindowEntity.h"
#include "SystemFunctions/PlanDependencySource.h"
#include "SystemFunctions/RunReports.h"

namespace {

// One row of the table. Rows are filled by position, so the name has to stay the first field and
// the routine the second.
struct NamedNative {
  // The spelling a macro uses, as UTF-16 text. The row does not own it; the rows below use string
  // literals, which live as long as the program, so the pointer outlasts the local table.
  const char16_t* name;
  // The routine takes the running program, from which it reads its arguments, and a list for its
  // answer. Routines that answer through out-parameters, such as Native_ppABCtoABA, leave that
  // list alone.
  MacroNativeFunction native;
};

}  // namespace

// May be called repeatedly and from several threads: one call does the work, and the others return
// once it is done. When it returns normally, the whole table has been registered.
void InstallSystemFunctionNatives() {
  // Local static, so that the flag is shared by all calls and outlives them; an automatic flag
  // would let every call register everything again.
  static std::once_flag installed;
  // A second thread arriving during the work waits here instead of going on with a half-filled
  // registry. If a registration throws, the exception reaches the caller and the flag stays unset,
  // so the next call starts again from the top and repeats steps that had already succeeded.
  // Nothing run inside the block may call InstallSystemFunctionNatives, because it would wait for
  // itself.
  std::call_once(installed, [] {
    // The plan area binds the parameter evaluation of other plans; every other routine is bound here.
    RegisterPlanNatives();
    // Not a macro name but an entity class: it lets the entity factory create a CFrameWindowEntity
    // for type number 9000, the type that Native_CreateFrameWindow makes and archives keep.
    RegisterFrameWindowEntityClass();
    // This too binds no macro name and so has no row below. Inside the block it is subject to the
    // same single run as the names.
    InstallPlanDependencySource();
    // Needed only while the loop below runs, hence local. One routine may stand under several
    // names: SG, sg and SparkGap all lead to Native_SparkGap, and two version names lead to
    // Native_GetVersion. Such a routine gets no hint here of which name was used. Renaming a row
    // changes what macros have to write, whatever the C++ routine is called.
    const NamedNative natives[] = {
        {u"ppABCtoABA", Native_ppABCtoABA},
        {u"ppABCtoACA", Native_ppABCtoACA},
        {u"ppABCtoBCB", Native_ppABCtoBCB},
        {u"ppABCtoBAB", Native_ppABCtoBAB},
        {u"ppABCtoCAC", Native_ppABCtoCAC},
        {u"ppABCtoCBC", Native_ppABCtoCBC},
        {u"ppPackCLDString", Native_ppPackCLDString},
        {u"GetCuttingMetrics", Native_GetCuttingMetrics},
        {u"GetCuttingParameterRealList", Native_GetCuttingParameterRealList},
        {u"GetCuttingParameterReal", Native_GetCuttingParameterReal},
        {u"GetCuttingParameterInt", Native_GetCuttingParameterInt},
        {u"GetInspectionProbeHolderDefinition", Native_GetInspectionProbeHolderDefinition},
        {u"GetCurrentDate", Native_GetCurrentDate},
        {u"GetCurrentTime", Native_GetCurrentTime},
        {u"InputBox", Native_InputBox},
        {u"IsNullKey", Native_IsNullKey},
        {u"EntityTypeNumber", Native_EntityTypeNumber},
        {u"IsZProfilePassesPlan", Native_IsZProfilePassesPlan},
        {u"EntityLabel", Native_EntityLabel},
        {u"GetLevels", Native_GetLevels},
        {u"SelectByLevel", Native_SelectByLevel},
        {u"SelectByColor", Native_SelectByColor},
        {u"SelectByName", Native_SelectByName},
        {u"GetVarFeedrateLinear", Native_GetVarFeedrateLinear},
        {u"GetVarFeedrateArc", Native_GetVarFeedrateArc},
        {u"GetBaseFileName", Native_GetBaseFileName},
        {u"GetFileName", Native_GetFileName},
        {u"GetPath", Native_GetPath},
        {u"PathFindFileName", Native_PathFindFileName},
        {u"PathRemoveFileSpec", Native_PathRemoveFileSpec},
        {u"DeleteFile", Native_DeleteFile},
        {u"XMLEncode", Native_XMLEncode},
        {u"GetToolTipDescription", Native_GetToolTipDescription},
        {u"GetToolHolderDescription", Native_GetToolHolderDescription},
        {u"PlanTypeNumber", Native_PlanTypeNumber},
        {u"GetPlanInput", Native_GetPlanInput},
        {u"GetPlanInputByIndex", Native_GetPlanInputByIndex},
        {u"IsCollectionEmpty", Native_IsCollectionEmpty},
        {u"GetCollectionMembers", Native_GetCollectionMembers},
        {u"GetExtents", Native_GetExtents},
        {u"GetExtentsEx", Native_GetExtentsEx},
        {u"GetBoundingBox", Native_GetBoundingBox},
        {u"TrimToSurfOverThickness", Native_TrimToSurfOverThickness},
        {u"GetPlanOutput", Native_GetPlanOutput},
        {u"GetPlanOutputByIndex", Native_GetPlanOutputByIndex},
        {u"GetXPosition", Native_GetXPosition},
        {u"GetYPosition", Native_GetYPosition},
        {u"GetZPosition", Native_GetZPosition},
        {u"SetXPosition", Native_SetXPosition},
        {u"SetYPosition", Native_SetYPosition},
        {u"SetZPosition", Native_SetZPosition},
        {u"GetMaxToolHolderDiameter", Native_GetMaxToolHolderDiameter},
        {u"Distance", Native_Distance},
        {u"Offset", Native_Offset},
        {u"DotProd", Native_DotProd},
        {u"CrossProd", Native_CrossProd},
        {u"DeriveVArcSpline", Native_DeriveVArcSpline},
        {u"CalcSplineError", Native_CalcSplineError},
        {u"Assert", Native_Assert},
        {u"MessageBox", Native_MessageBox},
        {u"LogFile", Native_LogFile},
        {u"LoggingStart", Native_LoggingStart}, {u"LoggingFinish", Native_LoggingFinish}, {u"LoggingSummarise", Native_LoggingSummarise}, {u"LoggingGetSystemInfo", Native_LoggingGetSystemInfo},
        {u"GetProjectDirectory", Native_GetProjectDirectory},
        {u"GetProjectPrefix", Native_GetProjectPrefix},
        {u"GetProjectEngineer", Native_GetProjectEngineer},
        {u"GetProjectTapeDirectory", Native_GetProjectTapeDirectory},
        {u"GetProjectNextTapeNumber", Native_GetProjectNextTapeNumber},
        {u"SG", Native_SparkGap},
        {u"sg", Native_SparkGap},
        {u"SparkGap", Native_SparkGap},
        {u"GetProjectComment", Native_GetProjectComment},
        {u"GetProjectDefaultsProfileName", Native_GetProjectDefaultsProfileName},
        {u"GetDatabaseName", Native_GetDatabaseName},
        {u"GetExecutablePath", Native_GetExecutablePath},
        {u"GetKestrumVersion", Native_GetVersion},
        {u"GetPathwrightRoutewiseVersion", Native_GetVersion},
        {u"GetDecimalSymbol", Native_GetDecimalSymbol},
        {u"GetDecimalPlaces", Native_GetDecimalPlaces},
        {u"ABCToToolAxis", Native_ABCToToolAxis},
        {u"ABCToAxes", Native_ABCToAxes},
        {u"ToolAxisToABC", Native_ToolAxisToABC},
        {u"AxesToABC", Native_AxesToABC},
        {u"rTransformVec", Native_rTransformVec},
        {u"rTransformVecEx", Native_rTransformVecEx},
        {u"rTransformABC", Native_rTransformABC},
        {u"GetABCRotation", Native_GetABCRotation},
        {u"GetDisplayRotation", Native_GetDisplayRotation},
        {u"ABCRotationLabel", Native_ABCRotationLabel},
        {u"DrillingCycleName", Native_DrillingCycleName},
        {u"DDV_MinInt", Native_DDV_MinInt},
        {u"DDV_MaxInt", Native_DDV_MaxInt},
        {u"DDV_MinIntEx", Native_DDV_MinIntEx},
        {u"DDV_MaxIntEx", Native_DDV_MaxIntEx},
        {u"DDV_MinMaxInt", Native_DDV_MinMaxInt},
        {u"DDV_MinReal", Native_DDV_MinReal},
        {u"DDV_MaxReal", Native_DDV_MaxReal},
        {u"DDV_MinRealEx", Native_DDV_MinRealEx},
        {u"DDV_MaxRealEx", Native_DDV_MaxRealEx},
        {u"DDV_MinMaxReal", Native_DDV_MinMaxReal},
        {u"DDV_MinDistance", Native_DDV_MinDistance},
        {u"DDV_MaxDistance", Native_DDV_MaxDistance},
        {u"DDV_MinDistanceEx", Native_DDV_MinDistanceEx},
        {u"DDV_MaxDistanceEx", Native_DDV_MaxDistanceEx},
        {u"DDV_MinMaxDistance", Native_DDV_MinMaxDistance},
        {u"DDV_ToolHolderDefinition", Native_DDV_ToolHolderDefinition},
        {u"DDV_XYThickness", Native_DDV_XYThickness},
        {u"CreatePlan", Native_CreatePlan},
        {u"CreateCollection", Native_CreateCollection},
        {u"CreateCollectionEx", Native_CreateCollectionEx},
        {u"Create2DBoundaryCollection", Native_Create2DBoundaryCollection},
        {u"Create2DBoundaryCollectionEx", Native_Create2DBoundaryCollectionEx},
        {u"Create2DBoundary", Native_Create2DBoundary},
        {u"CreateFrameWindow", Native_CreateFrameWindow},
        {u"AddDrillingDataToPlan", Native_AddDrillingDataToPlan},
        {u"AddNewFormatDrillingDataToPlan", Native_AddNewFormatDrillingDataToPlan},
        {u"AddInspectionVectorsToPlan", Native_AddInspectionVectorsToPlan},
        {u"IsFromLoadToolpathsPlan", Native_IsFromLoadToolpathsPlan},
    };
    // Registers in table order, after the plan natives. The first pass, for example, binds the
    // text ppABCtoABA to Native_ppABCtoABA.
    for (const NamedNative& entry : natives) RegisterSystemNative(entry.name, entry.native);
  });
}
