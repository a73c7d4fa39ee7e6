/*
 * Wraps a library loaded at run time in a scoped object through which a test scripts what the
 * kernel will get from it. Construction points the settings at the library, lets GetToolkit load
 * it and then takes a second handle to the same loaded copy. Apart from Configuration, the methods
 * look up a control function by name through that handle and call it. The scripted state lives in
 * the library and not in the object, and it is reset when an object is made and when it goes, so
 * two objects alive together would wipe each other's answers.
 */
#pragma once
// The stand-in CAD library built beside the tests, configured as the kernel's library, and its control
// functions: what an entry point answers, the items its read functions copy, CATIA v5 parts, faces'
// parameter-space boundaries, and what it counted.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <memory>

#include "Formats/GAXO/Toolkit/ToolkitBinding.h"
#include "Formats/GAXO/Toolkit/ToolkitRecords.h"
#include "Runtime/KernelSettings.h"

namespace toolkit_testing {

class StandIn {
public:
  StandIn() {
    settings_ = std::make_shared<CMapSettingsBackend>();
    EXPECT_TRUE(settings_->Write(SettingsRoot::Maker, u"6.0\\Settings", u"CAD Toolkit Library",
                                 CString::FromUtf8(MILLROOK_STANDIN_TOOLKIT)));
    // The path has to be written and the backend installed before GetToolkit is called, since that
    // call is what loads the library.
    KernelSettings::InstallBackend(settings_);
    EXPECT_NE(GetToolkit(), nullptr);
    // With RTLD_NOLOAD this succeeds only if the library is already in the process, so the handle
    // reaches the very copy the kernel uses.
    library_ = dlopen(MILLROOK_STANDIN_TOOLKIT, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library_, nullptr);
    Control<void (*)()>("standin_reset")();
  }
  ~StandIn() {
    // The reset needs the handle and so comes before dlclose, which gives back the reference taken
    // in the constructor.
    Control<void (*)()>("standin_reset")();
    if (library_) dlclose(library_);
    KernelSettings::InstallBackend(nullptr);
  }
  // A copy would close the same handle twice.
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  // Forgets every answer, item, part and count.
  void Reset() { Control<void (*)()>("standin_reset")(); }

  void Answer(const char* name, std::intptr_t value) {
    Control<void (*)(const char*, std::intptr_t)>("standin_answer")(name, value);
  }
  // Only the address is passed on, so the record has to outlive every call that may hand it out.
  void Answer(const char* name, const void* record) { Answer(name, reinterpret_cast<std::intptr_t>(record)); }
  template <class T>
  void Item(const char* name, int item, const T& record) {
    // The record goes over as raw bytes with its size taken from T. Passing a pointer would send
    // the bytes of the pointer itself.
    Control<void (*)(const char*, int, const void*, std::size_t)>("standin_item")(name, item, &record, sizeof record);
  }
  void Bytes(const char* name, int item, const void* bytes, std::size_t size) {
    Control<void (*)(const char*, int, const void*, std::size_t)>("standin_item")(name, item, bytes, size);
  }
  void Boundaries(const TkEntity* basis, const TkCompositeCurve* outer, std::vector<const TkCompositeCurve*> inner = {}) {
    // This array exists only for the duration of the call. The record size is passed twice, once
    // for the outer curve and once for the inner ones.
    std::vector<const void*> pointers(inner.begin(), inner.end());
    Control<void (*)(const void*, const void*, std::size_t, int, const void* const*, std::size_t)>(
        "standin_face_boundaries")(basis, outer, sizeof(TkCompositeCurve), static_cast<int>(pointers.size()),
                                   pointers.data(), sizeof(TkCompositeCurve));
  }
  void Part(void* part, void* transform, const std::vector<std::vector<int>>& bodies) {
    // The nested lists are flattened into counts and one run of handles: {{1, 2}, {3}} becomes
    // counts {2, 1} and handles {1, 2, 3}. An empty body keeps its place with a count of 0.
    std::vector<int> counts, handles;
    for (const auto& body : bodies) {
      counts.push_back(static_cast<int>(body.size()));
      handles.insert(handles.end(), body.begin(), body.end());
    }
    Control<void (*)(void*, void*, int, const int*, const int*)>("standin_catiav5_part")(
        part, transform, static_cast<int>(bodies.size()), counts.data(), handles.data());
  }
  int Calls(const char* name) { return Control<int (*)(const char*)>("standin_calls")(name); }
  int Outstanding() { return Control<int (*)()>("standin_outstanding")(); }
  int ModelRead(int index) { return Control<int (*)(int)>("standin_model_read")(index); }
  bool Transformed(int index, void** transform, void** basis) {
    return Control<bool (*)(int, void**, void**)>("standin_transformed")(index, transform, basis);
  }
  int MostConcurrentV5Reads() { return Control<int (*)()>("standin_most_concurrent_v5_reads")(); }
  unsigned char* Configuration() { return static_cast<unsigned char*>(GetToolkit()->GetDatakitConfig()); }

private:
  template <class Function>
  Function Control(const char* name) {
    // The cast checks nothing, so the function type written by the caller must match the library's
    // own declaration exactly.
    auto function = reinterpret_cast<Function>(dlsym(library_, name));
    EXPECT_NE(function, nullptr) << name;
    return function;
  }

  std::shared_ptr<CMapSettingsBackend> settings_;
  void* library_ = nullptr;
};

}  // namespace toolkit_testing
