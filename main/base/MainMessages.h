#pragma once
// Every text the program shows or reports, in one table: the kernel's failure messages, file and settings
// errors, the simulator hand-over, projects and the batch run. Texts with %1, %2 take QString::arg.

#include <QString>

enum class TMainMessage : int {
  KernelNotLoaded,          // %1 the loader's error
  KernelWithoutEntry,       // %1 the library's path
  PlanCancelled,
  ToolpathFailedParameters,
  ToolpathFailedFileAccess,
  ToolpathFailedBadData,
  ToolpathFailedInternal,
  KernelStatusCode,         // appended to a kernel failure message; %1 the plan type or value
  TempFileNotWritable,      // %1 the temp.stl path
  FileNotWritten,           // %1 the path, %2 what failed
  SettingsWithoutFileName,
  SettingsNotWritable,      // %1 the main INI's path
  PlanListNotWritable,      // %1 the plan-list file
  ToolsToMainIni,           // %1 the main INI's path
  ToolsWhileSimulatorRuns,  // %1 the tool file
  ToolsNotWritable,         // %1 the tool file
  SimulatorNotFound,
  SimulatorNotStarted,      // %1 the executable
  SimulatorFileMissing,     // %1 the program file
  NativeToolLengths,
  NoModelToMachine,
  GoBackQuestion,
  ToolingNotWritable,       // %1 the tool file
  CarPlanListMissing,       // %1 the car plan list
  CarAboveBlock,            // %1 how far the car's top stands above the block, in mm
  CarPostMissing,           // %1 the program folder
  WhichControlQuestion,
  NoPlanToRecalculate,
  ExportNameInvalid,        // %1 the chosen file name
  PlanName,                 // %1 the plan's number, %2 its description
  ToolChangeQuestion,       // %1 the plans, one a line
  DeleteToolOfPlans,        // %1 the plans that cut with the tool, one a line
  CarToolQuestion,
  PictureInBatch,           // %1 the picture file
  ProjectModelOutsideBillet,  // %1 the model file
  ProjectNotFound,          // %1 the project file
  ProjectNotRead,           // %1 the project file
  ProjectNotWritten,        // %1 the project file, %2 what failed
  ProjectModelMissing,      // %1 the model file
  ProjectNamesNoModel,
  ProjectHasNoPlans,        // %1 the project file
  BatchPlanFailed,          // %1 the plan's number, %2 its description
  BatchKernelPlanFailed,    // %1 the kernel plan's type number, %2 its name
  BatchProgramNotWritten,   // %1 the program file, %2 what failed
  BatchProgramWritten,      // %1 the program file
  BatchPlanComputing,       // %1 the plan's number, %2 the count, %3 its description
  BatchStopped,             // %1 the signal's name, %2 the plan's number
  PlanToolMissing,          // %1 the plan's number, %2 its description, %3 the tool, %4 the tool file, %5 its count
  ProjectValueOutOfRange,   // %1 the project file, %2 the value's name, %3 its value, %4 .. %5 the range
  ProjectValueNotAllowed,   // %1 the project file, %2 the value's name, %3 its value, %4 the values allowed
  ProjectPlanCountMismatch, // %1 the project file, %2 the count it holds, %3 the count as a number
  PlanValueOutOfRange,      // %1 the field's label, %2 the value typed, %3 .. %4 the range
  PlanWithoutFeed,          // %1 the plan's number, %2 its description
  PlanWithoutSpeed,         // %1 the plan's number, %2 its description
  ModelWithoutExtent,       // %1 the model file
  ModelBeyondPrecision,     // %1 the model file, %2 its largest extent, %3 the largest a model may be
  TooManyRoughingLevels,    // %1 the levels, %2 the step-down, %3 the most levels
  RoughingWillTakeLong,     // %1 the levels, %2 the seconds of the first, %3 the minutes of all
  PlanBelowBillet,          // %1 the plan's number, %2 its description, %3 its box's floor, %4 the billet's bottom
  PlanBeyondBillet,         // %1, %2 the plan; %3 .. %6 its box in X and Y, %7, %8 the billet's, %9 the tool's diameter
  PlanStepDownPastFlutes,   // %1, %2 the plan; %3 its step-down, %4 its tool, %5 the tool's flute length
  PlanDeeperThanTool,       // %1, %2 the plan; %3 its deepest cut below the billet's top, %4 its tool, %5 the tool's length
  PlanToolCutAsFlat,        // %1, %2 the plan; %3 its tool, %4 the tool's type, %5 the diameter it is cut as
  // Loading a model and simulating its plans.
  ModelFileMissing,         // %1 the file
  ModelNotRead,             // %1 the model file
  ModelFaceIndexOutOfRange, // %1 the 3DS object, %2 the face's number, %3 the index, %4 the object's vertex count
  ModelInInches,
  ModelTooLarge,
  MeshNotUnderstood,
  NothingToSimulate,
  NoModelToSave,
  SaveChangesQuestion,  // Exit, Restart and Clear with a job changed since it was saved
  ProjectPostMissing,   // %1 the post's name or number, %2 and %3 the folders looked in
  BatchProjectNamesNoPost,  // %1 the project file
  // The properties of an entity archive file.
  ArchiveNotOpened,          // %1 the file, %2 why
  ArchiveNotRecognised,      // %1 the file
  ArchiveOlderOtherProduct,  // %1 the file
  ArchiveTooShort,           // %1 the file
  ArchiveCorrupt,            // %1 the file
  ArchiveModified,           // %1 the file
  ArchiveNewerOrCorrupt,     // %1 the file
  // What the 3D Model dialog reads, after a file it could not read.
  ModelFormatsRead,
  IgesModelNotRead,          // %1 the file
  // A plan whose program would be far larger than any machine needs.
  LargeProgramQuestion,      // %1 the expected megabytes, %2 the plan, %3 the step-over
  HelpGuideMissing,          // %1 the user guide's file
  // A model or picture path that names no regular file.
  ModelIsFolder,             // %1 the path
  ModelIsPipe,               // %1 the path
  ModelIsDevice,             // %1 the path
  ProjectModelNotBeside,     // %1 the model file as stored, %2 the same name beside the project
  ProjectToolTypeUnknown,    // %1 the project file, %2 the value's name, %3 its value, %4 .. %5 the types
  ProjectLineNotRead,        // %1 the project file, %2 the section, %3 the line
  // Started where there is no display for the window.
  NoDisplay,
  NoDisplayForFile,          // %1 the file named on the command line
  RunFolderNotMade,          // %1 the temporary folder, %2 the system's reason
  // Post-processor definitions. The refusals of a key take %1 the file, %2 the key's name, %3 its value as read,
  // %4 and %5 the least and most its check allows, %6 what the check found.
  PostFileNotReadable,       // %1 the file
  PostFileNotADefinition,    // %1 the file
  PostDefinitionTooLarge,    // %1 the file, %2 its size in bytes, %3 the largest a definition may be
  PostKeyOutsideRange,
  PostKeyBelowLeast,
  PostLineNumbersRefused,
  PostScaleOutsideRange,
  PostScaleNotPositive,
  PostFormatNotWhole,
  PostFormatNotDecimal,
  PostFormatTooWide,
  PostExtensionReadKind,     // %6 the kinds of file the program or its kernel reads or keeps
  PostExtensionNotAName,     // %3 with control characters shown as \xNN
  PostScaleNotANumber,
  PostSeparatorNotWritten,   // %6 the formatting error
  PostMoveNotWritten,        // %3 the template, %6 what of the move it does not write
  PostMoveModeNotWritten,    // %3 the template, %6 the motion word or the feed it does not write
  PostSpindleNotStarted,     // %2 the section of the tool change lines
  PostKeyWritesControl,      // %3 with control characters shown as \xNN, %6 the first one it writes
  PostFormatCannotWrite,     // %1 the format: a value it cannot write, while the program is written
  PostArcStartUnknown,
  PostFilesMissing,          // %1 the common posts folder
  Count
};

// The text of one message; the table holds one for every id.
const QString& MainMessage(TMainMessage id);

// The window's captions and labels: menus, buttons, page texts, file dialog filters and the status labels.
enum class TMainCaption : int {
  ProgramTitle,
  PleaseWait,
  CalculatingWait,
  PrevButton,
  NextButton,
  FileLabel,
  FilePrefix,
  PlanListLabel,
  PlanListPrefix,
  FileMenu,
  RestartItem,
  OpenProjectItem,
  SaveProjectItem,
  SaveStlItem,
  AutoRunItem,
  ExitItem,
  ToolingMenu,
  EditItem,
  ViewMenu,
  ResetItem,
  OptionsMenu,
  ViewerColoursItem,
  SimulationColoursItem,
  UnitsMenu,
  MetricItem,
  ImperialItem,
  LoadBoundaryItem,
  DirectToDoxiItem,
  QuarrowDirectivesItem,
  RapidOverItem,
  DefaultImageBilletItem,
  HelpMenu,
  ContentsItem,
  AboutItem,
  LoadExplanation,
  Open3DButton,
  OpenBMPButton,
  ReOpenButton,
  LoadProjectButton,
  InvertModelButton,
  OpenTorvexButton,
  MachiningCaption,
  AddButton,
  EditButton,
  DeleteButton,
  UpButton,
  DownButton,
  CalculateButton,
  ClearButton,
  LoadButton,
  SaveButton,
  ViewDetailsItem,
  SetBoundaryItem,
  BilletItem,
  ModelItem,
  CustomItem,
  ReCalculateItem,
  ToolingCaption,
  EditToolingButton,
  PlungeRateLabel,
  CncCaption,
  SaveCncButton,
  SaveNativeButton,
  QuitButton,
  AboutCaption,
  VersionUnknown,
  OKButton,
  HelpButton,
  PlanFilter,
  ProjectOpenFilter,
  ProjectFilter,
  NativeFilter,
  ModelFilter,
  StlExportFilter,
  StlExportTitle,
  PictureFilter,
  PictureTitle,
  ResetButton,
  CentreButton,
  BottomButton,
  AutoSizeBilletButton,
  ScaleLabel,
  RotateLabel,
  FitToBilletButton,
  ModelOutsideBillet,
  BilletBoundsButton,
  ModelBoundsButton,
  DepthLabel,
  CarCentreExplanation,
  CarCentreNote,
  CarLength,
  CarHeight,
  CarWidth,
  CarLengthWarning,
  CarHeightWarning,
  CarWidthWarning,
  CarLengthLimit,
  CarHeightLimit,
  CarWidthLimit,
  OffsetFromLeft,
  OffsetFromBottom,
  OffsetFromTop,
  InchUnit,
  MetricUnit,
  ModelX,
  ModelY,
  ModelZ,
  BilletX,
  BilletY,
  BilletZ,
  CarOrientText,
  NormalOrientText,
  CarCutPlaneText,
  NormalCutPlaneText,
  CarBilletText,
  NormalBilletText,
  CarBoundaryText,
  NormalBoundaryText,
  CarToolingText,
  CarMachiningText,
  NormalMachiningText,
  CarSimulationText,
  NormalSimulationText,
  CarPostText,
  NormalPostText,
  ArchivePropertiesItem,
  ArchiveFilter,
  ArchivePropertiesTitle,
  ArchiveHeaderTab,
  ArchiveDirectoryTab,
  ArchiveCreated,
  ArchiveComputerName,
  ArchiveWriterVersion,
  ArchiveWideStrings,
  ArchiveTypeColumn,
  ArchiveCountColumn,
  ArchiveUnknownType,  // %1 the type number
  CancelButton,
  HelpTitle,
  PositionXYLabel,
  PositionZLabel,
  OffsetLeftTip,
  OffsetRightTip,
  OffsetFrontTip,
  OffsetBackTip,
  OffsetTopTip,
  OffsetBottomTip,
  PadTopLeftTip,
  PadTopMiddleTip,
  PadTopRightTip,
  PadMiddleLeftTip,
  PadCentreTip,
  PadMiddleRightTip,
  PadBottomLeftTip,
  PadBottomMiddleTip,
  PadBottomRightTip,
  Count
};

const QString& MainCaption(TMainCaption id);
