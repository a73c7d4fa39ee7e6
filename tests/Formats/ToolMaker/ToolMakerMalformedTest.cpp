// Broken ToolMaker databases end in the format's result, never a crash: not recognised, an item refused with
// its recorded error while the others load, or a warning. Every evaluator of what did load still builds or
// refuses cleanly and evaluates to finite or not-a-number values without faulting.

#include <gtest/gtest.h>

#include <cstring>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "TMModel.h"
#include "Entry/TMDatabaseReader.h"

using namespace tm_testing;
using testing_support::TestDatabase;

namespace {

class ToolMakerMalformedTest : public ::testing::Test {
protected:
  ToolMakerMalformedTest() { RegisterToolMakerClasses(); }

  // Every evaluator of the load asked for a few points; refusals are the evaluators' located errors.
  void EvaluateAll(LoadedFile& file) {
    std::vector<CEntityKey> keys(file.keys.begin(), file.keys.end());
    for (const CEntityKey key : file.made) keys.push_back(key);
    for (const CEntityKey key : keys) {
      if (!HasGeometryEvaluator(db->GetEntityTypeNumber(key))) continue;
      try {
        EvaluatorHolder<EvaSurface> none;
        EvaluatorHolder<EvaBase> holder;
        holder.Assign(CreateGeometryEvaluator(db.get(), key, CEntityKey(), 0, 0, none, -1, CEntityKey()));
        if (auto* curve = dynamic_cast<EvaCurve*>(holder.get()))
          for (const double t : {curve->ParameterRange().lo, curve->ParameterRange().Mid(), curve->ParameterRange().hi}) {
            (void)curve->PointAt(t);
            (void)curve->DerivativeAt(t, 0);
          }
        if (auto* surface = dynamic_cast<EvaSurface*>(holder.get())) {
          (void)surface->Evaluate(surface->URange().Mid(), surface->VRange().Mid());
          (void)surface->DerivativeU(surface->URange().lo, surface->VRange().hi);
          (void)surface->DerivativeV(surface->URange().hi, surface->VRange().lo);
        }
      } catch (const CExceptionSourceLocation&) {
      }
    }
  }

  TestDatabase db;
  CThreadDatabaseScope scope{db.get()};
};

TEST_F(ToolMakerMalformedTest, TruncatedAtEveryWordBoundary) {
  Database small;
  small.items = {EveryKind().items[1], EveryKind().items[4], PCurveItem("PC", 1, {{0, 0}, {1, 1}}, "L", 1)};
  const std::string whole = small.Bytes();
  for (std::size_t size = 0; size < whole.size(); size += 4) {
    SCOPED_TRACE(size);
    LoadedFile file(db, whole.substr(0, size), "cut.dtb");
    // A header cut short is no ToolMaker database; a file cut later loads what it still holds.
    if (size < 37 * 4) {
      EXPECT_FALSE(file.recognised);
    }
    EvaluateAll(file);
    db->RemoveEntities(file.keys);
    db->RemoveEntities(file.made);
  }
}

TEST_F(ToolMakerMalformedTest, ItemWhosePiecesLieOutsideIsRefusedAndTheRestLoads) {
  struct Case {
    const char* name;
    int item;
    int word;
    std::int32_t value;
    int refused;
  };
  // A body far past the end or before the file; the word after the directory, where the last item's trailer
  // ends, past the end of the file.
  for (const Case c : {Case{"BodyPastTheEnd", 1, 0, 0x7ffffff0, 1}, Case{"BodyBeforeTheFile", 1, 0, -100000, 1},
                       Case{"TrailerPastTheEnd", 3, 0, 0x7ffffff0, 2}}) {
    SCOPED_TRACE(c.name);
    Database model;
    model.items = {EveryKind().items[0], EveryKind().items[1], EveryKind().items[2]};
    std::string bytes = model.Bytes();
    const std::size_t at = (Database::kDirectoryIndex - 1 + 14 * c.item + c.word) * 4;
    std::memcpy(bytes.data() + at, &c.value, 4);
    LoadedFile file(db, bytes, "outside.dtb");
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(file.keys.GetCount(), 3);
    EXPECT_EQ(file.failed, std::vector<CEntityKey>{file.keys.Elements()[static_cast<std::size_t>(c.refused)]});
    EXPECT_EQ(file.Messages(),
              std::vector<std::string>{"Failed to input parameter record " + std::to_string(c.refused + 1) + "."});
    EvaluateAll(file);
  }
}

TEST_F(ToolMakerMalformedTest, DirectoryRunningPastTheFileLoadsWhatItHolds) {
  Database model;
  model.items = {EveryKind().items[0]};
  std::string bytes = model.Bytes();
  const std::int32_t count = 0x7fffffff;
  std::memcpy(bytes.data() + 4, &count, 4);
  LoadedFile file(db, bytes, "long.dtb");
  ASSERT_TRUE(file.loaded);
  EXPECT_LE(file.keys.GetCount(), 2);
  EXPECT_FALSE(file.Messages().empty());
}

// Items whose counts cannot size anything are refused with the record error; the others still load.
TEST_F(ToolMakerMalformedTest, BadCountsAndShapesRefuseTheirItem) {
  struct Case {
    const char* name;
    Item item;
  };
  Item negativeGrid = GridItem(3, "G", 1, 1, std::vector<GridNode>(4));
  negativeGrid.count1 = -5;
  Item negativeBoundary = BoundaryItem("B", 1, {});
  negativeBoundary.count2 = -3;
  Item badDegree = NurbCurveItem(0, 0);
  badDegree.body[2] = Int(-3);
  Item negativeKnots = NurbSurfaceItem(0, 0, 0);
  negativeKnots.body[1] = Int(-5);
  Item hugeNodes = EveryKind().items[4];
  hugeNodes.count1 = 1000000;
  const Case cases[] = {{"NegativeGrid", negativeGrid},
                        {"NegativeBoundary", negativeBoundary},
                        {"NegativeDegree", badDegree},
                        {"NegativeKnotCount", negativeKnots},
                        {"HugeNodeCount", hugeNodes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database model;
    model.items = {c.item, EveryKind().items[0]};
    LoadedFile file(db, model.Bytes(), "counts.dtb");
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(file.failed, std::vector<CEntityKey>{file.keys.Elements()[0]});
    EXPECT_EQ(file.Messages(), std::vector<std::string>{"Failed to input parameter record 1."});
    EvaluateAll(file);
  }
}

TEST_F(ToolMakerMalformedTest, NotANumberRealsLoadAndEvaluateWithoutFaulting) {
  Database model = EveryKind();
  const std::uint32_t nan = 0x7fc00000u;
  for (Item& item : model.items) {
    for (std::size_t i = 0; i < item.body.size(); i += 3)
      if (item.type != 21 && item.type != 22 && item.type != 18 && item.type != 13) item.body[i] = nan;
    for (std::size_t i = 0; i < item.trailer.size(); ++i) item.trailer[i] = nan;
  }
  LoadedFile file(db, model.Bytes(), "nan.dtb");
  ASSERT_TRUE(file.loaded);
  EvaluateAll(file);
}

}  // namespace
