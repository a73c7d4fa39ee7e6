// The two evaluator factories of tessellated entities: the class registered for a type, one level deeper
// than the caller, and a logged refusal for a type without one.

#include <gtest/gtest.h>

#include "Database/DatabaseTestSupport.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/PolylineWalk.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/TessEvaluatorTestSupport.h"
#include "Runtime/Ids.h"

using testing_support::TestDatabase;

namespace {

class LineCollector : public CLogLineReceiver {
public:
  void ReceiveLogLine(int severity, CString line) override { lines.emplace_back(severity, line); }
  std::vector<std::pair<int, CString>> lines;
};

class TessEvaluatorFactoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterTessCurveEvaluators();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&collector);
    db->SetLogSink(std::move(sink));
    CEntityHolderW<CTessSimpleCurve> curve(db.get(), curveKey, CTessSimpleCurve::kTypeNumber);
  }

  LineCollector collector;
  TestDatabase db;
  CEntityKey curveKey;
};

TEST_F(TessEvaluatorFactoryTest, BothFormsBuildTheRegisteredClass) {
  EXPECT_TRUE(HasTessEvaluator(CTessSimpleCurve::kTypeNumber));
  EXPECT_TRUE(HasDisplayEvaluator(CTessSimpleCurve::kTypeNumber));
  EvaluatorHolder<EvaTessBase> machining = tess_testing::MachiningEvaluator(db.get(), curveKey, CQuaternion());
  EvaluatorHolder<EvaTessBase> display = tess_testing::DisplayEvaluator(db.get(), curveKey, 11, 14);
  EXPECT_NE(dynamic_cast<EvaTessSimpleCurve*>(machining.get()), nullptr);
  EXPECT_EQ(machining->GetDrawType(1.0f), DrawType::None);
  EXPECT_EQ(display->GetDrawType(1.0f), 11);
  EXPECT_EQ(display->GetDrawType(0.5f), 14);
}

TEST_F(TessEvaluatorFactoryTest, UnknownTypeIsLoggedAndRefusedByTheHolder) {
  CEntityKey missing(987654);
  EXPECT_EQ(CreateDisplayEvaluator(db.get(), missing, 11, 11, 0), nullptr);
  EXPECT_EQ(CreateTessEvaluator(db.get(), missing, CQuaternion(), 0), nullptr);
  ASSERT_EQ(collector.lines.size(), 2u);
  EXPECT_EQ(collector.lines[0].first, LogSeverity::Error);
  EXPECT_NE(collector.lines[0].second.Find(FormatResourceString(MessageId::CannotCreateEvaluatorForUnknown, 1)), -1);
  EvaluatorHolder<EvaTessBase> holder;
  try {
    holder.Assign(CreateDisplayEvaluator(db.get(), missing, 11, 11, 0));
    ADD_FAILURE() << "an unknown type was accepted";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::EntityWrongTypeInEvaluator));
  }
  EXPECT_FALSE(holder);
}

// The factory builds one level deeper than its caller, so a caller at 100 is refused.
TEST_F(TessEvaluatorFactoryTest, DepthGrowsByOneAtEveryLevel) {
  delete CreateDisplayEvaluator(db.get(), curveKey, 11, 11, 99);
  try {
    delete CreateDisplayEvaluator(db.get(), curveKey, 11, 11, 100);
    ADD_FAILURE() << "depth 101 was built";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::BadInputData));
  }
  // The refused evaluator gave its read access back.
  CTypedDtbObjectPtrW<CTessSimpleCurve> writer(db.get(), curveKey, false);
  EXPECT_TRUE(writer);
}

}  // namespace
