/*
 * Sets up what a mesh reader test needs: a test database whose folder holds the files written, a
 * log sink feeding a line collector, that database made current for the thread, and a silent
 * progress scope. A test passes bytes to Write, opens a reader on the returned path, loads into a
 * key list and gives the list to Meshes for decoded points and triangles. ErrorTexts returns the
 * reader's messages in the order they are held.
 */
#pragma once
// A database with the raw surface classes and a log, for the mesh reader tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Files/InputOutputFile.h"
#include "MeshFileBytes.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"

namespace mesh_testing {

class MeshReaderTest : public ::testing::Test {
protected:
  MeshReaderTest() {
    RegisterRawSurfaceClasses();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log_);
    db->SetLogSink(std::move(sink));
  }

  CString Write(const std::string& name, const std::string& bytes) {
    return CString::FromUtf8(db.folder.Write(name, bytes).string());
  }

  // Every raw surface in the database, whoever made it.
  int RawSurfacesInDatabase() {
    EntityList all(false);
    db->GetKeysOfType(all, RawSurfaceType::Raw);
    return all.GetCount();
  }

  std::vector<StoredMesh> Meshes(const EntityList& keys) {
    std::vector<StoredMesh> meshes;
    for (CEntityKey key : keys) {
      EXPECT_EQ(db->GetEntityTypeNumber(key), RawSurfaceType::Raw);
      meshes.push_back(ReadStoredMesh(db.get(), key));
    }
    return meshes;
  }

  static std::vector<std::string> ErrorTexts(const CInputOutputFile& file) {
    std::vector<std::string> texts;
    for (const auto& message : file.Messages()) texts.push_back(message->Text().ToUtf8());
    return texts;
  }

  testing_support::TestDatabase db;
  CLogLineCollector log_;
  // Initialised from db, so db must be declared above it; members are destroyed in reverse, which
  // ends this scope while the database still exists.
  CThreadDatabaseScope scope_{db.get()};
  CProgressScope progress_ = CProgressScope::ConstructSilent();
};

}  // namespace mesh_testing
