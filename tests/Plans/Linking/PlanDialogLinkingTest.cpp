// The linking plan dialogs as models: their pages by template number, the defaults they register, and the
// direction previews drawn through a context that records its lines and arrow heads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "UI/PlanDialogLinking.h"
#include "UI/PlanDialogPages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// Stands in for a real drawing surface. It overrides just the line and triangle calls, so arcs and
// arrows drawn through the base class arrive here broken down into those two, and the tests can
// count and locate them.
struct Recorder : CDrawContext {
  struct Line {
    CVector2d from, to;
  };
  void DrawLine(const CVector2d& from, const CVector2d& to) override { lines.push_back({from, to}); }
  // Only the first corner is kept, as an arrow passes its tip there. The tests on arrow positions
  // depend on that corner order.
  void DrawTriangle(const CVector2d& a, const CVector2d&, const CVector2d&) override { heads.push_back(a); }
  std::vector<Line> lines;
  std::vector<CVector2d> heads;
};

class PlanDialogLinkingTest : public PlanDatabaseTest {
protected:
  // A null passes key leaves the input unset, which is the state the page tests and the empty
  // previews work with.
  CEntityKey Linking(std::int32_t type, std::initializer_list<std::pair<ParameterId, const char16_t*>> values = {},
                     CEntityKey passes = {}) {
    const CEntityKey plan = Create(type);
    Edit(plan, [&](CPlanBase& p) {
      if (!passes.IsNull()) p.SetInputKey(ParameterId::MachiningPasses, passes);
      for (const auto& [id, text] : values) EXPECT_TRUE(p.SetDefaultExpression(id, text)) << id;
    });
    return plan;
  }

  // The page order is kept, so comparing the result with a list checks the sequence of the pages
  // as well as their presence.
  static std::vector<std::int32_t> Numbers(const std::vector<CPlanBasePage*>& pages) {
    std::vector<std::int32_t> numbers;
    for (const CPlanBasePage* page : pages) numbers.push_back(page->TemplateNumber());
    return numbers;
  }
};

TEST_F(PlanDialogLinkingTest, PagesByPlanType) {
  using Numbers_ = std::vector<std::int32_t>;
  // The trailing underscore keeps the alias from hiding the fixture's Numbers function, which the
  // loop below calls.
  const Numbers_ gridExtra = {6986, 7000, 7252, 7004}, areaExtra = {6986, 7000, 7009};
  struct Case {
    std::int32_t type;
    Numbers_ tabs, extra;
  };
  const Case cases[] = {
      {5163, {6974, 7260, 6977, 6961, 6983, 6980, 7256}, gridExtra},
      {5164, {6974, 7260, 6977, 6961, 6983, 6980, 7256}, gridExtra},
      {5165, {6974, 7260, 6977, 6961, 6983, 6980, 7256}, gridExtra},
      {5167, {6974, 7260, 6977, 6961, 6983, 6980, 7256}, gridExtra},
      {5166, {7017, 7260, 6977, 6961, 6983, 6980, 7256}, gridExtra},
      {5152, {6726, 7270, 6977, 6961, 6983, 6980, 7256}, gridExtra},
      {5186, {6715, 7260, 6977, 6961, 6983, 6980, 7256}, gridExtra},
      {5149, {6724, 7209, 7202, 6977, 7028, 7256}, areaExtra},
      {5217, {6724, 7209, 7202, 6977, 7028, 7256}, areaExtra},
      {5196, {6724, 7209, 7202, 6977, 7258, 7256}, areaExtra},
      {5148, {7215, 7270, 6977, 7002, 7256}, {6986, 7000, 7253, 7211}},
      {5223, {7581}, {}},
      {5215, {}, {}},
  };
  for (const Case& c : cases) {
    const auto dialog = CreatePlanDialog(&db, Linking(c.type));
    // This check has to end the test, because the following lines dereference the dialog.
    ASSERT_NE(dialog, nullptr) << c.type;
    EXPECT_EQ(Numbers(dialog->Tabs()), c.tabs) << c.type;
    EXPECT_EQ(Numbers(dialog->ExtraPages()), c.extra) << c.type;
    // Having no pages is not what sets type 5215 apart: 5223 has no extra pages and is still a
    // general linker dialog. The cast checks the class separately from the page lists.
    EXPECT_EQ(dynamic_cast<CGeneralLinkerDlg*>(dialog.get()) != nullptr, c.type != 5215) << c.type;
  }
  // A plan of the range without a class of its own gets the plain sheet.
  const auto plain = CreatePlanDialog(&db, Create(kBarePlanType));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<CGeneralLinkerDlg*>(plain.get()), nullptr);
}

// Takes the auto-save answer from its constructor in place of the setting, so a test can run both
// answers without touching any stored configuration.
class AutoSavingDialog : public CRasterLinkingDlg {
public:
  AutoSavingDialog(CEntityDatabase* database, CEntityKey plan, bool autoSave)
      : CRasterLinkingDlg(database, plan), autoSave_(autoSave) {}

protected:
  bool AutoSaveAsDefaults() const override { return autoSave_; }

private:
  bool autoSave_;
};

TEST_F(PlanDialogLinkingTest, DefaultsAreAlsoTheCommonParametersLinkers) {
  const CEntityKey raster = Linking(5163);
  CRasterLinkingDlg dialog(&db, raster);
  // Saving registers the plan's own key, not a copy, as the prototype of its type and also of type
  // 5215. Both lookups below must therefore return the very same key.
  dialog.SaveAsDefaults();
  EXPECT_EQ(db.GetPlanPrototype(5163), raster);
  EXPECT_EQ(db.GetPlanPrototype(5215), raster);

  // A stored plan is the defaults of both only when it is saved as defaults and the setting asks for it.
  for (bool autoSave : {false, true})
    for (bool saveAsDefaults : {false, true}) {
      // Each round stores a new plan. Until the last round, where both flags are true, the
      // prototypes stay at the raster plan saved above, so the comparisons are false for the first
      // three combinations.
      AutoSavingDialog storing(&db, Linking(5163), autoSave);
      CEntityKey stored;
      storing.Store(stored, false, saveAsDefaults);
      // The key is filled in by the call. A null one would make the comparisons below say nothing
      // about the stored plan.
      ASSERT_FALSE(stored.IsNull());
      EXPECT_EQ(db.GetPlanPrototype(5215) == stored, autoSave && saveAsDefaults);
      EXPECT_EQ(db.GetPlanPrototype(5163) == stored, autoSave && saveAsDefaults);
    }
}

TEST_F(PlanDialogLinkingTest, ArcsAreFourChordsAndArrowsEndInTheirHead) {
  Recorder context;
  // The end angle is pi, so the half circle of radius 2 splits into four chords of 45 degrees. The
  // second one ends at 90 degrees, which is the point (0, 2) checked below, and the last ends at
  // (-2, 0).
  context.DrawArc({0, 0}, 2, 0, std::acos(-1.0));
  ASSERT_EQ(context.lines.size(), 4u);
  EXPECT_NEAR(context.lines.front().from.x, 2, 1e-12);
  EXPECT_NEAR(context.lines.back().to.x, -2, 1e-12);
  EXPECT_NEAR(context.lines[1].to.x, 0, 1e-12);
  EXPECT_NEAR(context.lines[1].to.y, 2, 1e-12);
  context.DrawArrow({0, 0}, {3, 4}, 1);
  ASSERT_EQ(context.heads.size(), 1u);
  // The comparison is exact, unlike those for the arc, so the end point must reach the head
  // unchanged and not be recomputed from the arrow's direction and length.
  EXPECT_EQ(context.heads[0], (CVector2d{3, 4}));
}

TEST_F(PlanDialogLinkingTest, PreviewsFollowTheDirectionSettings) {
  // Without passes the raster and spiral previews draw nothing; the radial one needs none.
  for (std::int32_t type : {5163, 5164, 5167}) {
    Recorder context;
    // The dialog is created directly as the general class, so the preview must be chosen from the
    // plan's type and not from a derived dialog.
    CGeneralLinkerDlg(&db, Linking(type)).DrawDirectionPreview(context, 150);
    EXPECT_TRUE(context.lines.empty()) << type;
  }
  Recorder radial;
  CGeneralLinkerDlg(&db, Linking(5165)).DrawDirectionPreview(radial, 150);
  EXPECT_EQ(radial.heads.size(), 9u);
  Recorder other;
  CGeneralLinkerDlg(&db, Linking(5149)).DrawDirectionPreview(other, 150);
  EXPECT_TRUE(other.lines.empty());

  // Raster passes at angle 0: one way, every arrow heads the same way; alternating, every second one back.
  const CEntityKey passes = Create(5124);
  struct Case {
    const char16_t* style;
    const char16_t* reverse;
    // One entry per arrow in drawing order, so the comparison also fixes their number at five.
    std::vector<bool> rightwards;
  };
  // Style 0 sends all arrows one way and the reverse flag turns them all round. Style 1
  // alternates, beginning to the right.
  const Case cases[] = {{u"0", u"false", {true, true, true, true, true}},
                        {u"0", u"true", {false, false, false, false, false}},
                        {u"1", u"false", {true, false, true, false, true}}};
  for (const Case& c : cases) {
    Recorder context;
    CGeneralLinkerDlg(&db, Linking(5163, {{ParameterId::LinkDirectionStyle, c.style}, {ParameterId::LinkReverseDirection, c.reverse}}, passes)).DrawDirectionPreview(context, 150);
    std::vector<bool> rightwards;
    // The preview is drawn at size 150, so 75 is its middle: a tip beyond it belongs to an arrow
    // that heads right.
    for (const CVector2d& head : context.heads) rightwards.push_back(head.x > 75);
    EXPECT_EQ(rightwards, c.rightwards) << CString(c.style).ToUtf8() << CString(c.reverse).ToUtf8();
  }
}

}  // namespace

namespace {

TEST_F(PlanDialogLinkingTest, EveryDeclaredParameterIsOnExactlyOnePage) {
  // Type 5215 is left out because its dialog is not a general linker dialog, and the cast below
  // would yield null.
  for (const std::int32_t type : {5163, 5164, 5165, 5167, 5166, 5152, 5186, 5149, 5217, 5196, 5148, 5223}) {
    const CEntityKey plan = Linking(type);
    auto dialog = CreatePlanDialog(&db, plan);
    auto* linking = dynamic_cast<CGeneralLinkerDlg*>(dialog.get());
    ASSERT_NE(linking, nullptr) << type;
    std::vector<ParameterId> declared;
    {
      // The inner block ends the read hold on the plan before the dialog is asked for its page
      // parameters.
      CEntityHolderR<CPlanBase> p(&db, plan, true);
      for (const auto& [id, parameter] : p->Parameters()) declared.push_back(id);
    }
    std::vector<ParameterId> shown;
    const std::size_t pages = linking->PageTemplates().size();
    for (std::size_t i = 0; i < pages; ++i) {
      // A template without groups could show no parameters, so it is reported by number here and
      // not just as a gap in the final comparison.
      EXPECT_FALSE(PageGroups(linking->PageTemplates()[i]).empty()) << "template " << linking->PageTemplates()[i];
      const std::vector<ParameterId> on = linking->PageParameters(i);
      shown.insert(shown.end(), on.begin(), on.end());
    }
    // The page lists come in page order, so they are sorted into the order of the declared ids.
    // Duplicates are kept on purpose: a parameter on two pages makes the list too long, and one on
    // no page makes it too short.
    std::sort(shown.begin(), shown.end(), CPlanBase::IdOrder());
    EXPECT_EQ(shown, declared) << "type " << type;
  }
}

TEST_F(PlanDialogLinkingTest, ParametersFallInTheGroupOfTheirNames) {
  struct Case {
    const char16_t* name;
    PlanPageGroup group;
  };
  // The names are matched as text, without any plan. "LinkSafeZ" goes to the retract group while
  // "LinkSafeZExtra" falls through to Other, and "Pi" ends there because no rule fits it.
  const Case cases[] = {
      {u"LinkDirectionStyle", PlanPageGroup::Direction}, {u"LinkORSameLevelOverlap", PlanPageGroup::Direction},
      {u"LinkRFMinPassLength", PlanPageGroup::Refurbish},  {u"LinkVerticalLeadInRadius", PlanPageGroup::Leads},
      {u"SurfaceRampAngle", PlanPageGroup::SurfaceLinks},  {u"LinkRetractStyle", PlanPageGroup::Retract},
      {u"LinkSafeZ", PlanPageGroup::Retract},              {u"LinkWanderInitialOffset", PlanPageGroup::Wander},
      {u"LinkStartX", PlanPageGroup::Start},               {u"ToolCornerRadius", PlanPageGroup::Tool},
      {u"ShaftProfileEnable", PlanPageGroup::Shaft},       {u"MachStepover", PlanPageGroup::Machining},
      // A whole-name rule does not claim longer names.
      {u"LinkSafeZExtra", PlanPageGroup::Other},           {u"Pi", PlanPageGroup::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupOfParameter(c.name), c.group) << CString(c.name).ToUtf8();
}

// The raster dialog's strategy page shows the direction values, not the leads the next page shows.
TEST_F(PlanDialogLinkingTest, AGroupIsShownByTheFirstPageListingIt) {
  auto dialog = CreatePlanDialog(&db, Linking(5163));
  // Casting to a reference throws if the dialog is of another class, so the test stops without a
  // null check.
  auto& raster = dynamic_cast<CGeneralLinkerDlg&>(*dialog);
  const auto has = [](const std::vector<ParameterId>& ids, ParameterId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  // The indexes follow the tab order of the raster dialog: 0 is template 6974, 1 is 7260, 4 is
  // 6983 and 6 is 7256. Reordering the tabs changes both these indexes and which page gets a group
  // that several list.
  EXPECT_TRUE(has(raster.PageParameters(0), ParameterId::LinkDirectionStyle));
  EXPECT_FALSE(has(raster.PageParameters(0), ParameterId::LinkVerticalLeadInRadius));
  EXPECT_TRUE(has(raster.PageParameters(1), ParameterId::LinkVerticalLeadInRadius));
  // 7256 lists the wander too, but page 6983 shows it first.
  EXPECT_FALSE(has(raster.PageParameters(6), ParameterId::LinkWanderInitialOffset));
  EXPECT_TRUE(has(raster.PageParameters(4), ParameterId::LinkWanderInitialOffset));
}

}  // namespace
