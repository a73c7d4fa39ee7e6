// Reads arbitrary bytes as a stock model's archive record (the first byte chooses whether the archive tells
// what is left, as a plain file does, or not, as a compressed stream does): the reader must refuse what it
// cannot use with the archive's errors and size nothing by an unchecked count. A record it accepts is finished
// and every split cell triangulated, as the evaluator does with what it reads.
#include <cstddef>
#include <cstdint>

#include "BytesArchive.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/StockModel/StockCellTriangulator.h"
#include "Tessellation/StockModel/StockModel.h"

namespace {

class SilentArchive : public BytesArchive {
public:
  using BytesArchive::BytesArchive;
  std::int64_t BytesLeft() const override { return -1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CStockModel model;
  try {
    if (data[0] & 1) {
      SilentArchive archive(data + 1, size - 1);
      model.Read(archive);
    } else {
      BytesArchive archive(data + 1, size - 1);
      model.Read(archive);
    }
  } catch (const CException&) {
    return 0;
  }
  if (model.nodes.size() > 4096) return 0;
  model.ComputeBlockBoxes();
  CStockVertexList scratch;
  CStockGridCell cell;
  for (int j = 1; j < model.NodeRows(); ++j)
    for (int i = 1; i < model.NodeColumns(); ++i) {
      cell.Set(i - 1, i, j - 1, j, model);
      if (!cell.IsSplit()) continue;
      CStockCellTriangulator t(&scratch);
      t.BuildFromCell(cell, model, nullptr);
      ForEachStockCellTriangle(t, [](const CStockCellVertex&, const CStockCellVertex&, const CStockCellVertex&, int, bool,
                                     bool) {});
    }
  return 0;
}
