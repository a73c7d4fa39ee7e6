#pragma once
// Memory straight from the system heap with the out-of-memory rules of the kernel: when the system refuses, the
// installed new handler gets its chance (it may free memory, or throw), and without one the request fails
// with the standard out-of-memory exception, whose text is "bad allocation".

#include <cstddef>
#include <new>

class CBadAllocation : public std::bad_alloc {
public:
  const char* what() const noexcept override { return "bad allocation"; }
};

[[noreturn]] void ThrowBadAllocation();

// Never null; `bytes` of 0 are taken as 1.
void* AllocateSystemMemory(std::size_t bytes);
void FreeSystemMemory(void* block) noexcept;

// Replaces the system allocation (null puts malloc back) and returns the previous one; lets tests make the
// system refuse memory.
using SystemAllocateFunction = void* (*)(std::size_t);
SystemAllocateFunction SetSystemAllocateFunction(SystemAllocateFunction allocate);

// Asks for transparent huge pages over the whole 2 MiB pages inside [data, data + bytes), for memory that is
// about to be filled for the first time: each fresh small page costs a fault, and on a virtual machine those
// faults are most of the cost of a filling pass. Memory already touched and systems without them are left as
// they are.
void PreferHugePages(const void* data, std::size_t bytes) noexcept;
