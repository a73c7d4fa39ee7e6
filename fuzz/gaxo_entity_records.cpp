// Toolkit entity records as archives hand them over: the first byte chooses the class among the family's
// numbers, the rest is its record. Any bytes must either read or fail with a kernel exception, and whatever
// reads must write out and read back to the same bytes.
#include <cstdint>
#include <memory>

#include "Database/EntityFactory.h"
#include "EntityRecordRoundTrip.h"
#include "Formats/GAXO/GAXOGeometryClasses.h"

namespace {

// Every number of 2001 to 2101 with a class of its own; the placeholders read another layout.
constexpr std::int32_t kTypes[] = {
    2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019,
    2020, 2022, 2023, 2024, 2025, 2026, 2027, 2028, 2029, 2030, 2031, 2032, 2033, 2035, 2036, 2037, 2041, 2045, 2046,
    2049, 2050, 2052, 2053, 2054, 2057, 2058, 2059, 2060, 2061, 2062, 2065, 2066, 2067, 2068, 2070, 2071, 2074, 2075,
    2076, 2077, 2078, 2079, 2080, 2081, 2084, 2085, 2089, 2092, 2093, 2094, 2095, 2097, 2098, 2099, 2100, 2101};

std::unique_ptr<CEntityBase> MakeKind(std::uint8_t selector) {
  return std::unique_ptr<CEntityBase>(CreateEntityObject(kTypes[selector % std::size(kTypes)]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterGAXOGeometryClasses();
  return FuzzEntityRecordRoundTrip(data, size, MakeKind);
}
