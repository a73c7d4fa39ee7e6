#pragma once
// The main window's menus: File, Tooling, View, Options (the units and the switches a project brings its own
// of) and Help, whose "Tutorials" submenu is built from the tutorial files once the window first shows. Each
// command is the window's; the menus keep only their items.

#include <QObject>
#include <QString>

#include <cstdint>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class TOptions;
enum class TUnits : std::uint8_t;

// What each menu item does.
struct TMenuCommands {
  std::function<void()> Restart, OpenProject, SaveProject, ExportStl, AutoRun, ArchiveProperties, EditTooling,
      ResetView, ViewerColours, SimulationColours, DefaultImageBillet, Contents, PageHelp, About;
  std::function<void(TUnits)> Units;
  std::function<void(const QString&)> OpenTutorial;
};

class TMainMenus : public QObject {
public:
  // `simulatorFound`: "&Direct output to Cuttora" is offered.
  TMainMenus(QMainWindow& window, TOptions& options, bool simulatorFound, TMenuCommands commands);

  QAction* OpenProjectItem() const { return openProject_; }
  QAction* DirectToSimulatorItem() const { return directToSimulator_; }
  QAction* UnitsItem(TUnits units) const;
  QMenu* HelpMenu() const { return help_; }
  QAction* ContentsItem() const { return contents_; }
  QAction* ArchivePropertiesItem() const { return archiveProperties_; }
  // The switches show the options again (a project brings its own).
  void ShowOptions(bool simulatorFound);
  // The tutorials found below the program's folder, before "About"; once.
  void BuildTutorials(const QString& programFolder);

private:
  TMenuCommands commands_;
  QAction* openProject_ = nullptr;
  QAction* directToSimulator_ = nullptr;
  QAction* metric_ = nullptr;
  QAction* imperial_ = nullptr;
  QMenu* help_ = nullptr;
  QAction* contents_ = nullptr;
  QAction* about_ = nullptr;
  QAction* archiveProperties_ = nullptr;
  // The Options menu's switches and the options they set.
  std::vector<std::pair<QAction*, bool*>> switches_;
  bool tutorialsBuilt_ = false;
};
