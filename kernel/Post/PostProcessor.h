#pragma once
// A post-processor turns the kernel's toolpaths into a tape file. Posts are registered in the kernel settings
// under "PostProcessors\<name>" (Type, Visible, Filename, Description, PostProcessor) and are either macro posts
// (Types 0, 3, 4) or two-stage posts (Type 2) that run another post and then an outside program.

#include <cstdint>
#include <memory>

#include "Database/Lists.h"
#include "Runtime/KString.h"

class CEntityDatabase;
class CMacroList;
class CProgressScope;
class KernelSettings;

class CPostProcessor {
public:
  CPostProcessor(int type, bool visible, CString description, CString fileName, CString name)
      : type_(type), description_(std::move(description)), fileName_(std::move(fileName)), name_(std::move(name)),
        visible_(visible) {}
  virtual ~CPostProcessor() = default;
  CPostProcessor(const CPostProcessor&) = delete;
  CPostProcessor& operator=(const CPostProcessor&) = delete;

  virtual bool IsLoaded() const = 0;
  virtual bool Load(CEntityDatabase* database) = 0;
  virtual bool Reload(CEntityDatabase* database) { return Load(database); }
  virtual bool GetDocTypes(StringList& out) = 0;
  virtual bool GetUserParameters(StringList& captions, StringList& names) = 0;
  // The post's global variable of that name, or null.
  virtual CMacroList* FindVariable(const CString& name) = 0;
  virtual CString GetUserParameterText(const CString& name, bool perUser) = 0;
  // Sets the globals "__ppUnits" and "__ppFileName" where the post has them.
  virtual bool SetFileNameAndUnits(int units, const CString& fileName);
  virtual bool LoadSettings() { return true; }
  virtual CString GetStoredUserParameter(const CString&, bool) { return CString(); }
  virtual bool CopySettingsFrom(CPostProcessor&) { return true; }
  virtual bool StoreUserParameters(const StringList&, const StringList&) { return true; }
  // Writes the toolpath plans of the list into the tape file.
  virtual bool Process(CProgressScope& progress, const EntityList& toolpaths, int units, const CString& fileName) = 0;

  // "PostProcessors\<name>": the registration's key path.
  CString GetRegistryKey() const;
  int Type() const { return type_; }
  const CString& Description() const { return description_; }
  const CString& FileName() const { return fileName_; }
  const CString& Name() const { return name_; }
  bool IsVisible() const { return visible_; }

private:
  int type_;
  CString description_;
  CString fileName_;
  CString name_;
  bool visible_;
};

using PostProcessorPtr = std::shared_ptr<CPostProcessor>;

// The settings section of a registration.
CString PostProcessorKey(const CString& name);

// The registered post of that name, or none when no usable registration exists.
PostProcessorPtr FindPostProcessor(const CString& name);
PostProcessorPtr CreatePostProcessor(int type, bool visible, const CString& description, const CString& fileName,
                                     const CString& name);
// The sorted descriptions of every registration, without duplicates.
void EnumeratePostProcessors(StringList& out);
bool IsPostProcessorVisible(const CString& name);
// Whether the post, after following two-stage first stages, is a tool-sheet post (Type 4). A chain of first
// stages that comes back to a post already met is no tool-sheet post.
bool IsToolsheetPostProcessor(const CString& name);
