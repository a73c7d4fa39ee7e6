#pragma once
// A private temporary folder per test that also stands in for the user's home: the configuration, data and
// documents folders of the program lie inside it while the test runs.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TestHome {
public:
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  QString Path(const QString& name = {}) const;
  QString Write(const QString& name, const QByteArray& bytes) const;
  QString ConfigQuarrow() const { return Path(QStringLiteral("config/Quarrow/")); }
  QString DataQuarrow() const { return Path(QStringLiteral("data/Quarrow/")); }
  QString Documents() const { return Path(QStringLiteral("home/Documents/")); }

private:
  QTemporaryDir folder_;
  QByteArray savedHome_, savedConfig_, savedData_;
};

QByteArray ReadBytes(const QString& path);
// A fixture of tests/data/main.
QString TestData(const QString& name);
// Text with LF line ends turned into CR LF.
QByteArray Crlf(const QByteArray& text);
