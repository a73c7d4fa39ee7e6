// Parses arbitrary bytes as a settings, plan-list or tool file, reads and writes through the parsed file, and
// parses what it writes again: nothing may fail, and a written value must read back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/IniFile.h"
#include "model/MachiningStrategy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IniFile ini;
  ini.Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  for (const QString& section : ini.Sections())
    for (const QString& key : ini.ReadSection(section)) {
      ini.ReadFloat(section, key, 0);
      ini.ReadInteger(section, key, 0);
    }
  TMachiningParams params;
  params.SetDefault();
  params.LoadFromINI(ini, QStringLiteral("Params_1"));
  ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("value"));
  ini.EraseSection(QStringLiteral("MachiningList"));
  IniFile again;
  again.Parse(ini.ToBytes());
  if (again.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key"), {}) != QStringLiteral("value")) std::abort();
  return 0;
}
