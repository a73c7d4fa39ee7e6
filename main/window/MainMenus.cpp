/*
 * Builds the menu bar and links its items to the commands given by the window or straight to
 * switches in the options. The switches work both ways: a click writes the option at once, and
 * ShowOptions brings the ticks back in line after the options have changed elsewhere. Tutorials
 * are added later, by BuildTutorials.
 */
#include "window/MainMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>

#include "base/GeneralUtils.h"
#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "controls/TutorialMenu.h"

TMainMenus::TMainMenus(QMainWindow& window, TOptions& options, bool simulatorFound, TMenuCommands commands)
    : QObject(&window), commands_(std::move(commands)) {
  using C = TMainCaption;
  QMenuBar& bar = *window.menuBar();
  // The connection keeps a reference to the command, not a copy. Pass a member of commands_, which
  // lives as long as this object; a temporary would be gone by the time of the click.
  const auto item = [this](QMenu* menu, C caption, const std::function<void()>& command) {
    QAction* action = menu->addAction(MainCaption(caption));
    connect(action, &QAction::triggered, this, [&command] { command(); });
    return action;
  };
  QMenu* file = bar.addMenu(MainCaption(C::FileMenu));
  item(file, C::RestartItem, commands_.Restart);
  openProject_ = item(file, C::OpenProjectItem, commands_.OpenProject);
  openProject_->setEnabled(false);
  item(file, C::SaveProjectItem, commands_.SaveProject);
  item(file, C::SaveStlItem, commands_.ExportStl)->setEnabled(false);
  item(file, C::AutoRunItem, commands_.AutoRun);
  archiveProperties_ = item(file, C::ArchivePropertiesItem, commands_.ArchiveProperties);
  // Exit closes the window as its close button does, so the window's close event can still refuse.
  connect(file->addAction(MainCaption(C::ExitItem)), &QAction::triggered, &window, &QWidget::close);

  item(bar.addMenu(MainCaption(C::ToolingMenu)), C::EditItem, commands_.EditTooling);
  item(bar.addMenu(MainCaption(C::ViewMenu)), C::ResetItem, commands_.ResetView);

  QMenu* optionsMenu = bar.addMenu(MainCaption(C::OptionsMenu));
  item(optionsMenu, C::ViewerColoursItem, commands_.ViewerColours);
  item(optionsMenu, C::SimulationColoursItem, commands_.SimulationColours);
  QMenu* units = optionsMenu->addMenu(MainCaption(C::UnitsMenu));
  // An action group is exclusive by default, so ticking one unit clears the other.
  auto* unitGroup = new QActionGroup(this);
  metric_ = units->addAction(MainCaption(C::MetricItem));
  imperial_ = units->addAction(MainCaption(C::ImperialItem));
  for (QAction* a : {metric_, imperial_}) {
    a->setCheckable(true);
    unitGroup->addAction(a);
  }
  // setChecked does not emit triggered, so the starting tick does not run the Units command.
  UnitsItem(options.LastUnits)->setChecked(true);
  connect(metric_, &QAction::triggered, this, [this] { commands_.Units(TUnits::Metric); });
  connect(imperial_, &QAction::triggered, this, [this] { commands_.Units(TUnits::Inch); });
  // The handler and switches_ both point into the options, which must outlive the menus. The tick
  // is set before connecting, so building the menu writes nothing back.
  const auto toggle = [&](C caption, bool& option) {
    QAction* action = optionsMenu->addAction(MainCaption(caption));
    action->setCheckable(true);
    action->setChecked(option);
    connect(action, &QAction::toggled, this, [&option](bool on) { option = on; });
    switches_.emplace_back(action, &option);
    return action;
  };
  toggle(C::LoadBoundaryItem, options.LoadBoundary);
  directToSimulator_ = toggle(C::DirectToDoxiItem, options.DirectToDoxi);
  directToSimulator_->setEnabled(simulatorFound);
  toggle(C::QuarrowDirectivesItem, options.QuarrowDirectives);
  toggle(C::RapidOverItem, options.RapidOver);
  item(optionsMenu, C::DefaultImageBilletItem, commands_.DefaultImageBillet);

  help_ = bar.addMenu(MainCaption(C::HelpMenu));
  contents_ = item(help_, C::ContentsItem, commands_.Contents);
  // F1 opens the guide at the page shown.
  auto* pageHelp = new QShortcut(QKeySequence::HelpContents, &window);
  connect(pageHelp, &QShortcut::activated, this, [this] { commands_.PageHelp(); });
  about_ = item(help_, C::AboutItem, commands_.About);
}

// Units other than Inch give the metric item.
QAction* TMainMenus::UnitsItem(TUnits units) const { return units == TUnits::Inch ? imperial_ : metric_; }

void TMainMenus::ShowOptions(bool simulatorFound) {
  // Each changed tick emits toggled, which writes the same value back to its option. The unit
  // items are not in switches_ and have to be ticked through UnitsItem.
  for (const auto& [action, option] : switches_) action->setChecked(*option);
  directToSimulator_->setEnabled(simulatorFound);
}

void TMainMenus::BuildTutorials(const QString& programFolder) {
  // A second call would add the tutorials to the Help menu again. The flag is set whatever the
  // folder holds, so a later call with another folder does nothing.
  if (tutorialsBuilt_) return;
  tutorialsBuilt_ = true;
  ::BuildTutorialMenu(*help_, about_, TutorialFiles(TutorialFolder(programFolder)), commands_.OpenTutorial);
}
