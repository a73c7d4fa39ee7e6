#pragma once
// Remembers where the user left a form: a form carries one TFormPosSize, which restores the form's place (and
// for resizable forms its size and maximised state) once the form is built, and stores them when the form is
// destroyed. All forms share one per-user window-position file, one section per form. Where the window system
// does not let a program place its windows (Wayland), only size and state are restored.

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

class IniFile;
class QWidget;

class TFormPosSize : public QObject {
  Q_OBJECT
public:
  // The form owns the component; it is freed with the form and then stores the position.
  explicit TFormPosSize(QWidget* form);
  ~TFormPosSize() override;

  // The section name; when empty the form's object name, caption or class name is found and kept here.
  QString ControlName;
  // The primary screen's size, unless a test gives another.
  QSize ScreenSize;

  // The window-position file: <user>/Quarrow/<executable>.FPS, or the executable's path with ".INI" when the
  // per-user folder is unknown. A test may point it elsewhere before Loaded.
  const QString& FileName() const { return fileName_; }
  void SetFileName(const QString& fileName) { fileName_ = fileName; }
  static QString DefaultFileName(bool* folderReady);

  bool CanWriteToIni() const { return canWriteToIni_; }
  // Restores the form's bounds and state from the file; called once the form has been built.
  void Loaded();
  void ReadPosition(const IniFile& ini);
  void WritePosition();
  QString GetSectionName();
  // Stores the bounds in the component only; the form does not move.
  void SetBounds(int left, int top, int width, int height);
  bool Resizable() const;

  int Top = 0, Left = 0, Height = 0, Width = 0;
  QRect NormalBounds;
  bool GotNormPos = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QSize Screen() const;
  static bool CanPlaceWindows();

  QWidget* form_;
  QString fileName_;
  bool canWriteToIni_ = true;
  bool written_ = false;
  QRect lastNormal_;  // the bounds while the form was last in the normal state
};
