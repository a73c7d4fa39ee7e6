/*
 * Maps message and caption identifiers to their English texts. Two constexpr tables hold the rows,
 * compile-time checks prove that row i belongs to ordinal i, and because of that a look-up is a
 * plain array index with no search. The first request for a message turns all message texts into
 * QStrings and keeps them; captions do the same on their own first request. MainMessage and
 * MainCaption hand out references to the kept texts. Callers fill the numbered places with
 * QString::arg, which makes a new string and leaves the kept one unchanged.
 */
#include "base/MainMessages.h"

#include <array>

namespace {

// One row of the message table. The id takes no part in the look-up at run time; InOrder compares
// it with the row's position. Entry and Caption have the same shape but must stay separate types,
// because TextOf keeps one cache for each combination of row type and table length.
struct Entry {
  // A new message needs its enumerator and its row at the same position; a row put elsewhere stops
  // the build.
  TMainMessage id;
  // A plain C string, since the table has to be readable while compiling; TextOf decodes it as
  // UTF-8. The numbers of the places follow the order of the caller's arguments, not the order of
  // reading: LargeProgramQuestion names the plan with %2 before the size with %1. Line breaks are
  // \r in most of the longer prompts and \n in others, so a new text should match the way it will
  // be shown.
  const char* text;
};

// In the order of the enumeration; the check below keeps the two in step.
constexpr Entry kTable[] = {
    {TMainMessage::KernelNotLoaded, "The kernel library could not be loaded: %1"},
    {TMainMessage::KernelWithoutEntry, "The kernel library %1 has no function \"entry\""},
    {TMainMessage::PlanCancelled, "Machining Plan cancelled"},
    {TMainMessage::ToolpathFailedParameters,
     "Could not create toolpath\rCheck all machining parameters are correct\reg, step-over, step-down, tool size"},
    {TMainMessage::ToolpathFailedFileAccess, "Could not create toolpath\rPossibly a file access problem"},
    {TMainMessage::ToolpathFailedBadData, "Could not create toolpath\rIncorrect data supplied to toolpath generator"},
    {TMainMessage::ToolpathFailedInternal,
     "Could not create toolpath\rAn internal error occured\rCheck all machining parameters are correct\reg, "
     "step-over, step-down, tool size"},
    {TMainMessage::KernelStatusCode, "\r\rCode: %1"},
    {TMainMessage::TempFileNotWritable,
     "Millrook PRO cannot create the temporary file: %1. It needs permission to create this file to perform the "
     "cutting calculations. Please try running this app in administrator mode."},
    {TMainMessage::FileNotWritten, "Could not write %1: %2"},
    {TMainMessage::SettingsWithoutFileName, "Could not write the settings: no file name"},
    {TMainMessage::SettingsNotWritable, "The settings were not saved: %1 may not be written"},
    {TMainMessage::PlanListNotWritable, "The plan list was not saved: %1 may not be written"},
    {TMainMessage::ToolsToMainIni, "WARNING - Cannot save tool data to the Main INI file: %1"},
    {TMainMessage::ToolsWhileSimulatorRuns, "The tool table was not saved to %1 while the simulator is running"},
    {TMainMessage::ToolsNotWritable, "The tool table was not saved: %1 may not be written"},
    {TMainMessage::SimulatorNotFound, "Could not find Cuttora application"},
    {TMainMessage::SimulatorNotStarted, "The simulator %1 could not be started"},
    {TMainMessage::SimulatorFileMissing, "The program %1 does not exist: nothing was handed to the simulator"},
    {TMainMessage::NoModelToMachine, "There is no model to machine: load a model first."},
    {TMainMessage::GoBackQuestion,
     "All plans will have to be recalculated if you go back now.\rDo still you wish to return to the previous "
     "screen?"},
    {TMainMessage::ToolingNotWritable,
     "You do not have permission to edit the tooling file:\r%1\r\rTry running as Administrator."},
    {TMainMessage::CarPlanListMissing,
     "Cannot find Torvex car plan list: \r%1\rMachining plan(s) will need to be entered manually"},
    {TMainMessage::CarPostMissing,
     "The car post processor \"Quarrow (Metric) - Milling\" is not installed in %1\rChoose the post processor "
     "of your control: the left-hand program is mirrored only by a control that mirrors on M71"},
    {TMainMessage::NoPlanToRecalculate, "No plan to re-calculate !"},
    {TMainMessage::ExportNameInvalid, "Filename \"%1\" Invalid.\nMust be ?????????.STL"},
    {TMainMessage::CarToolQuestion, "Tool 1 must be defined as a 1/4\" Ball Nosed Cutter\rEdit tooling now ?"},
    {TMainMessage::PictureInBatch, "A batch run cannot make a picture into a relief yet: %1"},
    {TMainMessage::ProjectModelOutsideBillet, "The project's model %1 does not fit its billet"},
    {TMainMessage::ProjectNotFound, "The project %1 does not exist"},
    {TMainMessage::ProjectNotRead, "The project %1 could not be read: it holds no plan list"},
    {TMainMessage::ProjectNotWritten, "The project was not saved: %1: %2"},
    {TMainMessage::ProjectModelMissing, "The project's model %1 does not exist"},
    {TMainMessage::ProjectHasNoPlans, "The project %1 holds no machining plans"},
    {TMainMessage::BatchPlanFailed, "Machining plan %1 (%2) could not be computed"},
    {TMainMessage::BatchKernelPlanFailed, "The kernel's plan %1 %2 failed"},
    {TMainMessage::BatchProgramNotWritten, "The program %1 was not written: %2"},
    {TMainMessage::BatchProgramWritten, "Written %1"},
    {TMainMessage::BatchPlanComputing, "Computing machining plan %1 of %2: %3"},
    {TMainMessage::BatchPlanWithoutFeed, "Machining plan %1 (%2) has no feed rate: it needs a feed above 0"},
    {TMainMessage::ProjectValueOutOfRange, "The project %1 holds %2 = %3, outside %4 .. %5"},
    {TMainMessage::ModelWithoutExtent, "The model %1 has nothing to machine above its cut plane: it is too thin"},
    {TMainMessage::TooManyRoughingLevels,
     "Raster Roughing would need %1 levels at a step-down of %2 mm; at most %3 are allowed: make the step-down "
     "larger"},
    {TMainMessage::ModelFileMissing, "File does not exist !"},
    {TMainMessage::ModelNotRead, "Could not read from file:\r%1"},
    {TMainMessage::ModelInInches, "Model appears to be saved in Imperial units (Inches)\n\rIs this correct ?"},
    {TMainMessage::ModelTooLarge, "Model is too large to machine\n\rDo you wish to scale down ?"},
    {TMainMessage::MeshNotUnderstood,
     "Cannot understand this type of 3D mesh\nResave 3DS or STL file with Triangle Mesh structure"},
    {TMainMessage::NothingToSimulate,
     "No machining plans to simulate.\rGo to previous screen to re-calculate or enable your plans."},
    {TMainMessage::NoModelToSave, "No 3D model to save !"},
    {TMainMessage::ArchiveNotOpened, "The archive file %1 could not be opened: %2"},
    {TMainMessage::ArchiveNotRecognised, "%1 is not an entity archive file."},
    {TMainMessage::ArchiveOlderOtherProduct,
     "%1 is an archive of an early version of Pathwright Routewise, which cannot be read."},
    // The kernel's own texts for these faults of an archive, after the file's name.
    {TMainMessage::ArchiveTooShort,
     "%1\nThe archive file is too short. Some or all of the entities have not been read."},
    {TMainMessage::ArchiveCorrupt, "%1\nThe archive file is corrupt. Some or all of the archive has not been read."},
    {TMainMessage::ArchiveModified,
     "%1\nThe archive file has been modified since it was created. Some or all of the archive has not been read."},
    {TMainMessage::ArchiveNewerOrCorrupt,
     "%1\nThis archive was created with a newer version of the software or is corrupt. Some or all of the archive "
     "has not been read."},
    {TMainMessage::ModelFormatsRead,
     "The 3D Model dialog reads STL (binary or text) and 3DS models. IGES parts are read by the kernel's macros: "
     "see docs/macros.md"},
    {TMainMessage::IgesModelNotRead, "%1 is an IGES file."},
    {TMainMessage::LargeProgramQuestion,
     "The plan \"%2\" would make an NC program of about %1 MB (step-over %3 mm).\rDo you still wish to compute it?"},
    {TMainMessage::HelpGuideMissing, "The user guide %1 could not be found."},
};

// One row of the caption table, checked in the same way. Its id has a type of its own, so a
// caption put among the messages does not compile.
struct Caption {
  // Captions with equal words still have separate ids: EditItem and EditButton both read "Edit",
  // so one can change while the other stays.
  TMainCaption id;
  // Blanks at the end count. FileLabel is "File:" while FilePrefix is "File: ", and CarLengthLimit
  // ends in a blank, ready for a value. Trimming such a text would join it to whatever is
  // appended.
  const char* text;
};

// An & marks the access key of a menu entry in Qt, so "S&TL" reads STL with T as its key, and a
// real ampersand would have to be doubled. In the file filters ;; separates the choices and the
// brackets hold the patterns: ModelFilter offers three, for STL, 3DS and all files. Rewording a
// caption must leave these marks in place.
constexpr Caption kCaptions[] = {
    {TMainCaption::ProgramTitle, "Millrook PRO"},
    {TMainCaption::PleaseWait, "Please Wait . . ."},
    {TMainCaption::CalculatingWait, "Calculating . . .Please Wait"},
    {TMainCaption::PrevButton, "< Prev"},
    {TMainCaption::NextButton, "Next >"},
    {TMainCaption::FileLabel, "File:"},
    {TMainCaption::FilePrefix, "File: "},
    {TMainCaption::PlanListLabel, "Plan List:"},
    {TMainCaption::PlanListPrefix, "Plan List: "},
    {TMainCaption::FileMenu, "&File"},
    {TMainCaption::RestartItem, "Restart"},
    {TMainCaption::OpenProjectItem, "&Open Project"},
    {TMainCaption::SaveProjectItem, "&Save Project"},
    {TMainCaption::SaveStlItem, "Save S&TL"},
    {TMainCaption::AutoRunItem, "&Auto Run"},
    {TMainCaption::ExitItem, "E&xit"},
    {TMainCaption::ToolingMenu, "Tooling"},
    {TMainCaption::EditItem, "Edit"},
    {TMainCaption::ViewMenu, "View"},
    {TMainCaption::ResetItem, "Reset"},
    {TMainCaption::OptionsMenu, "&Options"},
    {TMainCaption::ViewerColoursItem, "&Viewer Colours"},
    {TMainCaption::SimulationColoursItem, "&Simulation Colours"},
    {TMainCaption::UnitsMenu, "&Units"},
    {TMainCaption::MetricItem, "&Metric"},
    {TMainCaption::ImperialItem, "&Imperial"},
    {TMainCaption::LoadBoundaryItem, "Load &boundary stored in plans"},
    {TMainCaption::DirectToDoxiItem, "&Direct output to Cuttora"},
    {TMainCaption::QuarrowDirectivesItem, "Output Quarrow Directives"},
    {TMainCaption::RapidOverItem, "Rapid Over Previous Cuts"},
    {TMainCaption::DefaultImageBilletItem, "Default Image Billet..."},
    {TMainCaption::HelpMenu, "&Help"},
    {TMainCaption::ContentsItem, "&Contents"},
    {TMainCaption::AboutItem, "&About"},
    {TMainCaption::LoadExplanation,
     "Select which type of file you would like to process - 3D STL or 3DS model, 2D Bitmap image for conversion into "
     "3D or reopen the last file used.  For simple car manufacture select Car Wizard, then pick the car STL model"},
    {TMainCaption::Open3DButton, "3D Model . . ."},
    {TMainCaption::OpenBMPButton, "Image (BMP) . . ."},
    {TMainCaption::ReOpenButton, "Open Last . . ."},
    {TMainCaption::LoadProjectButton, "Open Project . . ."},
    {TMainCaption::InvertModelButton, "Invert Model"},
    {TMainCaption::OpenTorvexButton, "Car Wizard . . ."},
    {TMainCaption::MachiningCaption, "Machining"},
    {TMainCaption::AddButton, "Add"},
    {TMainCaption::EditButton, "Edit"},
    {TMainCaption::DeleteButton, "Delete"},
    {TMainCaption::UpButton, "Up"},
    {TMainCaption::DownButton, "Down"},
    {TMainCaption::CalculateButton, "Calculate"},
    {TMainCaption::ClearButton, "Clear"},
    {TMainCaption::LoadButton, "Load"},
    {TMainCaption::SaveButton, "Save"},
    {TMainCaption::ViewDetailsItem, "View Details"},
    {TMainCaption::SetBoundaryItem, "Set Boundary"},
    {TMainCaption::BilletItem, "Billet"},
    {TMainCaption::ModelItem, "Model"},
    {TMainCaption::CustomItem, "Custom"},
    {TMainCaption::ReCalculateItem, "Re Calculate"},
    {TMainCaption::ToolingCaption, "Tooling"},
    {TMainCaption::EditToolingButton, "Edit ..."},
    {TMainCaption::CncCaption, "CNC Output"},
    {TMainCaption::SaveCncButton, "Save CNC File . . ."},
    {TMainCaption::SaveNativeButton, "Save Native File . . ."},
    {TMainCaption::QuitButton, "Exit"},
    {TMainCaption::AboutCaption, "About Millrook PRO"},
    {TMainCaption::VersionUnknown, "Version_X"},
    {TMainCaption::OKButton, "OK"},
    {TMainCaption::HelpButton, "Help"},
    {TMainCaption::PlanFilter, "Millrook Pro Plans (*.mrp);;All Files (*)"},
    {TMainCaption::ProjectOpenFilter,
     "Millrook Pro Projects (*.mkj *.MKJ *.mk3 *.MK3);;Millrook Pro Plans (*.mrp);;All Files (*)"},
    {TMainCaption::ProjectFilter,
     "Millrook Pro Project (*.mkj *.MKJ);;Millrook Pro Batch Project (*.mk3 *.MK3);;All Files (*)"},
    {TMainCaption::NativeFilter, "Quarrow CNC Files (*.fnc);;All Files (*)"},
    {TMainCaption::ModelFilter, "STL files (*.stl);;3DS files (*.3ds);;All Files (*)"},
    {TMainCaption::StlExportFilter, "STL binary file (*.STL)"},
    {TMainCaption::StlExportTitle, "Export Model as STL"},
    {TMainCaption::PictureFilter, "Pictures (*.bmp *.png *.jpg *.jpeg);;All Files (*)"},
    {TMainCaption::PictureTitle, "Choose a Bitmap . . ."},
    {TMainCaption::ResetButton, "Reset"},
    {TMainCaption::CentreButton, "Centre"},
    {TMainCaption::BottomButton, "Bottom"},
    {TMainCaption::AutoSizeBilletButton, "Autosize Billet"},
    {TMainCaption::ScaleLabel, "Scale %"},
    {TMainCaption::RotateLabel, "Rotate"},
    {TMainCaption::FitToBilletButton, "Fit to Billet"},
    {TMainCaption::ModelOutsideBillet, "Model is outside the Billet"},
    {TMainCaption::BilletBoundsButton, "Billet"},
    {TMainCaption::ModelBoundsButton, "Model"},
    {TMainCaption::DepthLabel, "Depth"},
    {TMainCaption::CarCentreExplanation,
     "Enter the distance from the bottom of the car to the centre of the CO2 chamber"},
    {TMainCaption::CarCentreNote, "Note: Centre height must be between 29 and 21mm"},
    {TMainCaption::CarLength, "Car Length: "},
    {TMainCaption::CarHeight, "Car Height: "},
    {TMainCaption::CarWidth, "Car Width: "},
    {TMainCaption::CarLengthWarning, "Length must be less than 212mm"},
    {TMainCaption::CarHeightWarning, "Height must be less than 50mm"},
    {TMainCaption::CarWidthWarning, "Width must be less than 65mm"},
    {TMainCaption::CarLengthLimit, "Length must be less than "},
    {TMainCaption::CarHeightLimit, "Height must be less than "},
    {TMainCaption::CarWidthLimit, "Width must be less than "},
    {TMainCaption::OffsetFromLeft, "Offset from left: "},
    {TMainCaption::OffsetFromBottom, "Offset from bottom: "},
    {TMainCaption::OffsetFromTop, "Offset from top: "},
    {TMainCaption::InchUnit, "Inch"},
    {TMainCaption::MetricUnit, "mm"},
    {TMainCaption::ModelX, "X:"},
    {TMainCaption::ModelY, "Y:"},
    {TMainCaption::ModelZ, "Z:"},
    {TMainCaption::BilletX, "X: "},
    {TMainCaption::BilletY, "Y: "},
    {TMainCaption::BilletZ, "Z: "},
    {TMainCaption::CarOrientText,
     "Turn the car so that its length runs along X, its height along Y and its width along Z."},
    {TMainCaption::NormalOrientText, "Turn the model so that the side to be machined faces up."},
    {TMainCaption::CarCutPlaneText,
     "Cut depth has been automatically set to allow the cutter to pass 4mm below the centre of the car"},
    {TMainCaption::NormalCutPlaneText, "Set how deep into the model to machine: the part above the cut plane is cut."},
    {TMainCaption::CarBilletText,
     "Billet dimensions have been automatically set to the size of the Torvex Model Block"},
    {TMainCaption::NormalBilletText, "Enter the size of the block of material the part is cut from."},
    {TMainCaption::CarBoundaryText,
     "Boundary has been automatically set to ensure the car is machined correctly and avoids the Torvex fixture"},
    {TMainCaption::NormalBoundaryText, "Choose whether the plans machine the whole billet or the model with a border."},
    {TMainCaption::CarToolingText, "Tool 1 must be defined as a 1/4\" Ball Nosed Cutter"},
    {TMainCaption::CarMachiningText, "The car's machining plans are loaded and computed."},
    {TMainCaption::NormalMachiningText, "Add machining plans and compute them."},
    {TMainCaption::CarSimulationText, "Watch the car being cut from the block."},
    {TMainCaption::NormalSimulationText, "Watch the plans cut the billet."},
    {TMainCaption::CarPostText, "The right-hand and left-hand sides are written as two files."},
    {TMainCaption::NormalPostText, "Choose the machine's post-processor and write the NC program."},
    {TMainCaption::ArchivePropertiesItem, "Archive &Properties..."},
    {TMainCaption::ArchiveFilter, "Entity Archives (*.kra *.KRA *.pwa *.PWA);;All Files (*)"},
    {TMainCaption::ArchivePropertiesTitle, "Entity Archive File Properties"},
    {TMainCaption::ArchiveHeaderTab, "Properties"},
    {TMainCaption::ArchiveDirectoryTab, "Entities"},
    {TMainCaption::ArchiveCreated, "Created:"},
    {TMainCaption::ArchiveComputerName, "Computer name:"},
    {TMainCaption::ArchiveWriterVersion, "Writer version:"},
    {TMainCaption::ArchiveWideStrings, "Unicode strings"},
    {TMainCaption::ArchiveTypeColumn, "Entity Type"},
    {TMainCaption::ArchiveCountColumn, "Count"},
    {TMainCaption::ArchiveUnknownType, "Type %1"},
    {TMainCaption::CancelButton, "Cancel"},
    {TMainCaption::HelpTitle, "Millrook PRO Help"},
    {TMainCaption::PositionXYLabel,
     "Position in X and Y: the four edits are the model's distances from the billet's sides (left, right, front "
     "and back); the nine buttons put the model in a corner, at the middle of a side or in the centre of the "
     "billet; or drag the block."},
    {TMainCaption::PositionZLabel,
     "Depth: the upper edit is the model's distance below the top of the billet, the lower one its distance above "
     "the billet's bottom; or drag the block."},
    {TMainCaption::OffsetLeftTip, "Distance from the billet's left side (X)"},
    {TMainCaption::OffsetRightTip, "Distance from the billet's right side (X)"},
    {TMainCaption::OffsetFrontTip, "Distance from the billet's front side (Y)"},
    {TMainCaption::OffsetBackTip, "Distance from the billet's back side (Y)"},
    {TMainCaption::OffsetTopTip, "Distance below the top of the billet (Z)"},
    {TMainCaption::OffsetBottomTip, "Distance above the bottom of the billet (Z)"},
    {TMainCaption::PadTopLeftTip, "Put the model in the billet's back left corner"},
    {TMainCaption::PadTopMiddleTip, "Put the model at the middle of the billet's back side"},
    {TMainCaption::PadTopRightTip, "Put the model in the billet's back right corner"},
    {TMainCaption::PadMiddleLeftTip, "Put the model at the middle of the billet's left side"},
    {TMainCaption::PadCentreTip, "Put the model in the centre of the billet"},
    {TMainCaption::PadMiddleRightTip, "Put the model at the middle of the billet's right side"},
    {TMainCaption::PadBottomLeftTip, "Put the model in the billet's front left corner"},
    {TMainCaption::PadBottomMiddleTip, "Put the model at the middle of the billet's front side"},
    {TMainCaption::PadBottomRightTip, "Put the model in the billet's front right corner"},
};

// Tells at compile time whether a table and its enumeration agree. Id is named by the caller since
// it cannot be deduced from the table; Row and N are deduced. The table comes as a reference to an
// array, which keeps its length in the type where a pointer would lose it. Passing means one row,
// with a text, for each ordinal from 0 to Count - 1.
template <class Id, class Row, std::size_t N>
constexpr bool InOrder(const Row (&table)[N]) {
  // Count has to come last in the enumeration, so that its value is the number of rows wanted.
  // With 3 ids Count is 3, and a table of 2 rows fails here. This catches an id added at the end
  // without a text, which the row test alone would not see.
  if (N != static_cast<std::size_t>(Id::Count)) return false;
  // Compares position with ordinal: with rows 1 and 2 swapped, row 1 carries ordinal 2 and the
  // result is false. A repeated or skipped id fails the same way. A row written with an id alone
  // has a null text, so null is tested before the first character is read; an empty text is
  // refused too.
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(table[i].id) != i || table[i].text == nullptr || table[i].text[0] == '\0')
      return false;
  return true;
}
// The look-up below depends on this. An enumerator inserted in the middle without its row shifts
// the ordinals after it, and without the check later messages would show a neighbour's text. The
// build stops instead, so the enumeration and the table have to change together.
static_assert(InOrder<TMainMessage>(kTable), "every message id has its text, in the order of the enumeration");
// One check covers one table and one enumeration, so the captions need their own.
static_assert(InOrder<TMainCaption>(kCaptions), "every caption id has its text, in the order of the enumeration");

// Gives the kept text at position i. Each combination of N and Row is a function of its own with
// its own cache; the two tables differ in Row, so they would stay apart even with equal lengths. A
// further table must bring its own row type: with the Row and N of an existing one it would be
// served the texts of whichever table came first.
template <std::size_t N, class Row>
const QString& TextOf(const Row (&table)[N], std::size_t i) {
  // Filled once, on the first call; the language makes threads that arrive meanwhile wait until it
  // is done. A const object must get its whole value at once, so a lambda runs the loop and
  // returns the finished array. It is called on the spot, so the captured reference to table is
  // used only during that call.
  static const auto texts = [&table] {
    std::array<QString, N> all;
    // Each QString holds its own decoded copy, so later look-ups neither decode nor allocate. All
    // N texts are converted even if just one is asked for, which puts the whole cost on the first
    // call.
    for (std::size_t k = 0; k < N; ++k) all[k] = QString::fromUtf8(table[k].text);
    return all;
  }();
  // There is no range check here: i must be below N. The ids listed in the table meet that, as
  // InOrder has shown; Count itself does not.
  return texts[i];
}

}  // namespace

// For PlanCancelled, ordinal 2, this gives the third row's text. The reference stays good until
// static objects are destroyed at exit, so a caller may hold it. Texts with places come back
// unfilled: Failure in AtomicFile.cpp passes the path as %1 and the reason as %2 of
// FileNotWritten. Changing the number or meaning of a row's places therefore means changing its
// callers too.
const QString& MainMessage(TMainMessage id) { return TextOf(kTable, static_cast<std::size_t>(id)); }

// Works like MainMessage on the second table: PrevButton, ordinal 3, gives "< Prev". The text
// comes with its & and ;; marks and its blanks as written. UnitName in GeneralUtils.cpp returns
// such a text by value, so its callers hold their own string.
const QString& MainCaption(TMainCaption id) { return TextOf(kCaptions, static_cast<std::size_t>(id)); }
