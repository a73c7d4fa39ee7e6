#pragma once
// A written program as the window tests compare it: read whole, without the lines that say when it was
// written, and the first line where two programs part, for a failure's message.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <algorithm>

inline QByteArray ReadAll(const QString& file) {
  QFile read(file);
  return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

inline QByteArray Timeless(const QString& file) {
  static const QRegularExpression clock(QStringLiteral("[^\\n]*(Written by|Time:|DATE =)[^\\n]*\\n"));
  return QString::fromUtf8(ReadAll(file)).remove(clock).toUtf8();
}

inline QByteArray FirstDifference(const QByteArray& a, const QByteArray& b) {
  const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
  for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
    const QByteArray l = i < x.size() ? x[i] : "(end)", r = i < y.size() ? y[i] : "(end)";
    if (l != r) return "line " + QByteArray::number(i + 1) + ": " + l.trimmed() + " | " + r.trimmed();
  }
  return {};
}
