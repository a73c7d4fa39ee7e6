// The plan sheet and its controls as models: the texts a sheet keeps and stores, the controls' showing and
// writing of parameters, the pages' refusal of bad entries, the advanced page, the factory's range and the
// tessellation sheet's work-plane page.

#include <gtest/gtest.h>

#include <optional>

#include <memory>

#include "Plans/PlanTestSupport.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Messages.h"
#include "UI/EditDropTarget.h"
#include "UI/PlanDialogBase.h"
#include "UI/PlanParameterCtrl.h"
#include "UI/PlanDialogFactory.h"
#include "UI/TessellationDialog.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// A plan with a real, a bool, an int, a string, two lists and an entity input, so that the tests
// can bind each kind of control without relying on a real plan's parameters.
class CSheetTestPlan : public CPlanBase {
public:
  explicit CSheetTestPlan(std::int32_t type) : CPlanBase(type) {
    // The first expression validates the value, which %1 stands for, and the second enables the
    // control. An entry of -1 therefore compiles but is refused by "%1 > 0".
    AddRealParameter(ParameterId::MachStepover, QuantityKind::Length, 2.0, u"%1 > 0", u"true");
    AddBoolParameter(ParameterId::RedoTriangulation, false);
    // The enabling expression calls another parameter by name, so the style's control is disabled
    // while RedoTriangulation is false, which is its default.
    AddIntParameter(ParameterId::LinkDirectionStyle, 1, u"true", u"RedoTriangulation()");
    AddParameter(ParameterId::Workplane, CMacroType(CMacroType::Real, 0), QuantityKind::None, u"[r: ]", u"true",
                 u"true", 0);
    AddParameter(ParameterId::SurfaceIndices, CMacroType(CMacroType::Int, 0), QuantityKind::None, u"[i: ]", u"true",
                 u"true", 0);
    AddStringParameter(ParameterId::Caption, u"\"Sheet test\"");
    AddInput(ParameterId::Surfaces, 0);
  }
};

class PlanSheetTest : public PlanDatabaseTest {
protected:
  PlanSheetTest() {
    // Registered before the singleton is fetched, so that the entity behind the defaults is a
    // CSheetTestPlan with the parameters the tests use.
    RegisterEntityClass(kBarePlanType, [](std::int32_t t) -> CEntityBase* { return new CSheetTestPlan(t); });
    defaults = db.GetSingletonEntity(kBarePlanType);
  }

  // Reads a parameter's expression from the plan in the database, not from a sheet, so it shows
  // what was really stored. The text is copied before the entity is released, and every acquire
  // needs its release.
  CString StoredText(CEntityKey key, ParameterId id) {
    // Read access: the sheet's evaluator holds its own plan for reading.
    const CEntityBase* entity = db.AcquireEntity(key, AccessMode::Read, true);
    const CString text = dynamic_cast<const CPlanBase&>(*entity).FindParameter(id).defaultExpression;
    db.ReleaseEntity(key);
    return text;
  }

  // A sheet whose only tab holds the controls the test adds.
  struct Sheet {
    // The page gets the address of the dialog's evaluator, and the dialog gets the address of the
    // page, so a Sheet has to stay where it was built.
    explicit Sheet(CEntityDatabase& db, CEntityKey plan) : dialog(&db, plan), page(&dialog.Evaluator(), 9999, 0) {
      // Initialised before it joins the sheet, so that it binds no controls of its own.
      page.OnInitDialog();
      dialog.AddPage(&page);
    }
    // The page takes ownership. The returned reference stays usable while further controls are
    // added, because the page's list holds pointers to the controls and not the controls
    // themselves.
    CPlanParameterCtrl& Add(std::unique_ptr<CPlanParameterCtrl> control) {
      page.AddControl(std::move(control));
      return *page.Controls().back();
    }
    // Must be declared before the page: members are constructed in the order of declaration, and
    // the page's constructor is given this dialog's evaluator.
    CPlanBaseDlg dialog;
    CPlanBasePage page;
  };

  CEntityKey defaults;
};

// Follows one parameter through the three levels. A set text wins, reverting drops it, and what
// shows then is the initial text if there is one, else the plan's declared expression.
TEST_F(PlanSheetTest, TextsComeFromTheSetThenTheInitialThenTheDeclaredExpression) {
  CPlanBaseDlg sheet(&db, defaults);
  EXPECT_EQ(sheet.GetParameterText(ParameterId::PlanInstance), u"1");
  EXPECT_EQ(sheet.GetParameterText(ParameterId::MachStepover), u"2");
  EXPECT_TRUE(sheet.SetParameterText(ParameterId::MachStepover, u"3.5"));
  EXPECT_EQ(sheet.GetParameterText(ParameterId::MachStepover), u"3.5");
  sheet.RevertParameterText(ParameterId::MachStepover);
  EXPECT_EQ(sheet.GetParameterText(ParameterId::MachStepover), u"2");
  // Sets the text and also the level that a revert returns to. After the later 5, the revert gives
  // 4 and not the declared 2.
  EXPECT_TRUE(sheet.SetParameterTextAndInitial(ParameterId::MachStepover, u"4"));
  EXPECT_TRUE(sheet.SetParameterText(ParameterId::MachStepover, u"5"));
  sheet.RevertParameterText(ParameterId::MachStepover);
  EXPECT_EQ(sheet.GetParameterText(ParameterId::MachStepover), u"4");
  // A text that does not compile is kept, and says so.
  EXPECT_FALSE(sheet.SetParameterText(ParameterId::MachStepover, u"2 +"));
  EXPECT_EQ(sheet.GetParameterText(ParameterId::MachStepover), u"2 +");
  EXPECT_TRUE(sheet.SetParameterReal(ParameterId::MachStepover, 0.25));
  EXPECT_EQ(sheet.GetParameterText(ParameterId::MachStepover), u"0.25");
  EXPECT_TRUE(sheet.SetParameterInt(ParameterId::LinkDirectionStyle, 2));
  EXPECT_EQ(sheet.GetParameterText(ParameterId::LinkDirectionStyle), u"2");
}

TEST_F(PlanSheetTest, ParametersAreFoundByTheirExactName) {
  CPlanBaseDlg sheet(&db, defaults);
  CPlanEditorNames names;
  names.names = {u"machstepover", u"RedoTriangulation"};
  // Names and texts are paired by position. "machstepover" differs from the parameter's name only
  // in case and is skipped without an error, so its 9 is written nowhere and the result lists just
  // the parameter that was set.
  EXPECT_EQ(sheet.SetParametersByName(names, {u"9", u"true"}),
            std::vector<ParameterId>{ParameterId::RedoTriangulation});
  EXPECT_EQ(sheet.GetParameterText(ParameterId::MachStepover), u"2");
}

TEST_F(PlanSheetTest, EveryStoreMakesANewPlanAndLeavesTheSheetsPlan) {
  CPlanBaseDlg sheet(&db, defaults);
  EXPECT_EQ(sheet.DoModal(), CPlanBaseDlg::kIdOK);  // no tab: nothing is shown
  ASSERT_TRUE(sheet.SetParameterText(ParameterId::MachStepover, u"1.5"));
  CEntityKey first, second;
  sheet.Store(first, true, false);
  // Nothing changed since the first store, yet the second must give a new key: a store never
  // reuses the plan it made before.
  sheet.Store(second, true, false);
  ASSERT_FALSE(first.IsNull());
  EXPECT_NE(first, second);
  EXPECT_EQ(StoredText(first, ParameterId::MachStepover), u"1.5");
  EXPECT_EQ(StoredText(second, ParameterId::MachStepover), u"1.5");
  EXPECT_EQ(StoredText(defaults, ParameterId::MachStepover), u"2");
  CEntityKey prototype;
  sheet.StoreAsPrototype(prototype);
  // Besides storing a plan, StoreAsPrototype makes it the one the database returns as the
  // prototype for this plan type.
  EXPECT_EQ(db.GetPlanPrototype(kBarePlanType), prototype);
}

// Checks the direction from parameter to window: the sheet's texts are set first, then
// UpdateControls(true) evaluates them and fills the windows.
TEST_F(PlanSheetTest, ControlsShowTheirParameter) {
  Sheet sheet(db, defaults);
  ASSERT_TRUE(sheet.dialog.SetParameterText(ParameterId::LinkDirectionStyle, u"2"));
  std::vector<CPlanParameterCtrl*> radios;
  // The three buttons share one parameter and differ in their index. A button is checked when the
  // value equals its index, so the value 2 checks radios[2].
  for (int i = 0; i < 3; ++i)
    radios.push_back(&sheet.Add(
        std::make_unique<CPlanParameterRadioCtrl>(ParameterId::LinkDirectionStyle, &sheet.dialog.Evaluator(), i)));
  CPlanParameterCtrl& check =
      sheet.Add(std::make_unique<CPlanParameterButtonCtrl>(ParameterId::RedoTriangulation, &sheet.dialog.Evaluator()));
  CPlanParameterCtrl& list =
      sheet.Add(std::make_unique<CPlanParameterEditCtrl>(ParameterId::Workplane, &sheet.dialog.Evaluator()));
  ASSERT_TRUE(sheet.dialog.SetParameterText(ParameterId::Workplane, u"[r: 1, 2]"));
  sheet.page.UpdateControls(true);
  EXPECT_EQ(radios[0]->Window().check, CControlWindow::kUnchecked);
  EXPECT_EQ(radios[2]->Window().check, CControlWindow::kChecked);
  // The edit box shows a list without its brackets and type prefix.
  EXPECT_EQ(list.Window().text, u"1, 2");
  // The style's "_Enabled" function follows RedoTriangulation.
  EXPECT_FALSE(radios[0]->Window().enabled);
  EXPECT_EQ(check.Window().check, CControlWindow::kUnchecked);

  // The value 5 matches none of the indices 0 to 2, so no button may stay checked from the update
  // before.
  ASSERT_TRUE(sheet.dialog.SetParameterText(ParameterId::LinkDirectionStyle, u"5"));
  // This text does not compile, which has two effects: the check box has no value to show and
  // becomes indeterminate, and the style's enabling function, which calls this parameter, cannot
  // be evaluated.
  ASSERT_FALSE(sheet.dialog.SetParameterText(ParameterId::RedoTriangulation, u"("));
  sheet.page.UpdateControls(true);
  for (CPlanParameterCtrl* radio : radios) EXPECT_EQ(radio->Window().check, CControlWindow::kUnchecked);
  EXPECT_EQ(check.Window().check, CControlWindow::kIndeterminate);
  // An enabling function that cannot run leaves the control enabled.
  EXPECT_TRUE(radios[0]->Window().enabled);
}

TEST_F(PlanSheetTest, ChoicesAndRadioGroupsBindTheirOwnControls) {
  CPlanBaseDlg dialog(&db, defaults);
  // The group and the choices are declared before the controls are bound, because they decide
  // which kind of control BindParameterControl makes. Without them an int or a string would have
  // no captions or entries to offer.
  dialog.SetParameterRadioGroup(ParameterId::LinkDirectionStyle, {u"Along", u"Across", u"Both"});
  dialog.SetParameterChoices(ParameterId::Caption, {u"Other", u"Sheet test"});
  CPlanBasePage page(&dialog.Evaluator(), 9999, 0);
  page.OnInitDialog();
  dialog.AddPage(&page);
  for (const ParameterId id : {ParameterId::LinkDirectionStyle, ParameterId::Caption, ParameterId::RedoTriangulation,
                               ParameterId::MachStepover})
    page.BindParameterControl(id);
  ASSERT_TRUE(dialog.SetParameterText(ParameterId::RedoTriangulation, u"true"));  // the style's "_Enabled" function
  ASSERT_TRUE(dialog.SetParameterText(ParameterId::Caption, u"\"Sheet test\""));
  page.UpdateControls(true);
  const auto& controls = page.Controls();
  // Four parameters give six controls, because the radio group makes one button for each of its
  // three captions. The controls follow the order in which the parameters were bound.
  ASSERT_EQ(controls.size(), 6u);
  using Kind = CPlanParameterCtrl::Kind;
  const Kind kinds[] = {Kind::Radio, Kind::Radio, Kind::Radio, Kind::ComboBox, Kind::CheckBox, Kind::Edit};
  for (std::size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i]->GetKind(), kinds[i]) << i;
  // The style is 1: the second button; the caption selects the first entry that begins with its text.
  EXPECT_EQ(controls[0]->Window().caption, u"Along");
  EXPECT_EQ(controls[1]->Window().check, CControlWindow::kChecked);
  EXPECT_EQ(controls[3]->Window().selection, 1);

  // A click on the third button: it is checked, and the index is the parameter's text; its own text stays.
  CControlWindow clicked;
  clicked.check = CControlWindow::kChecked;
  // Edit stands for the user's action and hands over the window's new state, and Apply then writes
  // it to the sheet. The other buttons of the group must follow: the second one loses its check.
  controls[2]->Edit(clicked);
  controls[2]->Apply();
  EXPECT_EQ(dialog.GetParameterText(ParameterId::LinkDirectionStyle), u"2");
  EXPECT_EQ(controls[2]->Window().caption, u"Both");
  EXPECT_EQ(controls[1]->Window().check, CControlWindow::kUnchecked);
  EXPECT_EQ(controls[2]->Window().check, CControlWindow::kChecked);
  CControlWindow chosen;
  chosen.selection = 0;
  chosen.text = u"Other";
  // The chosen entry is plain text, but the parameter is a string expression, so the text written
  // gets quotes around it.
  controls[3]->Edit(chosen);
  controls[3]->Apply();
  EXPECT_EQ(dialog.GetParameterText(ParameterId::Caption), u"\"Other\"");
}

TEST_F(PlanSheetTest, PagesShowToolTipsOnlyWhenTheSettingAsksForThem) {
  EXPECT_FALSE(CPlanBasePage(nullptr, 9999, 0).ToolTipsEnabled());
  auto backend = std::make_shared<CMapSettingsBackend>();
  ASSERT_TRUE(backend->Write(SettingsRoot::Maker, u"6.0\\Settings\\Debug", u"EnableParameterToolTips", u"1"));
  KernelSettings::InstallBackend(backend);
  // The setting is read into a local so that the backend can be removed before the check.
  // KernelSettings is not part of the fixture, and a backend left installed would reach later
  // tests.
  const bool enabled = CPlanBasePage(nullptr, 9999, 0).ToolTipsEnabled();
  KernelSettings::InstallBackend(nullptr);
  EXPECT_TRUE(enabled);
}

// Separates a text that is merely in the window from an entry made through Edit. Only the latter
// marks the control as modified, and Apply writes nothing without that mark.
TEST_F(PlanSheetTest, OnlyAnEditedControlWritesItsEntry) {
  Sheet sheet(db, defaults);
  CPlanParameterCtrl& stepover =
      sheet.Add(std::make_unique<CPlanParameterEditCtrl>(ParameterId::MachStepover, &sheet.dialog.Evaluator()));
  CPlanParameterCtrl& list =
      sheet.Add(std::make_unique<CPlanParameterEditCtrl>(ParameterId::Workplane, &sheet.dialog.Evaluator()));
  CPlanParameterCtrl& caption =
      sheet.Add(std::make_unique<CPlanParameterEditCtrl>(ParameterId::Caption, &sheet.dialog.Evaluator()));
  sheet.page.UpdateControls(true);
  stepover.Window().text = u"7";  // drawn into the window without the user: not an entry
  stepover.Apply();
  EXPECT_EQ(sheet.dialog.GetParameterText(ParameterId::MachStepover), u"2");

  struct Case {
    CPlanParameterCtrl* control;
    ParameterId id;
    const char16_t* entered;
    const char16_t* written;
  };
  // Each kind of parameter turns the entry into an expression in its own way. A number is taken as
  // typed, a list gets its brackets and the prefix r:, and a string is quoted with its inner
  // quotes escaped, so a "b" becomes "a \"b\"".
  for (const Case& c : {Case{&stepover, ParameterId::MachStepover, u"7", u"7"},
                        Case{&list, ParameterId::Workplane, u"1, 2", u"[r:1, 2 ]"},
                        Case{&caption, ParameterId::Caption, u"a \"b\"", u"\"a \\\"b\\\"\""}}) {
    CControlWindow entered;
    entered.text = c.entered;
    c.control->Edit(entered);
    EXPECT_TRUE(c.control->IsModified());
    c.control->Apply();
    EXPECT_EQ(sheet.dialog.GetParameterText(c.id), c.written) << c.id;
    EXPECT_FALSE(c.control->IsModified());
  }
  // Reverting works even after the entry was applied: the 7 already in the sheet gives way to the
  // declared 2, and the window is refreshed with it.
  stepover.Revert();
  EXPECT_EQ(sheet.dialog.GetParameterText(ParameterId::MachStepover), u"2");
  EXPECT_EQ(stepover.Window().text, u"2");
}

// Data exchange goes through two gates, first compiling the entry and then the parameter's
// validity expression. The page must keep which control failed, so that the sheet can stay on it.
TEST_F(PlanSheetTest, APageRefusesFormulasThatDoNotCompileOrValidate) {
  Sheet sheet(db, defaults);
  CPlanParameterCtrl& stepover =
      sheet.Add(std::make_unique<CPlanParameterEditCtrl>(ParameterId::MachStepover, &sheet.dialog.Evaluator()));
  sheet.page.UpdateControls(true);
  struct Case {
    const char16_t* entered;
    bool accepted;
    int message;
  };
  // "2 +" does not compile and brings message 327. "-1" compiles but breaks "%1 > 0" and leaves
  // the message empty. "3" passes. All entries go through the same control, so the last one also
  // shows that an accepted entry clears the earlier failure.
  for (const Case& c : {Case{u"2 +", false, 327}, Case{u"-1", false, 0}, Case{u"3", true, 0}}) {
    CControlWindow entered;
    entered.text = c.entered;
    stepover.Edit(entered);
    EXPECT_EQ(sheet.page.DoDataExchange(true), c.accepted) << CString(c.entered).ToUtf8();
    EXPECT_EQ(sheet.page.FailureMessage(), c.message ? LoadResourceString(c.message) : CString());
    // The index of the failing control on the page, 0 for the only one here, or -1 when the page
    // accepts.
    EXPECT_EQ(sheet.page.FailedControl(), c.accepted ? -1 : 0);
  }
  CEntityKey stored;
  sheet.dialog.Store(stored, false, false);
  EXPECT_EQ(StoredText(stored, ParameterId::MachStepover), u"3");
}

TEST_F(PlanSheetTest, TheAdvancedPageListsEveryParameterButEntities) {
  CPlanBaseDlg sheet(&db, defaults);
  CPlanAdvancedParameterPage& page = sheet.AdvancedPage();
  EXPECT_EQ(page.Sheet(), &sheet);
  page.OnInitDialog();
  page.UpdateControls(true);
  // The count comes from the plan itself, so parameters inherited from the base class are
  // included. Entity parameters and those with an input, such as Surfaces, are left out because
  // they have no formula to edit as text.
  std::size_t expected = 0;
  for (const auto& [id, parameter] : sheet.Evaluator().Plan().Parameters())
    expected += parameter.type.GetBase() != CMacroType::Entity && !sheet.Evaluator().Plan().HasInput(id);
  ASSERT_EQ(page.Controls().size(), expected);
  for (const auto& control : page.Controls()) {
    if (control->ParameterId() != ParameterId::Workplane) continue;
    // The columns start with the parameter's name and its type, and end with its expression as it
    // is stored, here with the brackets that an edit box would hide.
    EXPECT_EQ(control->Window().columns, (std::vector<CString>{u"Workplane", u"real", u"", u"[r: ]"}));
  }
  // Const and Sorted each add a word, Singlet adds none. A base type outside the known ones, such
  // as 9, gives a fixed text instead of failing.
  EXPECT_EQ(AdvancedTypeText(CMacroType::Const | CMacroType::Sorted | CMacroType::Singlet, CMacroType::Int),
            u"constant sorted int");
  EXPECT_EQ(AdvancedTypeText(0, 9), u"unknown_type");
}

TEST_F(PlanSheetTest, TheFactoryCoversTheDialogRangeOnly) {
  struct Case {
    std::int32_t type;
    bool dialog;
  };
  // 5124 and 5226 lie inside the range, 5123 and 5227 just outside it. 5128 and 5195 are
  // numerically inside and are excluded only by IsPlanTypeWithoutDialog, so a check of the range
  // alone would not do.
  for (const Case& c : {Case{5124, true}, Case{5226, true}, Case{5227, false}, Case{5123, false}, Case{5128, false},
                        Case{5195, false}, Case{5141, true}})
    EXPECT_EQ(!IsPlanTypeWithoutDialog(c.type) && c.type >= kFirstDialogPlanType && c.type <= kLastDialogPlanType,
              c.dialog)
        << c.type;
  EXPECT_NE(CreatePlanDialog(&db, defaults), nullptr);
}

class TessellationSheetTest : public PlanSheetTest {
protected:
  // Returns a sheet whose work-plane page is already initialised. The text is set before
  // OnInitDialog, since the page fills its list from the parameter at that moment. This name hides
  // the Sheet struct of the base fixture.
  std::unique_ptr<CTessellationDlg> Sheet(const char16_t* workplane) {
    auto sheet = std::make_unique<CTessellationDlg>(&db, defaults);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(sheet->SetParameterText(ParameterId::Workplane, workplane));
    sheet->WorkPlanePage().OnInitDialog();
    return sheet;
  }
};

TEST_F(TessellationSheetTest, TheWorkPlanePageListsTheSteps) {
  using Page = CTessellationWorkPlanePage;
  auto empty = Sheet(u"[r: ]");
  EXPECT_TRUE(empty->WorkPlanePage().Items().empty());
  EXPECT_FALSE(empty->WorkPlanePage().IsButtonEnabled(Page::kListButton));
  EXPECT_FALSE(empty->WorkPlanePage().IsButtonEnabled(Page::kSelectionButton));

  // Ten values make two steps of five: a shift by 10 along x, then a turn of 90° about z. The page
  // lists one line for each step, in the order of the values.
  auto two = Sheet(u"[r: 1, 10, 0, 0, 0, 0, 0, 0, 1, 90]");
  Page& page = two->WorkPlanePage();
  ASSERT_EQ(page.Items().size(), 2u);
  EXPECT_TRUE(page.Items()[0].str().starts_with(u"Translate "));
  EXPECT_TRUE(page.Items()[1].str().starts_with(u"Rotate "));
  EXPECT_TRUE(page.IsButtonEnabled(Page::kListButton));
  // The list button needs only a filled list, while the selection button also needs a selected
  // line, which the page does not choose by itself.
  EXPECT_FALSE(page.IsButtonEnabled(Page::kSelectionButton));
  page.SelectItem(1);
  EXPECT_TRUE(page.IsButtonEnabled(Page::kSelectionButton));

  // A reset must reach both sides: the page's lines go, and the parameter becomes an empty list
  // that still evaluates, here to 0 values, rather than an empty text.
  page.OnReset();
  EXPECT_TRUE(page.Items().empty());
  EXPECT_EQ(two->GetParameterText(ParameterId::Workplane), u"[r: ]");
  RealList values;
  ASSERT_TRUE(two->Evaluator().GetListParameter(ParameterId::Workplane, values));
  EXPECT_EQ(values.GetCount(), 0);
  EXPECT_EQ(two->PageTemplates(), (std::vector<std::int32_t>{6992, 6989}));
}

TEST_F(TessellationSheetTest, TheRedoControlNeedsRedoSurfacesAndIndices) {
  const CEntityKey surfaces = Create(kBarePlanType);
  struct Case {
    const char16_t* redo;
    bool withSurfaces;
    const char16_t* indices;
    bool visible;
  };
  // The first case meets all three conditions, and each of the others drops exactly one: the redo
  // flag, the surface indices or the surfaces. An empty index list counts as having none.
  for (const Case& c : {Case{u"true", true, u"[i: 1]", true}, Case{u"false", true, u"[i: 1]", false},
                        Case{u"true", true, u"[i: ]", false}, Case{u"true", false, u"[i: 1]", false}}) {
    // A new sheet for each case, so that no input entity or text carries over. All of it is set
    // before OnInitDialog, after which the visibility is read.
    CTessellationDlg sheet(&db, defaults);
    ASSERT_TRUE(sheet.SetParameterText(ParameterId::RedoTriangulation, c.redo));
    ASSERT_TRUE(sheet.SetParameterText(ParameterId::SurfaceIndices, c.indices));
    if (c.withSurfaces) sheet.AddInputEntity(ParameterId::Surfaces, surfaces);
    sheet.OnInitDialog();
    EXPECT_EQ(sheet.IsRedoControlVisible(), c.visible);
  }
}

}  // namespace

namespace {

// Dropping on an edit box: Unicode text first, then narrow text, then the first file's path, as the box's whole
// new entry, written to the plan; an offer of nothing the box takes is refused.
TEST_F(PlanSheetTest, AnEditBoxTakesDroppedTextOrTheFirstFile) {
  Sheet sheet(db, defaults);
  // Add returns the base class, but the drop target belongs to the edit control, hence the cast.
  // It throws if the control is of another kind.
  auto& edit = dynamic_cast<CPlanParameterEditCtrl&>(
      sheet.Add(std::make_unique<CPlanParameterEditCtrl>(ParameterId::Caption, &sheet.dialog.Evaluator())));
  sheet.page.UpdateControls(true);
  CEditCtrlDropTarget& target = edit.DropTarget();
  // Builds what a drag source offers. An absent optional means that the format is not offered at
  // all, which is different from offering an empty text.
  const auto offer = [](std::optional<CString> unicode, std::optional<std::string> narrow, std::vector<CString> files) {
    CDropData data;
    data.unicodeText = std::move(unicode);
    data.narrowText = std::move(narrow);
    data.files = std::move(files);
    return data;
  };
  // The cases run in this order on one box. The last offers nothing, so the text expected there is
  // the path left by the case before it. The narrow bytes C3 A4 are UTF-8 for ä.
  const struct {
    const char* name;
    CDropData data;
    DropEffect effect;
    DropResult result;
    const char16_t* text;  // the sheet's text afterwards
  } cases[] = {
      {"unicode over the rest", offer(CString(u"Über"), std::string("narrow"), {u"/tmp/a.stl"}), DropEffect::Copy,
       DropResult::Ok, u"\"Über\""},
      {"narrow text", offer(std::nullopt, std::string("Plan \xC3\xA4"), {}), DropEffect::Copy, DropResult::Ok,
       u"\"Plan ä\""},
      {"the first of two files", offer(std::nullopt, std::nullopt, {u"/home/u/part one.stl", u"/tmp/b.stl"}),
       DropEffect::Copy, DropResult::Ok, u"\"/home/u/part one.stl\""},
      {"nothing to take", offer(std::nullopt, std::nullopt, {}), DropEffect::None, DropResult::Unexpected,
       u"\"/home/u/part one.stl\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as Copy, so that a refusal shows only if DragEnter really writes None into it.
    DropEffect effect = DropEffect::Copy;
    // Refusing an offer is not an error while dragging: DragEnter and DragOver still return Ok and
    // report the refusal through the effect. DragOver gets no data and must remember what
    // DragEnter decided. Only Drop returns Unexpected.
    EXPECT_EQ(target.DragEnter(&c.data, &effect), DropResult::Ok);
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(target.DragOver(&effect), DropResult::Ok);
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(target.Drop(&c.data, &effect), c.result);
    // A drop ends the drag, so the remembered effect is cleared whether or not the drop was taken,
    // and the next drag starts afresh.
    EXPECT_EQ(target.CurrentEffect(), DropEffect::None);
    EXPECT_EQ(sheet.dialog.GetParameterText(ParameterId::Caption), CString(c.text));
    target.DragLeave();
  }
  DropEffect effect = DropEffect::None;
  // A missing data or effect pointer is reported as InvalidArgument, which is distinct from the
  // Unexpected of an offer without a usable format.
  EXPECT_EQ(target.DragEnter(nullptr, &effect), DropResult::InvalidArgument);
  EXPECT_EQ(target.DragOver(nullptr), DropResult::InvalidArgument);
  EXPECT_EQ(target.Drop(nullptr, &effect), DropResult::InvalidArgument);
  EXPECT_EQ(target.Drop(&cases[0].data, nullptr), DropResult::InvalidArgument);
  // The box is no longer modified: the drop was written as when the user leaves it.
  EXPECT_FALSE(edit.IsModified());
}

}  // namespace
