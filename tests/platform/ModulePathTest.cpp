/*
 * Checks how code addresses are turned into a module, segment and offset, using two functions of
 * the test program, one of the shared zlib, and addresses that belong to no module. Segments count
 * from 1, which leaves 0 to mean that no module was found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <zlib.h>

#include "platform/ModulePath.h"

namespace {

void FirstFunction() {}
void SecondFunction() {}

TEST(PlatformModulePath, LogicalAddressesAreSegmentOffsetsInTheirModule) {
  const auto* first = reinterpret_cast<const void*>(&FirstFunction);
  const auto* second = reinterpret_cast<const void*>(&SecondFunction);
  const platform::LogicalAddress a = platform::FindLogicalAddress(first);
  const platform::LogicalAddress b = platform::FindLogicalAddress(second);
  ASSERT_GE(a.segment, 1u);
  EXPECT_EQ(a.segment, b.segment);  // both in the code segment
  // Offsets in one segment must differ by just as much as the addresses do, wherever the program
  // was loaded.
  EXPECT_EQ(static_cast<std::intptr_t>(b.offset - a.offset),
            reinterpret_cast<std::intptr_t>(second) - reinterpret_cast<std::intptr_t>(first));
  const platform::LogicalAddress library = platform::FindLogicalAddress(reinterpret_cast<const void*>(&zlibVersion));
  EXPECT_GE(library.segment, 1u);
  EXPECT_NE(std::string(library.modulePath).find("libz.so"), std::string::npos);
  // Stops the test here, since the string comparison below needs a symbol name.
  ASSERT_NE(library.symbol, nullptr);
  EXPECT_STREQ(library.symbol, "zlibVersion");
  // The address is the function's very start, so nothing is left over past the symbol.
  EXPECT_EQ(library.symbolOffset, 0u);
}

TEST(PlatformModulePath, AddressesOutsideModulesHaveNoLogicalAddress) {
  const auto heap = std::make_unique<int>(1);
  for (const void* address : {static_cast<const void*>(nullptr), static_cast<const void*>(heap.get())}) {
    const platform::LogicalAddress logical = platform::FindLogicalAddress(address);
    EXPECT_EQ(logical.segment, 0u);
    EXPECT_STREQ(logical.modulePath, "");
  }
  EXPECT_EQ(platform::ModulePathOf(heap.get()), "");
  // Null here asks for the running program itself, unlike in FindLogicalAddress, where it is an
  // address in no module.
  EXPECT_EQ(platform::ModulePathOf(nullptr), std::filesystem::canonical("/proc/self/exe").string());
}

}  // namespace
