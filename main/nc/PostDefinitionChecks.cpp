#include "nc/PostDefinitionChecks.h"

#include <QStringList>

#include "base/MainMessages.h"
#include "base/NumberText.h"

namespace {

// The kinds of file the program and its kernel read or keep: projects, plans, models and the CAD files the
// kernel loads, pictures, archives, macros, tool libraries and catalogues, definitions, settings, window
// positions, crash reports and libraries.
const QStringList& KeptKinds() {
  static const QStringList kinds = {
      QStringLiteral("mkj"), QStringLiteral("mk3"),  QStringLiteral("mrp"),   QStringLiteral("stl"),
      QStringLiteral("3ds"), QStringLiteral("igs"),  QStringLiteral("iges"),  QStringLiteral("vda"),
      QStringLiteral("exp"), QStringLiteral("model"), QStringLiteral("mod"),  QStringLiteral("dlv"),
      QStringLiteral("cat"), QStringLiteral("catpart"), QStringLiteral("x_t"), QStringLiteral("x_b"),
      QStringLiteral("hsf"), QStringLiteral("hmf"),  QStringLiteral("bmp"),   QStringLiteral("png"),
      QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("kra"),   QStringLiteral("pwa"),
      QStringLiteral("mco"), QStringLiteral("mof"),  QStringLiteral("db"),    QStringLiteral("ppl"),
      QStringLiteral("ini"), QStringLiteral("fps"),  QStringLiteral("rpt"),   QStringLiteral("so")};
  return kinds;
}

bool IsControl(QChar c) { return c.category() == QChar::Other_Control; }

// The text as a message may show it: control characters as \xNN.
QString Shown(const QString& text) {
  QString shown;
  for (const QChar c : text)
    shown += IsControl(c) ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')) : QString(c);
  return shown;
}

}  // namespace

QString PostExtensionProblem(const QString& postFile, const QString& extension) {
  for (const QChar c : extension)
    if (IsControl(c) || c == u'/' || c == u'\\')
      return MainMessage(TMainMessage::PostExtensionNotAName).arg(postFile, Shown(extension));
  // The kind a file of this name is taken for: what follows its last dot.
  const QString kind = extension.section(u'.', -1).trimmed();
  if (KeptKinds().contains(kind, Qt::CaseInsensitive))
    return MainMessage(TMainMessage::PostExtensionReadKind).arg(postFile, extension, KeptKinds().join(u", "));
  return {};
}

QString PostScaleTextProblem(const QString& postFile, const QString& key, const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty() || TextToFloat(*text)) return {};
  return MainMessage(TMainMessage::PostScaleNotANumber).arg(postFile, key, Shown(*text));
}
