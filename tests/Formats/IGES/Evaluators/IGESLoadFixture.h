#pragma once
// A database that IGES test files are loaded into, with the reader's messages and the log kept, and the
// evaluators of what was loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/Formats/IGES/IGESWriter.h"
#include "Database/DatabaseTestSupport.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/IGESBase.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "support/MemoryEntityArchive.h"

namespace iges_testing {

inline Entity Curve(int type, const std::string& parameters, int form = 0, int transformation = 0) {
  Entity entity{{}, parameters};
  entity.directory.type = type;
  entity.directory.form = form;
  entity.directory.transformation = transformation;
  return entity;
}

inline void ExpectNear(const CVector3d& actual, const CVector3d& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class IGESLoadTest : public ::testing::Test {
protected:
  IGESLoadTest() {
    RegisterIGESGeometryClasses();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log_);
    db->SetLogSink(std::move(sink));
  }

  // Loads the file; the keys of its entities in directory order (null for an entity left out).
  std::vector<CEntityKey> Load(const File& file, bool expectLoaded = true) {
    const CString path = CString::FromUtf8(db.folder.Write("curves.igs", file.Text()).string());
    CIGESFile reader(path);
    EXPECT_TRUE(reader.IsIGESFile());
    reader.SetCollectErrors(true);
    reader.SetCollectWarnings(true);
    EntityList keys(false);
    EXPECT_EQ(LoadIGESFile(reader, *db, keys, progress_), expectLoaded);
    messages_.clear();
    for (const auto& message : reader.Messages()) messages_.push_back(message->Text().ToUtf8());
    std::vector<CEntityKey> byEntry;
    for (std::size_t i = 0; i < file.entities.size(); ++i) byEntry.push_back(reader.KeyOfPointer(static_cast<int>(2 * i + 1)));
    loaded_.assign(keys.begin(), keys.end());
    return byEntry;
  }

  bool WasLoaded(CEntityKey key) const { return std::find(loaded_.begin(), loaded_.end(), key) != loaded_.end(); }

  // The evaluator of `key` when it is a T; null otherwise. Throws what the evaluator's constructor throws.
  template <class T>
  std::unique_ptr<T> EvaluateAs(CEntityKey key, int representation = -1) {
    EvaluatorHolder<EvaSurface> noSurface;
    std::unique_ptr<EvaBase> evaluator(
        CreateGeometryEvaluator(db.get(), key, CEntityKey(), 0, 0, noSurface, representation, CEntityKey()));
    auto* typed = dynamic_cast<T*>(evaluator.get());
    if (typed) evaluator.release();
    return std::unique_ptr<T>(typed);
  }

  std::unique_ptr<EvaCurve> Evaluate(CEntityKey key) { return EvaluateAs<EvaCurve>(key); }

  // The entity's archive record read into a fresh object to its end and written again to the same bytes; a
  // record of a newer version refused.
  void ExpectArchiveRoundTrip(CEntityKey key, const std::function<std::unique_ptr<IGESBase>()>& make) {
    MemoryEntityArchive out;
    {
      CTypedDtbObjectPtrR<IGESBase> entity(db.get(), key, true);
      entity->Write(out);
    }
    const auto back = make();
    MemoryEntityArchive in = out.Reader();
    back->Read(in);
    EXPECT_TRUE(in.AtEnd());
    MemoryEntityArchive again;
    back->Write(again);
    EXPECT_EQ(again.bytes, out.bytes);
    std::vector<std::uint8_t> newer = out.bytes;
    newer[0] = 7;
    MemoryEntityArchive newerIn(newer);
    EXPECT_THROW(make()->Read(newerIn), CEntityArchiveException);
  }

  bool Logged(const std::string& text) const {
    for (const auto& line : log_.Lines())
      if (line.text.ToUtf8().find(text) != std::string::npos) return true;
    return false;
  }

  testing_support::TestDatabase db;
  CLogLineCollector log_;
  CThreadDatabaseScope scope_{db.get()};
  CProgressScope progress_ = CProgressScope::ConstructSilent();
  std::vector<std::string> messages_;
  std::vector<CEntityKey> loaded_;
};

}  // namespace iges_testing
