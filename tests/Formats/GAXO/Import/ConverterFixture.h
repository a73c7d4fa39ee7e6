#pragma once
// A database with the toolkit classes registered, the converter framework attached to it with a result list and
// a source entity, and the warnings it logs.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/SourceEntity.h"
#include "Formats/GAXO/Entities/GAXOBSplines.h"
#include "Formats/GAXO/Entities/GAXOTopology.h"
#include "Formats/GAXO/GAXOGeometryClasses.h"
#include "Entry/ToolkitDatabaseReaders.h"
#include "Formats/GAXO/Import/GAXOFile.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "ToolkitRecordBuilder.h"

namespace toolkit_testing {

class ConverterFixture : public ::testing::Test {
protected:
  ConverterFixture() {
    RegisterGAXOGeometryClasses();
    RegisterToolkitDatabaseReaders();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    db->SetLogSink(std::move(sink));
  }

  // Attaches `file` to the database, the result list and (when given) the custom colour table.
  void Attach(CGAXOFile& file, const TkColourTable* colours = nullptr) {
    file.Attach(db.get(), &results, colours);
    file.SetSourceKey(source);
  }

  std::int32_t Type(CEntityKey key) { return key.IsNull() ? 0 : db->GetEntityTypeNumber(key); }

  // How many of each type the result list holds.
  std::map<std::int32_t, int> ResultTypes() {
    std::map<std::int32_t, int> types;
    for (int i = 0; i < results.GetCount(); ++i) ++types[Type(results[i])];
    return types;
  }

  template <class T>
  CEntityHolderR<T> Read(CEntityKey key) {
    return CEntityHolderR<T>(db.get(), key, true);
  }

  // The warning lines without their prefix.
  std::vector<std::string> Warnings() {
    std::vector<std::string> lines;
    for (const CLogLineCollector::Line& line : log.Lines())
      if (line.severity == LogSeverity::Warning) {
        std::string text = line.text.ToUtf8();
        if (text.rfind("warning: ", 0) == 0) text.erase(0, 9);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        lines.push_back(text);
      }
    return lines;
  }

  testing_support::TestDatabase db;
  CLogLineCollector log;
  CThreadDatabaseScope scope{db.get()};
  CEntityKey source = CreateSourceEntity(db.get(), u"model.exp", u"", u"", 1.0f);
  EntityList results;
  RecordBuilder b;
};

}  // namespace toolkit_testing
