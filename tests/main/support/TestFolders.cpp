/*
 * Points the home, configuration and data variables into a temporary folder for the lifetime of a
 * TestHome, and reads, writes and converts the files tests use.
 */
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestHome::TestHome()
    : savedHome_(qgetenv("HOME")), savedConfig_(qgetenv("XDG_CONFIG_HOME")), savedData_(qgetenv("XDG_DATA_HOME")) {
  // Home and configuration folders are made here; the data folder is only named, and appears once
  // something creates it.
  QDir().mkpath(Path(QStringLiteral("home")));
  QDir().mkpath(Path(QStringLiteral("config")));
  qputenv("HOME", QFile::encodeName(Path(QStringLiteral("home"))));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Path(QStringLiteral("config"))));
  qputenv("XDG_DATA_HOME", QFile::encodeName(Path(QStringLiteral("data"))));
}

// Runs before folder_ is destroyed, so the variables no longer point into the folder when it is
// removed.
TestHome::~TestHome() {
  qputenv("HOME", savedHome_);
  qputenv("XDG_CONFIG_HOME", savedConfig_);
  qputenv("XDG_DATA_HOME", savedData_);
}

QString TestHome::Path(const QString& name) const { return folder_.path() + u'/' + name; }

QString TestHome::Write(const QString& name, const QByteArray& bytes) const {
  const QString path = Path(name);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(bytes);
  return path;
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString TestData(const QString& name) { return QStringLiteral(MILLROOK_MAIN_TEST_DATA "/") + name; }

QByteArray Crlf(const QByteArray& text) {
  QByteArray out = text;
  // Existing CR LF goes to LF first; otherwise "a\r\n" would become "a\r\r\n".
  out.replace("\r\n", "\n");
  out.replace("\n", "\r\n");
  return out;
}
