/*
 * Puts plan sheets and small dialogs on screen through a view library that is loaded at run time
 * and reached only through C functions. For a sheet, ShowSheetOnScreen fills a table of callbacks
 * whose context is a SheetBridge; the view calls them to read pages and controls, and to hand back
 * entries, drops and the final acceptance. Texts returned to the view live in the bridge's buffers
 * and last only until the same buffer is filled again. The library is looked up once per process,
 * so a folder override has to be set before the first attempt to load it. When no view can be
 * used, the functions report that and the caller falls back.
 */
#include "UI/SheetView.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "UI/EditDropTarget.h"
#include "UI/PlanDialogBase.h"
#include "UI/PlanParameterCtrl.h"
#include "UI/PlanDialogPages.h"
#include "UI/SheetViewAbi.h"

namespace {

constexpr const char* kModuleName = "libkernel_ui.so";

// The entry points of the view library. Each may be null on its own when the library lacks that
// symbol, so callers test the one they need.
struct Module {
  std::once_flag loaded;
  void* handle = nullptr;
  KernelUiShowSheet showSheet = nullptr;
  KernelUiMessageBox messageBox = nullptr;
  KernelUiFileDialog fileDialog = nullptr;
  KernelUiInputBox inputBox = nullptr;
  KernelUiThreeButtons threeButtons = nullptr;
};

Module& TheModule() {
  static Module module;
  return module;
}

std::mutex& FolderMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

// Returns the folder to load the view library from: the override if one is set, otherwise the
// folder of the binary that contains this code. An empty result means the folder could not be
// found.
std::string KernelFolder() {
  {
    std::lock_guard lock(FolderMutex());
    if (!FolderOverride().empty()) return FolderOverride();
  }
  Dl_info info{};
  // dladdr maps the address of a function in this binary back to the binary's file name;
  // "/opt/app/libkernel.so" gives "/opt/app", and a name without a slash gives ".".
  if (dladdr(reinterpret_cast<void*>(&LoadSheetView), &info) == 0 || !info.dli_fname) return std::string();
  const std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Counted per thread, so a message raised on another thread does not count as belonging to a sheet
// shown on this one.
thread_local int sheetsOnScreen = 0;

// The pointer goes into the string's own storage and is valid only while that string lives
// unchanged.
const uint16_t* Utf16(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.c_str()); }

// Expects text ending in a zero unit; null becomes an empty string.
CString FromUtf16(const uint16_t* text) {
  return text ? CString(std::u16string(reinterpret_cast<const char16_t*>(text))) : CString();
}

// The sheet as the view sees it: its tabs, then the advanced page.
struct SheetBridge {
  CPlanBaseDlg& sheet;
  // With three tabs, indices 0 to 2 are the tabs and 3 is the advanced page.
  std::vector<CPlanBasePage*> pages;
  // Serves the callbacks that return a single text. The other buffers are separate because one
  // Control call hands out label, value, tip and font face together, and sharing one would
  // overwrite the earlier pointers.
  std::u16string text;
  std::u16string label;
  std::u16string value;
  std::u16string tip;
  std::u16string face;

  explicit SheetBridge(CPlanBaseDlg& s) : sheet(s), pages(s.Tabs()) { pages.push_back(&s.AdvancedPage()); }

  static SheetBridge& Of(void* context) { return *static_cast<SheetBridge*>(context); }
  CPlanBasePage* Page(int32_t page) {
    return page >= 0 && static_cast<std::size_t>(page) < pages.size() ? pages[static_cast<std::size_t>(page)] : nullptr;
  }
  // Null for a page or control index out of range, so the callbacks can take indices from the view
  // unchecked.
  CPlanParameterCtrl* Control(int32_t page, int32_t index) {
    CPlanBasePage* p = Page(page);
    if (!p || index < 0 || static_cast<std::size_t>(index) >= p->Controls().size()) return nullptr;
    return p->Controls()[static_cast<std::size_t>(index)].get();
  }
  // Copies the value into a buffer of the bridge, because the caller's CString is often a
  // temporary that is gone before the view reads the text.
  const uint16_t* Keep(std::u16string& buffer, const CString& value) {
    buffer = value.str();
    return Utf16(buffer);
  }
};

// The page's own caption comes first, then the fixed title of the advanced page, then the names of
// the page's parameter groups joined with commas. A page with none of these is called
// "Parameters".
CString PageTitle(const CPlanBasePage& page, bool advanced) {
  if (page.CaptionId() != 0) return LoadResourceString(page.CaptionId());
  if (advanced) return u"Advanced";
  CString title;
  for (PlanPageGroup group : PageGroups(page.TemplateNumber())) {
    if (!title.IsEmpty()) title += u", ";
    title += PlanPageGroupName(group);
  }
  return title.IsEmpty() ? CString(u"Parameters") : title;
}

const uint16_t* Caption(void* context) {
  SheetBridge& bridge = SheetBridge::Of(context);
  return bridge.Keep(bridge.text, bridge.sheet.Caption());
}

int32_t PageCount(void* context) { return static_cast<int32_t>(SheetBridge::Of(context).pages.size()); }

const uint16_t* Title(void* context, int32_t page) {
  SheetBridge& bridge = SheetBridge::Of(context);
  const CPlanBasePage* p = bridge.Page(page);
  return bridge.Keep(bridge.text, p ? PageTitle(*p, p == &bridge.sheet.AdvancedPage()) : CString());
}

int32_t ColumnCount(void* context, int32_t page) {
  CPlanBasePage* p = SheetBridge::Of(context).Page(page);
  return p ? static_cast<int32_t>(p->ListColumns().size()) : 0;
}

// Out-of-range indices give an empty string instead of reading past the list.
template <class List>
CString At(const List& list, int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : CString();
}

const uint16_t* ColumnTitle(void* context, int32_t page, int32_t column) {
  SheetBridge& bridge = SheetBridge::Of(context);
  CPlanBasePage* p = bridge.Page(page);
  return bridge.Keep(bridge.text, p ? At(p->ListColumns(), column) : CString());
}

int32_t RowCount(void* context, int32_t page) {
  CPlanBasePage* p = SheetBridge::Of(context).Page(page);
  if (!p) return 0;
  // Pages are initialised on demand, so the count is right even for a page that was never
  // activated. The view may ask repeatedly, so a page's OnInitDialog has to tolerate being called
  // again.
  p->OnInitDialog();
  return static_cast<int32_t>(p->ListRows().size());
}

const uint16_t* Cell(void* context, int32_t page, int32_t row, int32_t column) {
  SheetBridge& bridge = SheetBridge::Of(context);
  CPlanBasePage* p = bridge.Page(page);
  if (!p) return bridge.Keep(bridge.text, CString());
  // Fetches the page's rows anew for each cell, so a cell follows the page's present state, at the
  // cost of a full copy per call.
  const std::vector<std::vector<CString>> rows = p->ListRows();
  return bridge.Keep(bridge.text, row >= 0 && static_cast<std::size_t>(row) < rows.size()
                                      ? At(rows[static_cast<std::size_t>(row)], column)
                                      : CString());
}

void Activate(void* context, int32_t page) {
  SheetBridge& bridge = SheetBridge::Of(context);
  CPlanBasePage* p = bridge.Page(page);
  if (!p) return;
  // The advanced page is not among the sheet's tabs, so its index must not reach SetActivePage; it
  // is still initialised and activated below.
  if (static_cast<std::size_t>(page) < bridge.sheet.Tabs().size()) bridge.sheet.SetActivePage(page);
  p->OnInitDialog();
  p->OnSetActive();
}

int32_t ControlCount(void* context, int32_t page) {
  CPlanBasePage* p = SheetBridge::Of(context).Page(page);
  if (!p) return 0;
  p->OnInitDialog();
  return static_cast<int32_t>(p->Controls().size());
}

int32_t KindOf(CPlanParameterCtrl::Kind kind) {
  switch (kind) {
    case CPlanParameterCtrl::Kind::Edit: return KERNEL_UI_EDIT;
    case CPlanParameterCtrl::Kind::CheckBox: return KERNEL_UI_CHECK_BOX;
    case CPlanParameterCtrl::Kind::ComboBox: return KERNEL_UI_COMBO_BOX;
    case CPlanParameterCtrl::Kind::Radio: return KERNEL_UI_RADIO;
    case CPlanParameterCtrl::Kind::Advanced: return KERNEL_UI_LIST_ROW;
  }
  // Reached only by a value outside the enumeration; it gives the function a result on every path.
  return KERNEL_UI_EDIT;
}

// Fills one record with all the view needs to draw a control. An invalid index leaves the record
// zeroed, and the text pointers in it last until the next call that fills the same buffers.
void Control(void* context, int32_t page, int32_t index, KernelUiControl* out) {
  SheetBridge& bridge = SheetBridge::Of(context);
  *out = KernelUiControl{};
  CPlanParameterCtrl* control = bridge.Control(page, index);
  if (!control) return;
  const CControlWindow& window = control->Window();
  out->parameter = ToInt(control->ParameterId());
  out->kind = KindOf(control->GetKind());
  out->label = bridge.Keep(bridge.label, LoadResourceString(control->ParameterId()));
  // A radio button shows its caption, since its text field may hold an entry and would not name
  // the button.
  out->text = bridge.Keep(bridge.value, control->GetKind() == CPlanParameterCtrl::Kind::Radio ? window.caption : window.text);
  out->check = window.check;
  out->selection = window.selection;
  out->enabled = window.enabled ? 1 : 0;
  out->syntaxOk = control->IsSyntaxOk() ? 1 : 0;
  out->itemCount = static_cast<int32_t>(window.items.size());
  // Stored inverted, so a zeroed record means a visible control.
  out->hidden = window.visible ? 0 : 1;
  // With no face of its own the control leaves fontFace null, which tells the view to keep the
  // sheet's font.
  if (!window.font.face.IsEmpty()) {
    out->fontFace = bridge.Keep(bridge.face, window.font.face);
    out->fontHeight = window.font.height;
    out->fontWeight = window.font.weight;
    out->fontItalic = window.font.italic ? 1 : 0;
  }
  // The tip names the parameter as macros and the advanced page call it, when the user asked for tips.
  const CPlanBasePage* p = bridge.Page(page);
  // HasParameter is asked first so that FindParameter is called only for a parameter the evaluator
  // knows; otherwise the tip stays null.
  if (p && p->ToolTipsEnabled() && bridge.sheet.Evaluator().HasParameter(control->ParameterId()))
    out->tip = bridge.Keep(bridge.tip, bridge.sheet.Evaluator().FindParameter(control->ParameterId()).Name());
}

int32_t ColourButtonOf(void* context, int32_t page, uint32_t* colour) {
  const CPlanBasePage* p = SheetBridge::Of(context).Page(page);
  std::uint32_t shown = 0;
  // Returns 0 without touching the output when the page has no colour button to show.
  if (!p || !p->ColourButton(shown)) return 0;
  if (colour) *colour = shown;
  return 1;
}

const uint16_t* ControlItem(void* context, int32_t page, int32_t index, int32_t item) {
  SheetBridge& bridge = SheetBridge::Of(context);
  CPlanParameterCtrl* control = bridge.Control(page, index);
  if (!control || item < 0 || static_cast<std::size_t>(item) >= control->Window().items.size())
    return bridge.Keep(bridge.text, CString());
  return bridge.Keep(bridge.text, control->Window().items[static_cast<std::size_t>(item)]);
}

// Records what the user entered without writing the parameter; that waits for Apply or Accept.
// Only text, check and selection come from the view, and the other fields of the entry keep their
// defaults.
void Edit(void* context, int32_t page, int32_t index, const uint16_t* text, int32_t check, int32_t selection) {
  CPlanParameterCtrl* control = SheetBridge::Of(context).Control(page, index);
  if (!control) return;
  CControlWindow entered;
  entered.text = FromUtf16(text);
  entered.check = check;
  entered.selection = selection;
  control->Edit(entered);
}

void Apply(void* context, int32_t page, int32_t index) {
  SheetBridge& bridge = SheetBridge::Of(context);
  CPlanParameterCtrl* control = bridge.Control(page, index);
  if (!control) return;
  control->Apply();
  // The written value can decide what other controls on the page show and whether they are
  // enabled, so the page updates them at once.
  if (CPlanBasePage* p = bridge.Page(page)) p->UpdateControls(false);
}

CEditCtrlDropTarget* DropTargetOf(void* context, int32_t page, int32_t index) {
  // The cast yields null both for a missing control and for one that is not an edit box, so only
  // edit boxes take drops.
  auto* edit = dynamic_cast<CPlanParameterEditCtrl*>(SheetBridge::Of(context).Control(page, index));
  return edit ? &edit->DropTarget() : nullptr;
}

int32_t DragEnter(void* context, int32_t page, int32_t index, int32_t offersText, int32_t fileCount) {
  CEditCtrlDropTarget* target = DropTargetOf(context, page, index);
  if (!target) return 0;
  CDropData offer;
  if (offersText) offer.unicodeText = CString();
  // A negative count is raised to 0, as the conversion to an unsigned size would otherwise ask for
  // a huge list.
  offer.files.resize(static_cast<std::size_t>(std::max(fileCount, 0)));
  DropEffect effect = DropEffect::None;
  target->DragEnter(&offer, &effect);
  return effect == DropEffect::Copy ? 1 : 0;
}

int32_t Drop(void* context, int32_t page, int32_t index, const uint16_t* text, const uint16_t* const* files) {
  CEditCtrlDropTarget* target = DropTargetOf(context, page, index);
  if (!target) return 0;
  CDropData offer;
  if (text) offer.unicodeText = FromUtf16(text);
  // The file array ends with a null pointer, and a null array means that no files were dropped.
  for (; files && *files; ++files) offer.files.push_back(FromUtf16(*files));
  DropEffect effect = DropEffect::None;
  if (target->Drop(&offer, &effect) != DropResult::Ok) return 0;
  // A successful drop may have changed a value that other controls depend on, so the page is
  // updated as after Apply.
  if (CPlanBasePage* p = SheetBridge::Of(context).Page(page)) p->UpdateControls(false);
  return 1;
}

// Returns -1 when the page has no list of recent tools, which differs from 0 for a list without
// entries. The outputs are written only on success.
int32_t RecentToolCount(void* context, int32_t page, int32_t* selected, int32_t* enabled) {
  CPlanBasePage* p = SheetBridge::Of(context).Page(page);
  std::vector<CString> entries;
  int chosen = -1;
  bool usable = false;
  if (!p) return -1;
  p->OnInitDialog();
  if (!p->RecentTools(entries, chosen, usable)) return -1;
  if (selected) *selected = chosen;
  if (enabled) *enabled = usable ? 1 : 0;
  return static_cast<int32_t>(entries.size());
}

const uint16_t* RecentTool(void* context, int32_t page, int32_t item) {
  SheetBridge& bridge = SheetBridge::Of(context);
  CPlanBasePage* p = bridge.Page(page);
  std::vector<CString> entries;
  int chosen = -1;
  bool usable = false;
  // The list is asked for again on each call, so an index is checked against the present entries
  // and gives an empty text when it no longer fits.
  if (!p || !p->RecentTools(entries, chosen, usable)) return bridge.Keep(bridge.text, CString());
  return bridge.Keep(bridge.text, At(entries, item));
}

int32_t ChooseRecentTool(void* context, int32_t page, int32_t item) {
  CPlanBasePage* p = SheetBridge::Of(context).Page(page);
  return p && p->ChooseRecentTool(item) ? 1 : 0;
}

// Draws the page's picture into the view's buffer, which must hold width times height pixels. With
// null pixels the call only tells whether a picture of that size can be drawn.
int32_t Picture(void* context, int32_t page, int32_t width, int32_t height, uint32_t* pixels) {
  CPlanBasePage* p = SheetBridge::Of(context).Page(page);
  if (!p || width <= 0 || height <= 0) return 0;
  p->OnInitDialog();
  std::vector<std::uint32_t> drawn;
  // Both factors are widened before multiplying, so a large size does not overflow int.
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The copy below trusts the vector's length, so a drawing of any other size is refused: for 200
  // by 100 it must hold exactly 20000 pixels.
  if (!p->Picture(width, height, drawn) || drawn.size() != count) return 0;
  if (pixels) std::copy(drawn.begin(), drawn.end(), pixels);
  return 1;
}

// Null means the page has no readout, while an empty text is a readout with nothing in it. Label
// and value use different buffers because the view receives both from one call.
const uint16_t* Readout(void* context, int32_t page, const uint16_t** label, int32_t* hidden) {
  SheetBridge& bridge = SheetBridge::Of(context);
  CPlanBasePage* p = bridge.Page(page);
  CString name, text;
  bool shown = false;
  if (!p) return nullptr;
  p->OnInitDialog();
  if (!p->Readout(name, text, shown)) return nullptr;
  if (label) *label = bridge.Keep(bridge.label, name);
  if (hidden) *hidden = shown ? 0 : 1;
  return bridge.Keep(bridge.value, text);
}

// Takes the entries of the pages back in page order and stops at the first that refuses, reporting
// its index and the failed control so that the view can lead the user there. Pages before it have
// already been exchanged by then.
int32_t Accept(void* context, int32_t* page, int32_t* index) {
  SheetBridge& bridge = SheetBridge::Of(context);
  for (std::size_t i = 0; i < bridge.pages.size(); ++i) {
    CPlanBasePage& p = *bridge.pages[i];
    // A page that was never initialised holds no entries of the user's, so there is nothing to
    // take back.
    if (!p.IsInitialised()) continue;
    if (!p.DoDataExchange(true)) {
      if (page) *page = static_cast<int32_t>(i);
      if (index) *index = p.FailedControl();
      return 0;
    }
  }
  return 1;
}

// Keeps the count right on every way out of the scope, exceptions included. Being a count and not
// a flag, it also holds when one sheet opens another.
struct OnScreen {
  OnScreen() { ++sheetsOnScreen; }
  ~OnScreen() { --sheetsOnScreen; }
};

}  // namespace

bool DisplayExists() {
  // A variable that is set but empty counts as missing. QT_QPA_PLATFORM is accepted too, so a Qt
  // platform that needs no display server, such as offscreen, also passes.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

void SetSheetViewFolder(const CString& folder) {
  std::lock_guard lock(FolderMutex());
  FolderOverride() = folder.ToUtf8();
}

bool LoadSheetView() {
  // Checked on every call and before the one-time load, so a call without a display does not use
  // up the only attempt.
  if (!DisplayExists()) return false;
  Module& module = TheModule();
  // Runs once per process, and a failed attempt is not repeated: later calls find showSheet null
  // and return false. Other threads wait here until the first has finished, so they see the entry
  // points complete.
  std::call_once(module.loaded, [&module] {
    const std::string folder = KernelFolder();
    if (folder.empty()) return;
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a dialog; RTLD_LOCAL
    // keeps the library's symbols from resolving references in others loaded later.
    module.handle = dlopen((folder + "/" + kModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module.handle) return;
    module.showSheet = reinterpret_cast<KernelUiShowSheet>(dlsym(module.handle, KERNEL_UI_SHOW_SHEET));
    module.messageBox = reinterpret_cast<KernelUiMessageBox>(dlsym(module.handle, KERNEL_UI_MESSAGE_BOX));
    module.fileDialog = reinterpret_cast<KernelUiFileDialog>(dlsym(module.handle, KERNEL_UI_FILE_DIALOG));
    module.inputBox = reinterpret_cast<KernelUiInputBox>(dlsym(module.handle, KERNEL_UI_INPUT_BOX));
    module.threeButtons = reinterpret_cast<KernelUiThreeButtons>(dlsym(module.handle, KERNEL_UI_THREE_BUTTONS));
  });
  return module.showSheet != nullptr;
}

// Shows the sheet and returns the view's result, or -1 when no view can be loaded.
int ShowSheetOnScreen(CPlanBaseDlg& sheet, int autoAcceptMilliseconds) {
  if (!LoadSheetView()) return -1;
  // Comes before the bridge, which copies the list of tabs once; a tab added later would not reach
  // the view.
  sheet.OnInitDialog();
  SheetBridge bridge(sheet);
  KernelUiSheet table{};
  table.version = KERNEL_UI_ABI_VERSION;
  // Bridge and table live on this stack frame, so the view must not keep either pointer after
  // showSheet returns.
  table.context = &bridge;
  table.autoAcceptMilliseconds = autoAcceptMilliseconds;
  table.caption = Caption;
  table.pageCount = PageCount;
  table.pageTitle = Title;
  table.listColumnCount = ColumnCount;
  table.listColumnTitle = ColumnTitle;
  table.listRowCount = RowCount;
  table.listCell = Cell;
  table.activate = Activate;
  table.controlCount = ControlCount;
  table.control = Control;
  table.controlItem = ControlItem;
  table.edit = Edit;
  table.apply = Apply;
  table.accept = Accept;
  table.colourButton = ColourButtonOf;
  table.dragEnter = DragEnter;
  table.drop = Drop;
  table.recentToolCount = RecentToolCount;
  table.recentTool = RecentTool;
  table.chooseRecentTool = ChooseRecentTool;
  table.picture = Picture;
  table.readout = Readout;
  // Declared just before the call, so message boxes go to the view exactly while it is running the
  // sheet.
  const OnScreen onScreen;
  return TheModule().showSheet(&table);
}

int DoModalWithAutoAccept(CPlanBaseDlg& sheet) {
  sheet.SetAutoAccept(kAutoAcceptMilliseconds);
  const int result = sheet.DoModal();
  // Cleared again so that a later DoModal of the same sheet waits for the user.
  sheet.SetAutoAccept(0);
  return result;
}

bool IsSheetOnScreen() { return sheetsOnScreen > 0; }

// Returns false when the box was not shown, leaving `answer` untouched. It never loads the view
// itself: a sheet on screen in this thread implies that the loading is done.
bool TryShowSheetMessageBox(const CString& text, int style, int& answer) {
  if (!IsSheetOnScreen() || !TheModule().messageBox) return false;
  const std::u16string message = text.str();
  const std::u16string caption;
  const int32_t shown = TheModule().messageBox(Utf16(message), Utf16(caption), style);
  // A negative result means the view showed nothing, so it must not be taken for a button.
  if (shown < 0) return false;
  answer = shown;
  return true;
}

int ShowSheetMessage(const CString& text, int style) {
  int answer = 0;
  if (TryShowSheetMessageBox(text, style, answer)) return answer;
  // Without a sheet on screen the text goes to the log as a warning and the caller gets OK,
  // whatever buttons the style asked for.
  CLogFilePtr(LogSeverity::Warning).AppendString(text);
  return CPlanBaseDlg::kIdOK;
}

namespace {
// Room for a path or a line of text the view hands back.
constexpr int32_t kAnswerCapacity = 32768;
}  // namespace

int ShowFileDialogOnScreen(bool open, const CString& fileName, const std::vector<std::pair<CString, CString>>& filters,
                           int filterIndex, const CString& defaultExtension, CString& chosen) {
  if (!LoadSheetView() || !TheModule().fileDialog) return -1;
  std::u16string list;
  // Flattens the filters into lines of description and patterns in turn: ("Text", "*.txt") becomes
  // "Text\n*.txt\n".
  for (const auto& [description, patterns] : filters) list += description.str() + u"\n" + patterns.str() + u"\n";
  const std::u16string name = fileName.str(), extension = defaultExtension.str();
  std::vector<uint16_t> answer(static_cast<std::size_t>(kAnswerCapacity), 0);
  const int32_t result = TheModule().fileDialog(open ? 1 : 0, Utf16(name), Utf16(list), filterIndex, Utf16(extension),
                                                answer.data(), kAnswerCapacity);
  // Only a result of 1 changes `chosen`; any other leaves the caller's value as it was.
  if (result == 1) chosen = FromUtf16(answer.data());
  return result;
}

int ShowInputBoxOnScreen(const CString& title, const CString& prompt, CString& value) {
  if (!LoadSheetView() || !TheModule().inputBox) return -1;
  // One buffer serves both ways: it carries the starting text to the view and the answer back.
  std::vector<uint16_t> answer(static_cast<std::size_t>(kAnswerCapacity), 0);
  // Cut to 32767 units so that at least one zero remains in the buffer as terminator; a start of
  // 40000 units loses its last 7233.
  const std::u16string start = value.str().substr(0, static_cast<std::size_t>(kAnswerCapacity - 1));
  std::copy(start.begin(), start.end(), answer.begin());
  const std::u16string t = title.str(), p = prompt.str();
  const int32_t result = TheModule().inputBox(Utf16(t), Utf16(p), answer.data(), kAnswerCapacity);
  if (result == 1) value = FromUtf16(answer.data());
  return result;
}

int ShowThreeButtonDialogOnScreen(const CString& caption, const CString (&buttons)[3], int focused, const CString& message) {
  if (!LoadSheetView() || !TheModule().threeButtons) return -1;
  // Named copies keep the texts alive for the whole call, since Utf16 only points into them.
  const std::u16string c = caption.str(), a = buttons[0].str(), b = buttons[1].str(), d = buttons[2].str(),
                       m = message.str();
  return TheModule().threeButtons(Utf16(c), Utf16(a), Utf16(b), Utf16(d), focused, Utf16(m));
}
