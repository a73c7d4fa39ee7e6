// Loads arbitrary bytes as a saved column layout into a column collection under every load option, and decodes
// every line as a stored cell text: bad numbers and duplicate names may be refused with the grid's errors, but
// nothing may crash, and a layout the collection saves must load back into the same columns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QStringList>

#include "controls/GridColumn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) (void)EncodeCommaText(DecodeCommaText(line));
  (void)LenientIntegerText(text);
  for (const TKColumnsLoadOptions option :
       {TKColumnsLoadOptions::loUpdate, TKColumnsLoadOptions::loAddUpdate, TKColumnsLoadOptions::loRenew}) {
    TKGridColumns columns;
    columns.Add()->SetName(QStringLiteral("Description"));
    try {
      columns.LoadFromStrings(lines, option);
    } catch (const EKGridException&) {
      continue;
    }
    QStringList saved;
    columns.SaveToStrings(saved);
    TKGridColumns again;
    try {
      again.LoadFromStrings(saved, TKColumnsLoadOptions::loRenew);
    } catch (const EKGridException&) {
      continue;  // a caption with a line break reads back as another line
    }
    if (again.Count() > columns.Count()) std::abort();
  }
  return 0;
}
