// Archive records of polylines, point stores and vertex lists from arbitrary bytes: the first byte picks the
// record, the rest is the record. A read either fails with an archive error or gives a polyline whose every
// vertex can be read once it passes the check against the store.
#include <cstdint>
#include <vector>

#include "Geometry/Polylines/BoxedVertexList.h"
#include "Geometry/MemoryArchive.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Runtime/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CMemoryGeometryArchive archive(std::vector<std::uint8_t>(data + 1, data + size));
  try {
    switch (data[0] % 3) {
      case 0: {
        MsArray store;
        archive >> store;
        GridC polyline;
        archive >> polyline;
        CheckPolylineAgainstStore(polyline.View(), store.Count());
        CGridCCursor cursor(polyline);
        for (int p = 0; p < polyline.count; ++p) (void)store.Get(GridVal::Index(cursor.GetVertex(p)));
        for (int p = polyline.count; p-- > 0;) (void)store.Get(GridVal::Index(polyline.GetVertex(p)));
        break;
      }
      case 1: {
        MsArray store;
        archive >> store;
        for (int i = 0; i < store.Count(); ++i) (void)store.Get(i);
        break;
      }
      default: {
        CBoxedVertexList list;
        archive >> list;
        CheckVertexListAgainstStore(list, 1 << 20);
        break;
      }
    }
  } catch (const CException&) {
  }
  return 0;
}
