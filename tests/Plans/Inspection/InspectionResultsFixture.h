#pragma once
// A results plan over a point table written by the test: its output, its results in order and the log.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Database/EntityAttributesHolder.h"
#include "Database/TessCollection.h"
#include "Plans/Inspection/InspectionResultsPlan.h"
#include "Runtime/Ids.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Inspection/InspectionResult.h"
#include "tests/Plans/PlanTestSupport.h"

namespace inspection_test {

// A filled row as the control leaves it: the row number, the name, start, end, measured point, four unread
// numbers, then `label` (nothing when empty).
inline std::string FilledRow(int n, const std::string& name, const CVector3f& s, const CVector3f& e,
                             const CVector3f& m, const std::string& label) {
  std::string row = std::to_string(n) + " " + name;
  for (const CVector3f* p : {&s, &e, &m})
    for (const float c : {p->x, p->y, p->z}) row += " " + FormatReal(c, 6, false, u".", true, false).ToUtf8();
  row += " 0 0 0 0";
  if (!label.empty()) row += " " + label;
  return row + "\r\n";
}

class InspectionResultsTest : public plan_test::PlanDatabaseTest {
protected:
  // A results plan reading `table` (the file is written when the text is not null).
  CEntityKey ResultsPlan(const std::string* table, const std::string& fileName = "part.tab") {
    const std::filesystem::path path = folder / fileName;
    if (table) folder.Write(fileName, *table);
    const CEntityKey plan = CreatePlanWithOutputs(CInspectionResultsPlan::kTypeNumber, [&](CPlanBase& p) {
      EXPECT_TRUE(p.SetDefaultExpression(ParameterId::InspectionResultsFileName,
                                         u"\"" + CString::FromUtf8(path.string()).str() + u"\""));
    });
    return plan;
  }
  void SetParameter(CEntityKey plan, ParameterId id, const CString& expression) {
    Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.SetDefaultExpression(id, expression)); });
  }
  CEntityKey Output(CEntityKey plan) {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKey(ParameterId::InspectionResults);
  }
  EntityList Members(CEntityKey plan) {
    return CTypedDtbObjectPtrR<CInspectionResultsCollection>(&db, Output(plan), true)->members;
  }
  // Runs the plan on a fresh evaluator; the results read back.
  bool Run(CEntityKey plan) { return EvaInspectionResultsPlan(&db, plan).Execute(nullptr); }
  struct Seen {
    std::string name, label;
    double deviation = 0.0;
    bool oversize = false, inTolerance = false;
    CVector3f correctedEnd, measured;
  };
  Seen Result(CEntityKey key) {
    Seen seen;
    {
      const CTypedDtbObjectPtrR<CInspectionResult> r(&db, key, true);
      seen = {"", r->GetLabel().ToUtf8(), r->GetDeviation(), r->IsOversize(), r->IsInTolerance(), r->GetCorrectedEnd(),
              r->GetMeasuredPoint()};
    }
    const CEntityAttributesHolderR attributes(&db, key, true);
    if (attributes) seen.name = attributes->GetName().ToUtf8();
    return seen;
  }
  std::vector<Seen> Results(CEntityKey plan) {
    std::vector<Seen> all;
    for (const CEntityKey& key : Members(plan)) all.push_back(Result(key));
    return all;
  }
  std::string Log() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text.ToUtf8() + "\n";
    return text;
  }
};

}  // namespace inspection_test
