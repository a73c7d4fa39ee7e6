#pragma once
// The two-stage post-processor (Type 2): another registered post writes an intermediate file, then an outside
// program (started with an argument vector, never through a shell) turns it into the tape file.

#include <chrono>
#include <string>
#include <vector>

#include "Post/PostProcessor.h"

class CProxyPostProcessor : public CPostProcessor {
public:
  // How often the wait for the second stage looks at the process.
  static std::chrono::milliseconds WaitPollInterval;

  CProxyPostProcessor(bool visible, CString description, CString fileName, CString name);

  bool IsLoaded() const override { return firstStage_ && firstStage_->IsLoaded(); }
  bool Load(CEntityDatabase* database) override;
  bool GetDocTypes(StringList& out) override { return firstStage_ && firstStage_->GetDocTypes(out); }
  bool GetUserParameters(StringList&, StringList&) override { return true; }
  CMacroList* FindVariable(const CString&) override { return nullptr; }
  CString GetUserParameterText(const CString&, bool) override { return CString(); }
  bool SetFileNameAndUnits(int units, const CString& fileName) override {
    return firstStage_ && firstStage_->SetFileNameAndUnits(units, fileName);
  }
  bool LoadSettings() override;
  bool CopySettingsFrom(CPostProcessor& other) override;
  bool Process(CProgressScope& progress, const EntityList& toolpaths, int units, const CString& fileName) override;

  const CString& FirstStageName() const { return firstStageName_; }
  const CString& ProgramPath() const { return program_; }
  const CString& Arguments() const { return arguments_; }

private:
  CString firstStageName_;
  PostProcessorPtr firstStage_;
  CString program_;
  CString arguments_;
  bool useTemporaryFile_ = false;
  bool waitForSecondStage_ = false;
};

// The program's arguments: the template split into words at white space (a double-quoted stretch stays in
// one word, its quotes removed), then %1 and %2 inside each word replaced by the bare names.
std::vector<std::string> SecondStageArguments(const CString& argumentsTemplate, const CString& intermediate,
                                              const CString& target);
