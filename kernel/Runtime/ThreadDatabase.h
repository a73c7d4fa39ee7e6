#pragma once
// The database a kernel thread works for. Log lines and heap statistics are produced deep inside computations
// that are never handed the database, so each worker records it in a thread-local slot. Runtime only knows
// this base; the entity database of a higher layer derives from it.

#include <memory>

class CLogSink;

class CThreadDatabaseBase {
public:
  CThreadDatabaseBase();
  virtual ~CThreadDatabaseBase();
  CThreadDatabaseBase(const CThreadDatabaseBase&) = delete;
  CThreadDatabaseBase& operator=(const CThreadDatabaseBase&) = delete;

  // Null until a sink is attached; lines built against a database without a sink are dropped.
  CLogSink* GetLogSink() const { return logSink_.get(); }
  // Attach before the database is shared with other threads: lines in progress keep a raw pointer to it.
  void SetLogSink(std::unique_ptr<CLogSink> sink);

private:
  std::unique_ptr<CLogSink> logSink_;
};

// A thread-local slot needs no allocation here; kept so that kernel load has one place to call.
bool AllocateThreadDatabaseSlot();
void SetThreadDatabase(CThreadDatabaseBase* database);
// Null on threads that never set one.
CThreadDatabaseBase* GetThreadDatabase();

// Sets the calling thread's database for a scope and puts the previous one back.
class CThreadDatabaseScope {
public:
  explicit CThreadDatabaseScope(CThreadDatabaseBase* database) : previous_(GetThreadDatabase()) {
    SetThreadDatabase(database);
  }
  ~CThreadDatabaseScope() { SetThreadDatabase(previous_); }
  CThreadDatabaseScope(const CThreadDatabaseScope&) = delete;
  CThreadDatabaseScope& operator=(const CThreadDatabaseScope&) = delete;

private:
  CThreadDatabaseBase* previous_;
};
