#pragma once
// Plan dialogs without a window: a property sheet on one plan holds its pages by template number, the pages
// that are tabs and those kept aside as extra pages, the parameter texts set through it, stores a new plan from
// them, makes it the defaults of its type and draws the plan's picture through a drawing context. The sheet
// view module shows these models where a screen exists; the kernel itself has no window.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Coordinates.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanEditor.h"
#include "UI/PlanParameterCtrl.h"

class CEntityDatabase;
class CPlanBaseDlg;

// What a plan picture is drawn with.
class CDrawContext {
public:
  virtual ~CDrawContext() = default;
  virtual void DrawLine(const CVector2d& from, const CVector2d& to) = 0;
  virtual void DrawTriangle(const CVector2d& a, const CVector2d& b, const CVector2d& c) = 0;

  // An arc as four chords from angle `from` to angle `to` (radians, counter-clockwise positive).
  void DrawArc(const CVector2d& centre, double radius, double from, double to);
  // A line ending in a filled triangular head of the size at `to`.
  void DrawArrow(const CVector2d& from, const CVector2d& to, double headSize);
};

// One page from a dialog template; its controls bind to the plan's parameters by string id. The kernel holds
// no templates: a page binds a control to each parameter its sheet gives it, a check box for a bool and an
// edit box for any other.
class CPlanBasePage {
public:
  CPlanBasePage(EvaPlan* evaluator, std::int32_t templateNumber, std::int32_t captionId);
  virtual ~CPlanBasePage();
  CPlanBasePage(const CPlanBasePage&) = delete;
  CPlanBasePage& operator=(const CPlanBasePage&) = delete;

  std::int32_t TemplateNumber() const { return templateNumber_; }
  std::int32_t CaptionId() const { return captionId_; }
  EvaPlan* Evaluator() const { return evaluator_; }
  EvaPlan* GetPlan() const { return evaluator_; }
  CPlanBaseDlg* Sheet() const { return sheet_; }
  void SetSheet(CPlanBaseDlg* sheet) { sheet_ = sheet; }
  bool ToolTipsEnabled() const { return toolTips_; }

  // Binds the controls (once) and shows nothing yet; true.
  virtual bool OnInitDialog();
  // Saving: every control applies its entry; false at the first control whose formula did not compile (the
  // message is `failure`) or whose validation fails, which keeps the page open.
  virtual bool DoDataExchange(bool saving);
  virtual bool OnSetActive();
  virtual void UpdateControls(bool force);
  virtual void RevertControls();
  virtual void ResetControlsToDefaults();
  virtual void PageHook(int) {}
  // Writes values that no control carries; the base has none.
  virtual void StorePage(CPlanBaseDlg& sheet);

  // The colour a page's colour button shows (red in the low byte, then green, then blue); false for a page
  // without one.
  virtual bool ColourButton(std::uint32_t& colour) const { (void)colour; return false; }
  // The list of recently used tools a tool page offers, most recent first, with the entry shown chosen (-1
  // for none) and whether the list can be used; false for a page without one.
  virtual bool RecentTools(std::vector<CString>& entries, int& selected, bool& enabled) const {
    (void)entries, (void)selected, (void)enabled;
    return false;
  }
  // The user chose entry `index` of that list; false when nothing was taken from it.
  virtual bool ChooseRecentTool(int index) { (void)index; return false; }
  // The page's picture, `width` by `height` pixels, rows from the top, each 0xAARRGGBB; false for a page
  // without one or when it cannot be drawn.
  virtual bool Picture(int width, int height, std::vector<std::uint32_t>& pixels) {
    (void)width, (void)height, (void)pixels;
    return false;
  }
  // A value the page shows that no parameter holds, with its label and whether it shows now; false for a page
  // without one.
  virtual bool Readout(CString& label, CString& text, bool& shown) const {
    (void)label, (void)text, (void)shown;
    return false;
  }
  // The control bound to the parameter, or null.
  CPlanParameterCtrl* FindControl(ParameterId parameterId) const;
  // A page shown as one list: its column titles and rows as they are now; none for a page of controls.
  virtual std::vector<CString> ListColumns() const { return {}; }
  virtual std::vector<std::vector<CString>> ListRows() { return {}; }

  // A control for the parameter, by its macro type; a page with a control of its own for a parameter makes it.
  virtual void BindParameterControl(ParameterId parameterId);
  void AddControl(std::unique_ptr<CPlanParameterCtrl> control);
  const std::vector<std::unique_ptr<CPlanParameterCtrl>>& Controls() const { return controls_; }
  // The message of the last refused exchange and the control it stopped at (-1 for none).
  const CString& FailureMessage() const { return failure_; }
  int FailedControl() const { return failedControl_; }
  bool IsInitialised() const { return initialised_; }

private:
  EvaPlan* evaluator_;
  std::int32_t templateNumber_;
  std::int32_t captionId_;
  bool toolTips_ = false;
  bool initialised_ = false;
  CPlanBaseDlg* sheet_ = nullptr;
  std::vector<std::unique_ptr<CPlanParameterCtrl>> controls_;
  CString failure_;
  int failedControl_ = -1;
};

// The page that lists every parameter with its type, value and formula.
class CPlanAdvancedParameterPage : public CPlanBasePage {
public:
  static constexpr std::int32_t kTemplateNumber = 7261;
  static constexpr std::int32_t kListControl = 7318;
  explicit CPlanAdvancedParameterPage(EvaPlan* evaluator) : CPlanBasePage(evaluator, kTemplateNumber, 0) {}
  bool OnInitDialog() override;
  // "Parameter", "Type", "Evaluation", "Formula".
  static std::vector<CString> ColumnTitles();
  std::vector<CString> ListColumns() const override { return ColumnTitles(); }
  std::vector<std::vector<CString>> ListRows() override;
};

// The template of the machining plans' tool page.
constexpr std::int32_t kCutterPageTemplate = 7249;

class CPlanBaseDlg {
public:
  static constexpr int kIdOK = 1;
  static constexpr int kIdCancel = 2;

  CPlanBaseDlg(CEntityDatabase* database, CEntityKey plan, std::int32_t options = 0);
  virtual ~CPlanBaseDlg();
  CPlanBaseDlg(const CPlanBaseDlg&) = delete;
  CPlanBaseDlg& operator=(const CPlanBaseDlg&) = delete;

  void AddPage(CPlanBasePage* page);
  // Marked as the dialog's page without becoming a tab.
  void AddExtraPage(CPlanBasePage* page);
  const std::vector<CPlanBasePage*>& Tabs() const { return tabs_; }
  const std::vector<CPlanBasePage*>& ExtraPages() const { return extra_; }
  // Takes the page out of both lists.
  void RemovePage(const CPlanBasePage* page);
  // The template numbers of the tabs, then of the extra pages.
  std::vector<std::int32_t> PageTemplates() const;
  CPlanAdvancedParameterPage& AdvancedPage() { return *advanced_; }

  // Shows the sheet where a screen and the sheet view exist and returns its result (1 OK, 2 Cancel); without
  // them, or without a tab, nobody can change anything and the sheet ends as accepted.
  virtual int DoModal();
  // The sheet's own set-up as it comes on screen, before its pages bind their controls; the base has none.
  virtual bool OnInitDialog() { return true; }
  // The modal run presses the default button after this many milliseconds (0: never).
  void SetAutoAccept(int milliseconds) { autoAccept_ = milliseconds; }
  // The caption: the evaluated "Caption" parameter.
  CString Caption();
  // The parameters the tab at `index` binds: each declared parameter on the first tab whose groups claim it,
  // those no tab claims on the first tab of no group; inputs, outputs and entities on none.
  virtual std::vector<ParameterId> TabParameters(std::size_t index);

  virtual void UpdateActivePage();
  // The tab the user sees; the first one until a view says otherwise.
  void SetActivePage(int index) { activePage_ = index; }
  int ActivePage() const { return activePage_; }
  // The picture of the plan, `size` wide and high; the base draws none.
  virtual void DrawPlanPicture(CDrawContext& context, double size);
  // Makes the plan the prototype (defaults) plan of its type.
  virtual void SaveAsDefaults();

  // Parameter texts, by the string id of the parameter.
  bool SetParameterText(ParameterId id, const CString& text) { return editor_.SetParameterText(id, text); }
  bool SetParameterTextAndInitial(ParameterId id, const CString& text) {
    return editor_.SetParameterTextAndInitial(id, text);
  }
  bool SetParameterInt(ParameterId id, int value);
  bool SetParameterReal(ParameterId id, double value);
  bool SetParameterIntAndInitial(ParameterId id, int value);
  bool SetParameterRealAndInitial(ParameterId id, double value);
  CString GetParameterText(ParameterId id) const { return editor_.ParameterText(id); }
  CString GetInitialParameterText(ParameterId id) const { return editor_.InitialParameterText(id); }
  void RevertParameterText(ParameterId id) { editor_.RevertParameterText(id); }
  // The declared expression of the type's defaults plan becomes the initial and the set text.
  void ResetParametersToDefaults(const std::vector<ParameterId>& ids);
  void ResetParameterToDefault(ParameterId id) { ResetParametersToDefaults({id}); }
  std::vector<ParameterId> SetInputsByName(const CPlanEditorNames& names, const std::vector<CEntityKey>& keys) {
    return editor_.ApplyInputs(names, keys);
  }
  std::vector<ParameterId> SetParametersByName(const CPlanEditorNames& names, const std::vector<CString>& texts) {
    return editor_.ApplyParameters(names, texts);
  }
  virtual bool AddInputEntity(ParameterId inputId, CEntityKey key);

  // Parameters whose controls are not edits: the entries of a combo box (lists the dialogs fill, such as
  // profile, probe and post-processor names) and the button texts of a radio group, whose parameter holds the
  // index of the checked button. Set before the pages bind their controls.
  void SetParameterChoices(ParameterId id, std::vector<CString> entries) { choices_[id] = std::move(entries); }
  void SetParameterRadioGroup(ParameterId id, std::vector<CString> buttons) { radioGroups_[id] = std::move(buttons); }
  const std::vector<CString>* ParameterChoices(ParameterId id) const;
  const std::vector<CString>* ParameterRadioGroup(ParameterId id) const;

  // A new plan entity from the sheet's texts, in the sheet's own database; the sheet's plan never changes.
  virtual void Store(CEntityKey& key, bool createOutputs, bool saveAsDefaults);
  // Stored, then the prototype plan of its type.
  virtual void StoreAsPrototype(CEntityKey& key);
  virtual void StorePlan(CEntityKey& key, CEntityDatabase* database, bool createOutputs, bool saveAsDefaults);
  virtual void SheetHookA(int, int) {}
  virtual void SheetHookB() {}

  CEntityDatabase* GetDatabase() const { return database_; }
  CEntityKey PlanKey() const { return plan_; }
  std::int32_t PlanType() const;
  EvaPlan& Evaluator() { return editor_.Evaluator(); }
  EvaPlan& GetPlan() { return editor_.Evaluator(); }
  // The texts and the tool-library link behind the sheet.
  CPlanEditor& Editor() { return editor_; }

protected:
  // Pages on the templates in order, owned by the dialog: the tabs, then the extra pages. The cutter template
  // makes the tool page.
  void AddPages(std::initializer_list<std::int32_t> tabs, std::initializer_list<std::int32_t> extra);
  // The kernel setting; tests replace it.
  virtual bool AutoSaveAsDefaults() const;

private:
  CEntityDatabase* database_;
  CEntityKey plan_;
  CPlanEditor editor_;
  std::vector<CPlanBasePage*> tabs_;
  std::vector<CPlanBasePage*> extra_;
  std::vector<std::unique_ptr<CPlanBasePage>> pages_;
  std::unique_ptr<CPlanAdvancedParameterPage> advanced_;
  int activePage_ = 0;
  int autoAccept_ = 0;
  std::map<ParameterId, std::vector<CString>> choices_;
  std::map<ParameterId, std::vector<CString>> radioGroups_;
};

// Where sheets read the setting AutoSaveAsDefaults; null reads the kernel's settings again.
using SheetAutoSaveAsDefaultsReader = bool (*)();
void SetSheetAutoSaveAsDefaultsReader(SheetAutoSaveAsDefaultsReader reader);

// Dialogs of plan types that higher areas add: each registers the maker of its dialogs by plan type.
using PlanDialogMaker = std::unique_ptr<CPlanBaseDlg> (*)(CEntityDatabase* database, CEntityKey plan);
void RegisterPlanDialog(std::int32_t planType, PlanDialogMaker maker);
// The maker of a dialog class built on (database, plan key): RegisterPlanDialog(type, MakePlanDialog<CMyDlg>).
template <class Dialog>
std::unique_ptr<CPlanBaseDlg> MakePlanDialog(CEntityDatabase* database, CEntityKey plan) {
  return std::make_unique<Dialog>(database, plan);
}
// Pages that a higher area builds for a template (the tool pages with their pictures and recent tools): each
// registers its maker; any other template makes a plain page. `holderCheck` is the tool page's mode of
// editing the tool together with its holder.
using TemplatePageMaker = std::unique_ptr<CPlanBasePage> (*)(CPlanBaseDlg& sheet, std::int32_t templateNumber,
                                                              bool holderCheck);
void RegisterTemplatePage(std::int32_t templateNumber, TemplatePageMaker maker);
std::unique_ptr<CPlanBasePage> MakeTemplatePage(CPlanBaseDlg& sheet, std::int32_t templateNumber,
                                                bool holderCheck = false);
// The registered dialog of the plan's type, or null.
std::unique_ptr<CPlanBaseDlg> CreateRegisteredPlanDialog(CEntityDatabase* database, CEntityKey plan);
// Every plan type that has a maker, ascending.
std::vector<std::int32_t> RegisteredPlanDialogTypes();
