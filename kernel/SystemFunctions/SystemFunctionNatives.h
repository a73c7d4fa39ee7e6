#pragma once
// Native system functions that need the database, the geometry library or the work planes, and their
// binding into the catalogue.

#include "Macro/MacroFunction.h"

// Registers the plan area's routines, then every routine of this area under its catalogue names; later calls
// do nothing. Call before building a macro environment.
void InstallSystemFunctionNatives();

// Whether plans that CreatePlan stores become the defaults of their type: the kernel setting
// AutoSaveAsDefaults unless a test puts another reader in; null puts the setting back.
using AutoSaveAsDefaultsReader = bool (*)();
void SetAutoSaveAsDefaultsReader(AutoSaveAsDefaultsReader reader);

void Native_ppABCtoABA(CMacroProgram& program, CMacroList* result);
void Native_ppABCtoACA(CMacroProgram& program, CMacroList* result);
void Native_ppABCtoBCB(CMacroProgram& program, CMacroList* result);
void Native_ppABCtoBAB(CMacroProgram& program, CMacroList* result);
void Native_ppABCtoCAC(CMacroProgram& program, CMacroList* result);
void Native_ppABCtoCBC(CMacroProgram& program, CMacroList* result);
void Native_ppPackCLDString(CMacroProgram& program, CMacroList* result);
void Native_GetCurrentDate(CMacroProgram& program, CMacroList* result);
void Native_GetCurrentTime(CMacroProgram& program, CMacroList* result);
void Native_InputBox(CMacroProgram& program, CMacroList* result);
void Native_IsNullKey(CMacroProgram& program, CMacroList* result);
void Native_EntityTypeNumber(CMacroProgram& program, CMacroList* result);
void Native_IsZProfilePassesPlan(CMacroProgram& program, CMacroList* result);
void Native_EntityLabel(CMacroProgram& program, CMacroList* result);
void Native_GetLevels(CMacroProgram& program, CMacroList* result);
void Native_SelectByLevel(CMacroProgram& program, CMacroList* result);
void Native_SelectByColor(CMacroProgram& program, CMacroList* result);
void Native_SelectByName(CMacroProgram& program, CMacroList* result);
void Native_GetVarFeedrateLinear(CMacroProgram& program, CMacroList* result);
void Native_GetVarFeedrateArc(CMacroProgram& program, CMacroList* result);
void Native_GetBaseFileName(CMacroProgram& program, CMacroList* result);
void Native_GetFileName(CMacroProgram& program, CMacroList* result);
void Native_GetPath(CMacroProgram& program, CMacroList* result);
void Native_PathFindFileName(CMacroProgram& program, CMacroList* result);
void Native_PathRemoveFileSpec(CMacroProgram& program, CMacroList* result);
void Native_DeleteFile(CMacroProgram& program, CMacroList* result);
void Native_XMLEncode(CMacroProgram& program, CMacroList* result);
void Native_GetToolTipDescription(CMacroProgram& program, CMacroList* result);
void Native_GetToolHolderDescription(CMacroProgram& program, CMacroList* result);
void Native_PlanTypeNumber(CMacroProgram& program, CMacroList* result);
void Native_GetPlanInput(CMacroProgram& program, CMacroList* result);
void Native_GetPlanInputByIndex(CMacroProgram& program, CMacroList* result);
void Native_IsCollectionEmpty(CMacroProgram& program, CMacroList* result);
void Native_GetCollectionMembers(CMacroProgram& program, CMacroList* result);
void Native_GetExtentsEx(CMacroProgram& program, CMacroList* result);
void Native_GetPlanOutput(CMacroProgram& program, CMacroList* result);
void Native_GetPlanOutputByIndex(CMacroProgram& program, CMacroList* result);
void Native_GetXPosition(CMacroProgram& program, CMacroList* result);
void Native_GetYPosition(CMacroProgram& program, CMacroList* result);
void Native_GetZPosition(CMacroProgram& program, CMacroList* result);
void Native_SetXPosition(CMacroProgram& program, CMacroList* result);
void Native_SetYPosition(CMacroProgram& program, CMacroList* result);
void Native_SetZPosition(CMacroProgram& program, CMacroList* result);
void Native_GetMaxToolHolderDiameter(CMacroProgram& program, CMacroList* result);
void Native_Distance(CMacroProgram& program, CMacroList* result);
void Native_Offset(CMacroProgram& program, CMacroList* result);
void Native_DotProd(CMacroProgram& program, CMacroList* result);
void Native_CrossProd(CMacroProgram& program, CMacroList* result);
void Native_DeriveVArcSpline(CMacroProgram& program, CMacroList* result);
void Native_CalcSplineError(CMacroProgram& program, CMacroList* result);
void Native_Assert(CMacroProgram& program, CMacroList* result);
void Native_MessageBox(CMacroProgram& program, CMacroList* result);
void Native_LogFile(CMacroProgram& program, CMacroList* result);
void Native_GetProjectDirectory(CMacroProgram& program, CMacroList* result);
void Native_GetProjectPrefix(CMacroProgram& program, CMacroList* result);
void Native_GetProjectEngineer(CMacroProgram& program, CMacroList* result);
void Native_GetProjectTapeDirectory(CMacroProgram& program, CMacroList* result);
void Native_GetProjectNextTapeNumber(CMacroProgram& program, CMacroList* result);
void Native_SparkGap(CMacroProgram& program, CMacroList* result);
void Native_GetProjectComment(CMacroProgram& program, CMacroList* result);
void Native_GetProjectDefaultsProfileName(CMacroProgram& program, CMacroList* result);
void Native_GetDatabaseName(CMacroProgram& program, CMacroList* result);
void Native_GetExecutablePath(CMacroProgram& program, CMacroList* result);
void Native_GetVersion(CMacroProgram& program, CMacroList* result);
void Native_GetDecimalSymbol(CMacroProgram& program, CMacroList* result);
void Native_GetDecimalPlaces(CMacroProgram& program, CMacroList* result);
void Native_ABCToToolAxis(CMacroProgram& program, CMacroList* result);
void Native_ABCToAxes(CMacroProgram& program, CMacroList* result);
void Native_ToolAxisToABC(CMacroProgram& program, CMacroList* result);
void Native_AxesToABC(CMacroProgram& program, CMacroList* result);
void Native_rTransformVec(CMacroProgram& program, CMacroList* result);
void Native_rTransformVecEx(CMacroProgram& program, CMacroList* result);
void Native_rTransformABC(CMacroProgram& program, CMacroList* result);
void Native_GetABCRotation(CMacroProgram& program, CMacroList* result);
void Native_GetDisplayRotation(CMacroProgram& program, CMacroList* result);
void Native_ABCRotationLabel(CMacroProgram& program, CMacroList* result);
void Native_DrillingCycleName(CMacroProgram& program, CMacroList* result);
void Native_DDV_MinInt(CMacroProgram& program, CMacroList* result);
void Native_DDV_MaxInt(CMacroProgram& program, CMacroList* result);
void Native_DDV_MinIntEx(CMacroProgram& program, CMacroList* result);
void Native_DDV_MaxIntEx(CMacroProgram& program, CMacroList* result);
void Native_DDV_MinMaxInt(CMacroProgram& program, CMacroList* result);
void Native_DDV_MinReal(CMacroProgram& program, CMacroList* result);
void Native_DDV_MaxReal(CMacroProgram& program, CMacroList* result);
void Native_DDV_MinRealEx(CMacroProgram& program, CMacroList* result);
void Native_DDV_MaxRealEx(CMacroProgram& program, CMacroList* result);
void Native_DDV_MinMaxReal(CMacroProgram& program, CMacroList* result);
void Native_DDV_MinDistance(CMacroProgram& program, CMacroList* result);
void Native_DDV_MaxDistance(CMacroProgram& program, CMacroList* result);
void Native_DDV_MinDistanceEx(CMacroProgram& program, CMacroList* result);
void Native_DDV_MaxDistanceEx(CMacroProgram& program, CMacroList* result);
void Native_DDV_MinMaxDistance(CMacroProgram& program, CMacroList* result);
void Native_DDV_ToolHolderDefinition(CMacroProgram& program, CMacroList* result);
void Native_DDV_XYThickness(CMacroProgram& program, CMacroList* result);
void Native_CreatePlan(CMacroProgram& program, CMacroList* result);
void Native_CreateCollection(CMacroProgram& program, CMacroList* result);
void Native_CreateCollectionEx(CMacroProgram& program, CMacroList* result);
void Native_Create2DBoundaryCollection(CMacroProgram& program, CMacroList* result);
void Native_Create2DBoundaryCollectionEx(CMacroProgram& program, CMacroList* result);
void Native_Create2DBoundary(CMacroProgram& program, CMacroList* result);
void Native_CreateFrameWindow(CMacroProgram& program, CMacroList* result);
void Native_AddDrillingDataToPlan(CMacroProgram& program, CMacroList* result);
void Native_AddNewFormatDrillingDataToPlan(CMacroProgram& program, CMacroList* result);
void Native_AddInspectionVectorsToPlan(CMacroProgram& program, CMacroList* result);
void Native_GetExtents(CMacroProgram& program, CMacroList* result);
void Native_GetBoundingBox(CMacroProgram& program, CMacroList* result);
void Native_TrimToSurfOverThickness(CMacroProgram& program, CMacroList* result);
void Native_GetCuttingMetrics(CMacroProgram& program, CMacroList* result);
void Native_GetCuttingParameterRealList(CMacroProgram& program, CMacroList* result);
void Native_GetCuttingParameterReal(CMacroProgram& program, CMacroList* result);
void Native_GetCuttingParameterInt(CMacroProgram& program, CMacroList* result);
void Native_GetInspectionProbeHolderDefinition(CMacroProgram& program, CMacroList* result);
void Native_IsFromLoadToolpathsPlan(CMacroProgram& program, CMacroList* result);
