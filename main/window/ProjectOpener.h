#pragma once
// Opening a project in the window: its options, its model (or picture) with the project's billet, orientation
// and scale, its tools, its post, its cut plane and its plans, carried into the pages' controls. Opening fails as
// a whole: the job shown keeps its settings when the project or its model cannot be read.

#include <QString>

class TImageBilletForm;
class TJobProject;
class TMachiningList;
class TNetUtil;
class TOptions;
class TPostProc;
class TToolOffsets;
class TWizard;
struct TCarJobState;
struct TModelSetupState;

// The model set-up's verbs the opening takes from the window.
class TProjectOpenerHost {
public:
  virtual void ShowMessage(const QString& text) = 0;
  virtual bool OpenModelFile(const QString& path) = 0;
  virtual bool OpenImageFile(const QString& path) = 0;
  virtual bool ModelLoaded() const = 0;
  virtual void SetBilletSize(double x, double y, double z, bool updateEdits) = 0;
  virtual void ApplyUnits() = 0;
  // The options menu's items as the simulator's executable allows them.
  virtual void ShowMenuOptions() = 0;
  virtual void RefreshPlans() = 0;

protected:
  ~TProjectOpenerHost() = default;
};

struct TProjectOpenerParts {
  TProjectOpenerHost& Host;
  TOptions& Options;
  TModelSetupState& Model;
  TCarJobState& Car;
  TMachiningList& Plans;
  TToolOffsets& Tools;
  TPostProc& Post;
  TNetUtil& NetUtil;
  TJobProject& Project;
  TWizard& Wizard;
  TImageBilletForm& DefaultBillet;
};

class TProjectOpener {
public:
  explicit TProjectOpener(const TProjectOpenerParts& parts) : parts_(parts) {}

  // Reads the project's options and plans, opens its model and carries the options into the controls; false
  // (after telling the user) when the project cannot be read.
  bool Open(const QString& path);
  // True while a project is being opened: the model it opens keeps the project's scale, place, border and
  // inches answer, and its picture skips the image dialog.
  bool Opening() const { return opening_; }

private:
  void ApplyOptionsToControls();

  TProjectOpenerParts parts_;
  bool opening_ = false;
};
