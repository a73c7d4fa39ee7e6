#pragma once
// Project files (".MKJ" as saved, ".MK3" for the batch run, one format): the program's options and the plan
// list in one INI file, so that a job opens again, or runs in batch, as it was saved. The options lie in the
// sections and keys of the main INI, the plans as in a plan-list file. The model and picture files may be
// named relative to the project's folder, so that a project travels with its files.

#include <QString>
#include <QStringList>

#include "base/MillrookOptions.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"

struct TProjectResult {
  bool ok = true;
  QString error;  // for the user, when not ok
  explicit operator bool() const { return ok; }
};

// Writes every saved option, the plan list and the tool table (when given) into `path` in one step; a failed
// write leaves the old file.
TProjectResult WriteProjectFile(const QString& path, const TOptions& options, TMachiningList& plans,
                                TToolOffsets* tools = nullptr);
// The same contents as text, to tell whether a job has changed since it was saved.
QByteArray ProjectFileBytes(const TOptions& options, TMachiningList& plans, TToolOffsets* tools);

// Reads the options (the machining border too) and the plans (each marked for recalculation) back. Afterwards
// LastProjectFile names `path`. A missing file, or one without a plan list, changes nothing. `warnings` gets the
// user's warnings of what the file holds but was not read.
TProjectResult ReadProjectFile(const QString& path, TOptions& options, TMachiningList& plans,
                               QStringList* warnings = nullptr);

// Only the plan list of a project (each plan marked for recalculation), for a window that has opened the
// project's model after reading its options; false when the file holds no plan list.
bool ReadProjectPlans(const QString& path, TMachiningList& plans);
// The project's tool table into `tools`; false (and `tools` as it was) when the project holds none.
bool ReadProjectTools(const QString& path, TToolOffsets& tools);

// The project was written before posts were kept by name: it holds a post's number and no name.
bool ProjectKeepsPostByNumber(const QString& path);

// The file names a project (".MKJ" or ".MK3", in any case).
bool IsProjectFile(const QString& path);
// A chosen save name without an extension gets ".MKJ".
QString ProjectFileWithExtension(const QString& path);

// The save dialog's proposal: the job's own project, or else its model's (or picture's) name with the
// extension ".MKJ"; a new job never proposes the project of the job before it.
QString ProposedProjectFileName(const QString& jobProject, const TOptions& options);
// Where the project dialogs start: the last project's folder, or else the last model's when none is stored.
QString ProjectDialogFolder(const TOptions& options);
