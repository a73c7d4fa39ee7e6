#pragma once
// The project of the job shown: its file (none for a job not yet saved), the job as it was last saved or opened,
// and the status bar's "Plan List:" that names it. Saving asks for the file through the window's hooks.

#include <QByteArray>
#include <QString>

class QLabel;
class QWidget;
class TMachiningList;
class TOptions;
class TToolOffsets;
struct TWindowHooks;

class TJobProject {
public:
  TJobProject(QWidget& parent, TWindowHooks& hooks, TOptions& options, TMachiningList& plans, TToolOffsets& tools);

  QLabel* Label() const { return label_; }
  // The job's project is `project` (empty: none), named in the status bar.
  void Show(const QString& project);
  // The status bar names the plan list file the plans came from (none: the bare label).
  void ShowPlanListFile(const QString& file);
  // The job as it now stands is the one saved.
  void MarkSaved();
  // Before a command discards the job: true to go on (nothing to lose, saved first, or the user lets it go).
  bool ConfirmDiscard();
  // False when the dialog was cancelled or the project could not be written.
  bool SaveClick();
  // Saves the project under `path`; false after telling the user why not.
  bool Save(const QString& path);

private:
  QWidget& parent_;
  TWindowHooks& hooks_;
  TOptions& options_;
  TMachiningList& plans_;
  TToolOffsets& tools_;
  QLabel* label_ = nullptr;
  QString file_;
  QByteArray saved_;
};
