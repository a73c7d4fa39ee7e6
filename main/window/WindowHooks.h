#pragma once
// What the main window asks and tells the user, the dialogs it shows modally, and the two steps that reach
// outside the window (the command-line file, the temporary model): each replaceable, so that tests answer them
// themselves. An empty dialog hook shows the dialog.

#include <QString>
#include <QtContainerFwd>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;
class TArchivePropertiesDialog;
class TImageResizer;
class TMachParamEdit;
class TMainPicker;
class TPlanChooser;
class TToolEditor;
enum class TMachiningType : std::uint8_t;

// How a file named on the command line is opened.
enum class TOpenKind { Model, Project, Picture };

// The answers to "save the changed job first?".
enum class TSaveChangesAnswer { Save, Discard, Cancel };

struct TWindowHooks {
  std::function<void(const QString&)> MessageBox;
  std::function<bool(const QString&)> AskYesNo;
  std::function<TSaveChangesAnswer(const QString&)> AskSaveChanges;
  std::function<std::optional<TMachiningType>()> ChoosePlanHook;
  // Which control a program is for, asked the first time a program is written through a post the user never
  // chose, with `shown` preselected (-1: none): the index of the answer in `posts`, or -1 when the user cancels.
  std::function<int(const QStringList& posts, int shown)> AskPost;
  std::function<int(TMachParamEdit&)> ParamDialogHook;
  std::function<int(TToolEditor&)> ToolEditorHook;
  std::function<int(TImageResizer&)> ImageDialogHook;
  std::function<int(TMainPicker&)> ViewerColoursHook;
  std::function<int(TPlanChooser&)> ChooserDialogHook;
  std::function<int(TArchivePropertiesDialog&)> ArchiveDialogHook;
  // Opens a tutorial file.
  std::function<void(const QString&)> OpenTutorialHook;
  // The file dialogs of the load and save buttons. Arguments: caption, folder, filter.
  std::function<QString(const QString&, const QString&, const QString&)> OpenFileDialog;
  std::function<QString(const QString&, const QString&, const QString&)> SaveFileDialog;
  // Opens a file named on the command line with the loader of its kind.
  std::function<void(TOpenKind, const QString&)> OpenCommandLineFile;
  // Writes the cut model as binary STL in the billet frame; false (after telling the user) when there is none.
  // Empty: the window writes it.
  std::function<bool(const QString&)> WriteCutModel;
};

// The message boxes (information, Yes/No, save changes) and the list dialog of the posts, parented to `parent`.
void SetStandardQuestions(TWindowHooks& hooks, QWidget* parent);
// The list dialog of AskPost: nothing is chosen (OK is disabled) until the user picks a post, unless `shown`
// names one; the index of the post chosen in `posts`, or -1 when cancelled.
int AskPostDialog(QWidget* parent, const QStringList& posts, int shown);
