#include "support/GoldenPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

#include <cmath>

#include "support/TestFolders.h"

namespace {

// A signed number with a decimal point, or a run of anything else.
const QRegularExpression kToken(QStringLiteral("[-+]?[0-9]*\\.[0-9]+|[^-+.0-9]+|[-+.0-9]"));

bool SameNumber(const QString& expected, const QString& actual) {
  const qsizetype decimals = expected.size() - expected.indexOf(u'.') - 1;
  if (actual.indexOf(u'.') < 0 || actual.size() - actual.indexOf(u'.') - 1 != decimals) return false;
  // One unit of the last digit, and a little for the sum's own rounding.
  return std::fabs(expected.toDouble() - actual.toDouble()) <= std::pow(10.0, -static_cast<double>(decimals)) * 1.001;
}

bool SameLine(const QString& expected, const QString& actual) {
  if (expected == actual) return true;
  QStringList a, b;
  for (const QRegularExpressionMatch& m : kToken.globalMatch(expected)) a << m.captured();
  for (const QRegularExpressionMatch& m : kToken.globalMatch(actual)) b << m.captured();
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    const bool number = a[i].contains(u'.') && a[i].size() > 1;
    if (number ? !SameNumber(a[i], b[i]) : a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

QByteArray ComparableProgram(const QByteArray& program, const QString& folder) {
  QByteArray text = program;
  text.replace("\r\n", "\n");
  text.replace(QFile::encodeName(folder), "<job>");
  static const QRegularExpression dated(QStringLiteral("^.*Written by .* on .* at .*\\n"),
                                        QRegularExpression::MultilineOption);
  return QString::fromLatin1(text).remove(dated).toLatin1();
}

::testing::AssertionResult SameProgram(const QByteArray& expected, const QByteArray& actual) {
  const QStringList a = QString::fromLatin1(expected).split(u'\n');
  const QStringList b = QString::fromLatin1(actual).split(u'\n');
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QString want = i < a.size() ? a[i] : QStringLiteral("(the end)");
    const QString got = i < b.size() ? b[i] : QStringLiteral("(the end)");
    if (i < a.size() && i < b.size() && SameLine(want, got)) continue;
    return ::testing::AssertionFailure() << "line " << i + 1 << ": expected \"" << want.toStdString() << "\", got \""
                                         << got.toStdString() << "\"";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesGoldenProgram(const QByteArray& actual, const QString& golden, bool mayUpdate) {
  const QString path = TestData(golden);
  if (mayUpdate && qEnvironmentVariableIntValue("MILLROOK_UPDATE_GOLDENS") == 1) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(actual) != actual.size())
      return ::testing::AssertionFailure() << path.toStdString() << " was not written";
    return ::testing::AssertionSuccess();
  }
  if (!QFileInfo::exists(path)) return ::testing::AssertionFailure() << path.toStdString() << " is missing";
  ::testing::AssertionResult same = SameProgram(ReadBytes(path), actual);
  if (!same) return ::testing::AssertionFailure() << golden.toStdString() << " differs at " << same.message();
  return same;
}
