#pragma once
// The parts of the window a wizard page may use, handed to each page's maker: the narrow interfaces the window
// serves, the job's options and model set-up state, and the wizard's own buttons. A page keeps only those it
// uses.

#include <QString>

#include <functional>

class TNetUtil;
class TOptions;
class TPostProc;
class TSceneView;
class TWizardBillet;
class TWizardCutPlane;
class TWizardJob;
class TWizardLoaders;
class TWizardMessages;
class TWizardNcOutput;
class TWizardPlans;
class TWizardScene;
struct TModelSetupState;

struct TWizardParts {
  TWizardJob& Job;
  TWizardMessages& Messages;
  TWizardPlans& Plans;
  TWizardScene& Scene;
  TWizardBillet& Billet;
  TWizardCutPlane& CutPlane;
  TWizardNcOutput& Nc;
  TWizardLoaders& Loaders;
  TOptions& Options;
  TModelSetupState& Model;
  TNetUtil& NetUtil;
  TPostProc& Post;
  // The simulation draws its block in the view itself; the other pages use the scene's verbs.
  TSceneView& View;
  // The wizard's: "Next >" enabled (and focused), both buttons enabled, "Next >" flashed, and the job simulated
  // (or not) since its tools were chosen.
  std::function<void(bool)> EnableNext;
  std::function<void(bool)> EnableWizardButtons;
  std::function<void()> FlashNext;
  std::function<void(bool)> SetSimulated;
  // The window's status bar names the plan list file the job's plans came from.
  std::function<void(const QString&)> ShowPlanListFile;
};
