/*
 * Saves and restores a form's bounds and window state through an INI file. Loaded settles the file
 * name and reads the form's section. After that the event filter follows moves and state changes,
 * so that the normal bounds of a maximised form are still known. WritePosition stores them, from
 * the destructor unless it has already run. canWriteToIni_ gates both directions.
 */
#include "controls/WindowPositions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "base/GeneralUtils.h"
#include "base/IniFile.h"
#include "base/SpecialFolders.h"

namespace {

// The numbers are the stored WindowState values. Minimised is tested first, so a form that is both
// minimised and maximised gives 1.
int StateOrdinal(Qt::WindowStates state) {
  if (state & Qt::WindowMinimized) return 1;
  if (state & Qt::WindowMaximized) return 2;
  return 0;
}

bool IsNormal(Qt::WindowStates state) {
  return !(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

}  // namespace

TFormPosSize::TFormPosSize(QWidget* form) : QObject(form), form_(form) { form_->installEventFilter(this); }

TFormPosSize::~TFormPosSize() {
  if (!written_) WritePosition();
}

// The name is returned even when the folder could not be made; `folderReady` alone reports that
// failure, and the caller must pass a valid pointer.
QString TFormPosSize::DefaultFileName(bool* folderReady) {
  const QString executable = QCoreApplication::applicationFilePath();
  const QFileInfo info(executable);
  const QString user = GetSpecialFolderPath(kFolderUserSettings);
  *folderReady = true;
  if (user.isEmpty()) return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".INI");
  const QString folder = user + QStringLiteral("/Quarrow");
  if (!ForceFolder(folder)) *folderReady = false;
  return folder + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".FPS");
}

bool TFormPosSize::CanPlaceWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

QSize TFormPosSize::Screen() const {
  if (ScreenSize.isValid()) return ScreenSize;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(0, 0);
}

// A form whose minimum and maximum sizes are equal is fixed, and its size and state are neither
// read nor stored.
bool TFormPosSize::Resizable() const { return form_->minimumSize() != form_->maximumSize(); }

QString TFormPosSize::GetSectionName() {
  if (ControlName.isEmpty()) {
    ControlName = form_->objectName();
    if (ControlName.isEmpty()) ControlName = form_->windowTitle();
    if (ControlName.isEmpty()) {
      const QString className = QString::fromLatin1(form_->metaObject()->className());
      // Drops everything up to the first "T": "TMainForm" gives "MainForm". Without a "T" indexOf
      // gives -1, so mid(0) keeps the whole name.
      ControlName = className.mid(className.indexOf(QLatin1Char('T')) + 1);
    }
  }
  return ControlName;
}

void TFormPosSize::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

void TFormPosSize::Loaded() {
  canWriteToIni_ = true;
  if (fileName_.isEmpty()) {
    bool folderReady = true;
    fileName_ = DefaultFileName(&folderReady);
    canWriteToIni_ = folderReady;
  }
  if (!CanWriteToFile(fileName_)) canWriteToIni_ = false;
  // Without a writable file nothing is read either, and the form stays as it was built.
  if (!canWriteToIni_) return;
  const IniFile ini(fileName_);
  ReadPosition(ini);
}

void TFormPosSize::ReadPosition(const IniFile& ini) {
  const QSize screen = Screen();
  const int w = screen.width(), h = screen.height();
  // Centres the form with integer halves: on a screen 1920 wide a form 801 wide gets 1920 - 960 -
  // 400 = 560.
  const int defaultLeft = w - w / 2 - form_->width() / 2;
  const int defaultTop = h - h / 2 - form_->height() / 2;
  const QString section = GetSectionName();
  Top = ini.ReadInteger(section, QStringLiteral("Top"), defaultTop);
  Left = ini.ReadInteger(section, QStringLiteral("Left"), defaultLeft);
  // Only places past the bottom or right edge are reset. Negative values pass, as on a screen to
  // the left of the primary one.
  if (Top > h) Top = 0;
  if (Left > w) Left = 0;
  int state = 0;
  if (Resizable()) {
    Width = ini.ReadInteger(section, QStringLiteral("Width"), form_->width());
    Height = ini.ReadInteger(section, QStringLiteral("Height"), form_->height());
    // Centred for the stored size when no place was stored.
    if (Top == defaultTop) Top = h - h / 2 - Height / 2;
    // The default was computed from the form's built width, so it is worked out again for the
    // width just read.
    if (Left == defaultLeft) Left = w - w / 2 - Width / 2;
    state = ini.ReadInteger(section, QStringLiteral("WindowState"), StateOrdinal(form_->windowState()));
    // A form stored as minimised comes back in the normal state, so that it does not open out of
    // sight.
    if (state == 1) state = 0;
  } else {
    Width = form_->width();
    Height = form_->height();
  }
  if (CanPlaceWindows()) form_->move(Left, Top);
  if (Width > 0 && Height > 0) form_->resize(Width, Height);
  // Taken before the state is set, while the form still has its normal bounds.
  NormalBounds = QRect(form_->pos(), form_->size());
  form_->setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
  GotNormPos = false;
}

void TFormPosSize::WritePosition() {
  // Set before the early return, so the destructor does not try a second time after an explicit
  // call.
  written_ = true;
  if (!canWriteToIni_ || fileName_.isEmpty()) return;
  const bool normal = IsNormal(form_->windowState());
  // A maximised or minimised form stores the bounds it had in the normal state, if they were
  // caught; otherwise its present ones.
  const QRect bounds = !normal && GotNormPos ? NormalBounds : QRect(form_->pos(), form_->size());
  IniFile ini(fileName_);  // read again: other forms keep their sections
  const QString section = GetSectionName();
  ini.WriteInteger(section, QStringLiteral("Top"), bounds.top());
  ini.WriteInteger(section, QStringLiteral("Left"), bounds.left());
  if (Resizable()) {
    ini.WriteInteger(section, QStringLiteral("WindowState"), StateOrdinal(form_->windowState()));
    ini.WriteInteger(section, QStringLiteral("Width"), bounds.width());
    ini.WriteInteger(section, QStringLiteral("Height"), bounds.height());
  }
  (void)ini.UpdateFile();  // a position that cannot be stored is not worth a message
}

bool TFormPosSize::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        // Moves and resizes in other states are ignored, since they would replace the normal
        // bounds with those of the maximised window.
        if (IsNormal(form_->windowState())) lastNormal_ = QRect(form_->pos(), form_->size());
        break;
      case QEvent::WindowStateChange:
        if (form_->windowState() & Qt::WindowMaximized) {
          // lastNormal_ is invalid until the first move or resize in the normal state, and the
          // present bounds then stand in.
          NormalBounds = lastNormal_.isValid() ? lastNormal_ : QRect(form_->pos(), form_->size());
          GotNormPos = true;
        }
        break;
      case QEvent::Show:
        // Leaves maximised as the only state flag, so a minimised flag set beside it is dropped on
        // showing.
        if (form_->windowState() & Qt::WindowMaximized) form_->setWindowState(Qt::WindowMaximized);
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}
