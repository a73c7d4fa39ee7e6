/*
 * Builds the text character by character: a tab becomes \x09, while letters stay as they are.
 */
#include "base/ControlsShown.h"

QString ControlsShown(const QString& text) {
  QString shown;
  for (const QChar c : text)
    shown += c.category() == QChar::Other_Control ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'))
                                                  : QString(c);
  return shown;
}
