#pragma once
// What the kernel-entry tests that work on a real database share: a database with every kernel class
// registered, bound to the test's thread, whose background threads stay idle; and the text of a status record.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "Database/EntityDatabase.h"
#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "Runtime/ThreadDatabase.h"
#include "tests/support/TempFolder.h"

// " value status" of a code-100 payload.
inline std::string StatusFields(const void* payload) {
  StatusPayload status;
  std::memcpy(&status, payload, sizeof status);
  return " " + std::to_string(status.value) + " " + std::to_string(status.status);
}

class KernelDatabaseTest : public ::testing::Test {
protected:
  KernelDatabaseTest() : db(Options()) {
    RegisterKernelClasses();
    SetThreadDatabase(&db);
  }
  ~KernelDatabaseTest() override { SetThreadDatabase(nullptr); }

  CEntityDatabaseOptions Options() const {
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    options.pageFileFolder = folder.path().string();
    return options;
  }

  CEntityKey Create(std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(db.CreateEntity(type, key));
    return key;
  }

  TempFolder folder;
  CEntityDatabase db;
};
