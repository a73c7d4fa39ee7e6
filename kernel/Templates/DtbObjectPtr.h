#pragma once
// Scoped typed references to entities. A reference holds one read (shared) or write (exclusive) access that the
// database granted, and gives it back when it goes out of scope; kernel code never keeps a bare entity pointer.

#include <cstddef>
#include <utility>

#include "Templates/EntityAccess.h"

class CDtbObjectPtr {
public:
  // Gives back the access held on the entity through its own database; the pointer is not cleared.
  static void ReleaseAccess(CAccessibleEntity* entity) {
    if (!entity) return;
    if (CEntityAccess* access = entity->OwningAccess()) access->ReleaseEntity(entity->Key());
  }

  bool IsNull() const { return held_ == nullptr; }
  explicit operator bool() const { return held_ != nullptr; }
  friend bool operator==(const CDtbObjectPtr& reference, std::nullptr_t) { return reference.held_ == nullptr; }
  CAccessibleEntity* Held() const { return held_; }

protected:
  CDtbObjectPtr() = default;
  explicit CDtbObjectPtr(CAccessibleEntity* held) : held_(held) {}
  ~CDtbObjectPtr() = default;

  void Drop() {
    if (held_) {
      ReleaseAccess(held_);
      held_ = nullptr;
    }
  }
  CAccessibleEntity* Take() { return std::exchange(held_, nullptr); }
  void Hold(CAccessibleEntity* entity) { held_ = entity; }

private:
  CAccessibleEntity* held_ = nullptr;
};

// Holds a read access: the entity may be read, not changed.
template <class T>
class CDtbObjectPtrR : public CDtbObjectPtr {
public:
  CDtbObjectPtrR() = default;
  // Takes over an access already granted on `entity`.
  explicit CDtbObjectPtrR(CAccessibleEntity* entity) : CDtbObjectPtr(entity) {}
  CDtbObjectPtrR(CDtbObjectPtrR&& other) noexcept : CDtbObjectPtr(other.Take()) {}
  CDtbObjectPtrR& operator=(CDtbObjectPtrR&& other) noexcept {
    if (this != &other) {
      Drop();
      Hold(other.Take());
    }
    return *this;
  }
  virtual ~CDtbObjectPtrR() { Drop(); }

  const T* get() const { return static_cast<const T*>(Held()); }
  const T* operator->() const { return get(); }
  const T& operator*() const { return *get(); }
  void Release() { Drop(); }
};

// Holds a write access: nobody else reads or writes the entity meanwhile.
template <class T>
class CDtbObjectPtrW : public CDtbObjectPtr {
public:
  CDtbObjectPtrW() = default;
  explicit CDtbObjectPtrW(CAccessibleEntity* entity) : CDtbObjectPtr(entity) {}
  CDtbObjectPtrW(CDtbObjectPtrW&& other) noexcept : CDtbObjectPtr(other.Take()) {}
  CDtbObjectPtrW& operator=(CDtbObjectPtrW&& other) noexcept {
    if (this != &other) {
      Drop();
      Hold(other.Take());
    }
    return *this;
  }
  virtual ~CDtbObjectPtrW() { Drop(); }

  T* get() const { return static_cast<T*>(Held()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void Release() { Drop(); }
};
