// The main window's menus, each item one of the window's commands.
#include "controls/TutorialMenu.h"
#include "forms/SimulationPage.h"
#include "nc/Simulator.h"
#include "window/MainWindow.h"
#include "window/ToolPage.h"

// Gathers the window's commands as closures in one TMenuCommands and moves it into the TMainMenus
// it creates. Each closure captures this and looks up the wizard, the scene or the simulation page
// when it runs, so it acts on whatever the window holds at that moment. The window must therefore
// outlive the closures.
void TMLRK3DProForm::BuildMenus() {
  TMenuCommands commands;
  commands.Restart = [this] { RestartClick(); };
  commands.OpenProject = [this] { OpenProjectClick(); };
  commands.SaveProject = [this] { SaveProjectClick(); };
  commands.ExportStl = [this] { ExportStlClick(); };
  commands.AutoRun = [this] { AutoRunClick(); };
  commands.ArchiveProperties = [this] { ArchivePropertiesClick(); };
  commands.EditTooling = [this] { wizard_->Page<TToolPageController>().EditToolingClick(); };
  commands.ResetView = [this] { scene_->ResetView(); };
  commands.ViewerColours = [this] { ViewcolorsettingsClick(); };
  commands.SimulationColours = [this] { SimulationPage()->SelectMaterialClick(options_); };
  commands.Units = [this](TUnits units) { InchRadioClick(units); };
  commands.DefaultImageBillet = [this] { DefaultImageBilletClick(); };
  commands.Contents = [this] { ShowHelp(kHelpContents); };
  commands.PageHelp = [this] { ShowHelp(wizard_->HelpContext()); };
  commands.About = [this] { AboutClick(); };
  commands.OpenTutorial = [this](const QString& path) {
    if (hooks_.OpenTutorialHook) hooks_.OpenTutorialHook(path);
    else OpenTutorial(path);
  };
  // Whether a simulator executable exists is asked once, here, so the flag handed over is the
  // answer at build time.
  menus_ = new TMainMenus(*this, options_, !Simulator().ExistingExecutable().isEmpty(), std::move(commands));
}
