/*
 * Keeps one non-owning database pointer per thread, so whoever sets it must clear or replace it
 * before the database is destroyed.
 */
#include "Runtime/ThreadDatabase.h"

#include "Runtime/LogSink.h"

namespace {
thread_local CThreadDatabaseBase* t_database = nullptr;
}

CThreadDatabaseBase::CThreadDatabaseBase() = default;
CThreadDatabaseBase::~CThreadDatabaseBase() = default;

// Any earlier sink is destroyed here.
void CThreadDatabaseBase::SetLogSink(std::unique_ptr<CLogSink> sink) { logSink_ = std::move(sink); }

bool AllocateThreadDatabaseSlot() { return true; }

void SetThreadDatabase(CThreadDatabaseBase* database) { t_database = database; }

CThreadDatabaseBase* GetThreadDatabase() { return t_database; }
