#include "model/MachiningTypes.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<TCNCMove>, "moves are relocated by realloc");

TPathArray& TPathArray::operator=(const TPathArray& other) {
  if (this == &other) return *this;
  clear();
  reserve(other.size_);
  if (other.size_ > 0) std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(TCNCMove));
  size_ = other.size_;
  return *this;
}

TPathArray::~TPathArray() { std::free(data_); }

void TPathArray::reserve(std::size_t count) {
  if (count <= capacity_) return;
  void* grown = std::realloc(static_cast<void*>(data_), count * sizeof(TCNCMove));
  if (!grown) throw std::bad_alloc();
  data_ = static_cast<TCNCMove*>(grown);
  capacity_ = count;
}
