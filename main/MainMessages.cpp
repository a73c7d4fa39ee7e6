/*
 * Keeps the program's message texts in one table and hands them out as QStrings by their
 * TMainMessage id. InOrder proves at compile time that entry i belongs to enumerator i, which lets
 * MainMessage use the id as a plain index with no search. The texts are converted together on the
 * first call and kept from then on. Placeholders such as %1 are left in the text, so the caller
 * has to fill them in.
 */
#include "MainMessages.h"

#include <array>

namespace {

// The id is stored only so that InOrder can check the entry's place; lookups go by position and do
// not read it. The text is UTF-8 and must be neither null nor empty.
struct Entry {
  TMainMessage id;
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
    {TMainMessage::BatchProgramNotWritten, "The program %1 was not written: %2"},
    {TMainMessage::BatchProgramWritten, "Written %1"},
    {TMainMessage::ModelFileMissing, "File does not exist !"},
    {TMainMessage::ModelNotRead, "Could not read from file:\r%1"},
    {TMainMessage::ModelInInches, "Model appears to be saved in Imperial units (Inches)\n\rIs this correct ?"},
    {TMainMessage::ModelTooLarge, "Model is too large to machine\n\rDo you wish to scale down ?"},
    {TMainMessage::MeshNotUnderstood,
     "Cannot understand this type of 3D mesh\nResave 3DS or STL file with Triangle Mesh structure"},
    {TMainMessage::NothingToSimulate,
     "No machining plans to simulate.\rGo to previous screen to re-calculate or enable your plans."},
    {TMainMessage::NoModelToSave, "No 3D model to save !"},
};

// To add a message, put its enumerator before Count and its entry at the same position in the
// table. If entries 0 and 1 were swapped, kTable[0].id would be 1 at i = 0 and the build would
// stop.
constexpr bool InOrder() {
  // Catches a message missing from the end of the table, which the loop alone would not notice:
  // with 3 entries and Count at 4, every entry could still match its index.
  if (std::size(kTable) != static_cast<std::size_t>(TMainMessage::Count)) return false;
  // An id that differs from its index means a gap, a duplicate or a wrong order. The null test
  // comes before the first character is read, because a constant expression may not dereference
  // null.
  for (std::size_t i = 0; i < std::size(kTable); ++i)
    if (static_cast<std::size_t>(kTable[i].id) != i || kTable[i].text == nullptr || kTable[i].text[0] == '\0')
      return false;
  return true;
}
static_assert(InOrder(), "every message id has its text, in the order of the enumeration");

}  // namespace

// The reference stays valid until the program's static objects are destroyed. The id must be below
// Count, since Count itself is one past the last index.
const QString& MainMessage(TMainMessage id) {
  // A static local is initialised once, even when several threads make the first call together;
  // later calls convert nothing and return the same strings.
  static const auto texts = [] {
    std::array<QString, std::size(kTable)> all;
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = QString::fromUtf8(kTable[i].text);
    return all;
  }();
  return texts[static_cast<std::size_t>(id)];
}
