// The kernel's plan sheet on a screen: a host loads libkernel.so and calls `entry` on the raster example with
// the dialogs of its tessellation and raster plans asked for. The tessellation sheet shows its empty work
// plane. The sheet appears with its pages, a control per parameter of its first
// page and the advanced page listing the parameters; an invalid stepover is refused with the validation's
// message, a valid one is accepted, and the streamed passes lie the typed stepover apart.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QLineEdit>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QMessageBox>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "abi/EntryAbi.h"
#include "kernel/UI/SheetViewAbi.h"

namespace {

// Tests the plan sheets through two doors: `entry` of the kernel library, and the show function of
// the UI module fed with a FakeSheet. Both calls return only after the dialogs are closed, so a
// test that operates a sheet first queues a timer whose callback polls for the active modal
// widget, works its controls and presses OK. The callback stores what it saw in locals of the
// test, which are checked after the call returns. For the real kernel the effect is measured on
// the shared `points`, which Collect fills and PassRows and MostCommonGap reduce to one distance;
// they must be cleared before each run.
const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;
// Object name of the stepover's edit box. Drive also uses its presence to tell the raster sheet
// from the tessellation sheet.
constexpr const char* kStepover = "parameter:6873";
// Differs from the 2 mm written in the macro, so a gap of 3000 micrometres shows that the typed
// text reached the toolpath.
constexpr double kTypedStepover = 3.0;

struct Point {
  double x, y, z;
  int feed;
};
// The callback passed to `entry` has no context argument, so the points it receives have to be
// kept outside the tests.
std::vector<Point> points;

void Collect(int code, void* payload) {
  // The payload is read as a PointPayload only under this code, so the test has to come before the
  // copy.
  if (code != ENTRY_CODE_POINT) return;
  PointPayload p;
  // Copying the bytes assumes nothing about the alignment of the payload.
  std::memcpy(&p, payload, sizeof p);
  points.push_back({p.x, p.y, p.z, p.feedType});
}

// What the driver saw while the sheet was up.
struct Seen {
  QStringList tabs;
  // Counts the parameter controls of the first page whether visible or not; the next field counts
  // those that were really drawn. The test wants both equal, so a hidden or blank control makes it
  // fail.
  int firstPageControls = 0;
  int firstPageShownControls = 0;
  bool screenshotHasContent = false;
  QStringList listed;
  QString refusal;
  bool stayedOpenAfterRefusal = false;
  // The tessellation sheet before it: its tabs and the rows of its work-plane list.
  QStringList tessellationTabs;
  // -1 means that the list was never found, which keeps that case apart from 0, a list without
  // rows.
  int workPlaneRows = -1;
};

// Gives null while no dialog is up and also while another one, such as a message box, lies over
// the sheet. The drivers poll with it, and Drive uses it to see that the sheet is on top again
// after a refusal.
QWidget* Sheet() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->objectName() == QStringLiteral("planSheet") ? modal : nullptr;
}

// The click is handled before the call returns. If validation opens a message box, this returns
// only after that box is closed, so whatever closes it must be queued beforehand.
void PressOk(QWidget* sheet) {
  auto* buttons = sheet->findChild<QDialogButtonBox*>();
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void TypeStepover(QWidget* sheet, const QString& text) {
  auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("pages"));
  auto* edit = sheet->findChild<QLineEdit*>(QString::fromLatin1(kStepover));
  // The page that holds the box is brought to the front first, because a widget on a hidden page
  // cannot take the keyboard focus.
  for (int page = 0; page < tabs->count(); ++page)
    if (tabs->widget(page)->isAncestorOf(edit)) tabs->setCurrentIndex(page);
  edit->setFocus();
  edit->selectAll();
  // The old text goes first, so "-1" replaces it instead of being added to it.
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Runs once per timer shot and decides from what is on screen: no sheet means try again in 50 ms,
// a sheet without a stepover box is recorded and accepted, and the raster sheet gets the full
// treatment. `seen` is held by reference in the queued calls and has to outlive them.
void Drive(Seen& seen) {
  QWidget* sheet = Sheet();
  if (!sheet) {
    QTimer::singleShot(50, [&seen] { Drive(seen); });
    return;
  }
  auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("pages"));
  if (!sheet->findChild<QLineEdit*>(QString::fromLatin1(kStepover))) {
    for (int page = 0; page < tabs->count(); ++page) seen.tessellationTabs << tabs->tabText(page);
    if (auto* list = sheet->findChild<QTableView*>(QStringLiteral("list:1"))) seen.workPlaneRows = list->model()->rowCount();
    PressOk(sheet);
    // The timers fire once, so the chain must be renewed here to meet the raster sheet that
    // follows.
    QTimer::singleShot(50, [&seen] { Drive(seen); });
    return;
  }
  for (int page = 0; page < tabs->count(); ++page) seen.tabs << tabs->tabText(page);
  tabs->setCurrentIndex(0);
  // Tall enough that the first page needs no scrolling, so the screenshot holds every one of its controls.
  const QSize normal = sheet->size();
  sheet->resize(normal.width(), 2000);
  QApplication::processEvents();
  const QImage shot = sheet->grab().toImage();
  sheet->resize(normal);
  if (const char* folder = std::getenv("MILLROOK_SCREENSHOTS")) shot.save(QString::fromLocal8Bit(folder) + "/kernel-sheet.png");
  // Drawn widgets and their labels: more than a few colours on the first page.
  std::set<QRgb> colours;
  // Every third pixel in both directions is enough: a blank sheet gives one colour, and at least
  // four are required.
  for (int y = 0; y < shot.height(); y += 3)
    for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
  seen.screenshotHasContent = shot.width() > 100 && shot.height() > 100 && colours.size() > 3;
  // A control is shown when the screenshot has it drawn: more than one colour inside its rectangle.
  for (QWidget* control : tabs->widget(0)->findChildren<QWidget*>()) {
    if (!control->objectName().startsWith(QStringLiteral("parameter:"))) continue;
    ++seen.firstPageControls;
    // A control that is hidden has been counted above but is not counted as shown, which makes the
    // two totals differ.
    if (!control->isVisibleTo(sheet)) continue;
    // The screenshot is in device pixels, the widget's place in logical ones. At a ratio of 2, a
    // control of 100 by 24 at (10, 20) covers 200 by 48 pixels from (20, 40).
    const QRect area(control->mapTo(sheet, QPoint(0, 0)) * shot.devicePixelRatio(), control->size() * shot.devicePixelRatio());
    std::set<QRgb> drawn;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (shot.rect().contains(x, y)) drawn.insert(shot.pixel(x, y));
    seen.firstPageShownControls += drawn.size() > 1 ? 1 : 0;
  }
  // The advanced page is the last tab; its list is read from the first column, which holds the
  // parameter names.
  tabs->setCurrentIndex(tabs->count() - 1);
  QApplication::processEvents();
  auto* list = sheet->findChild<QTableView*>(QStringLiteral("parameterList"));
  for (int row = 0; row < list->model()->rowCount(); ++row) seen.listed << list->model()->index(row, 0).data().toString();

  TypeStepover(sheet, QStringLiteral("-1"));
  // The validation's message box comes up inside the press of OK.
  QTimer::singleShot(100, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.refusal = box->text();
    box->accept();
  });
  PressOk(sheet);
  // The same sheet must be the active modal widget again, which also proves that the message box
  // is gone.
  seen.stayedOpenAfterRefusal = Sheet() == sheet && sheet->isVisible();
  TypeStepover(sheet, QString::number(kTypedStepover));
  PressOk(sheet);
}

// Reads the example and puts the path of the block in place of the 7 characters of "@MODEL@". The
// marker must be present: replacing at a position that was not found throws.
std::string ExampleMacro() {
  std::ifstream in(kSource / "examples" / "raster_linking.mco.in");
  std::stringstream text;
  text << in.rdbuf();
  std::string macro = text.str();
  macro.replace(macro.find("@MODEL@"), 7, (kSource / "examples" / "stepped_block.stl").string());
  return macro;
}

std::filesystem::path WriteMacro(const std::filesystem::path& folder) {
  std::string macro = ExampleMacro();
  // The sheets of the tessellation and the raster plan are asked for.
  for (const std::string plan : {"CreatePlan(5156,", "CreatePlan(5124,"}) {
    // The search for the flag starts at the plan's own call, so only the argument of that plan is
    // changed and the other plans keep the variable.
    const auto at = macro.find(plan);
    const auto end = macro.find("bDisplayDialogs);", at);
    // The closing bracket and semicolon are part of the search text but not of the replaced
    // length, so they stay in the macro.
    macro.replace(end, std::strlen("bDisplayDialogs"), "true");
  }
  const std::filesystem::path path = folder / "sheet_raster.mco";
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before the kernel opens it.
  std::ofstream(path) << macro;
  return path;
}

// Null stands for a library that did not load as well as for a missing symbol; the callers print
// dlerror() for both. The handle is never closed, and loading the same library again yields the
// one already loaded, so the tests share one kernel.
EntryFunction LoadEntry() {
  void* kernel = dlopen(KERNEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  return kernel ? reinterpret_cast<EntryFunction>(dlsym(kernel, "entry")) : nullptr;
}

// The gap between neighbouring passes that most passes keep, in micrometres.
long long MostCommonGap(const std::vector<double>& rows) {
  // Whole micrometres serve as keys, because equal gaps computed in doubles may differ in their
  // last digits.
  std::map<long long, int> gaps;
  // The rows must ascend, as PassRows delivers them. Rows at 0, 3, 6 and 7.5 give the gaps 3000,
  // 3000 and 1500, hence the answer 3000.
  for (std::size_t i = 1; i < rows.size(); ++i) ++gaps[std::llround((rows[i] - rows[i - 1]) * 1000.0)];
  // Fewer than two rows have no gap between them.
  if (gaps.empty()) return 0;
  // Of gaps that are equally frequent the smallest wins: the map is sorted by gap and max_element
  // keeps the first maximum.
  return std::max_element(gaps.begin(), gaps.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

std::u16string MacroPath(const std::filesystem::path& folder) {
  // The folder has to exist before the macro is written, since an output stream does not create
  // it.
  std::filesystem::create_directories(folder);
  const std::string narrow = WriteMacro(folder).string();
  // Each byte becomes one UTF-16 unit, which gives the same text for a path in ASCII.
  return std::u16string(narrow.begin(), narrow.end());
}

// The distinct heights across the passes of the cutting moves, rounded to a micrometre.
std::vector<double> PassRows() {
  // The set merges the points of one pass and sorts the passes: 2.9996 and 3.0001 both round to
  // 3000 and become the single row 3.0.
  std::set<long long> rows;
  for (const Point& p : points)
    if (p.feed == 2) rows.insert(std::llround(p.y * 1000.0));
  std::vector<double> ys;
  for (long long row : rows) ys.push_back(static_cast<double>(row) / 1000.0);
  return ys;
}

TEST(SheetViewScreen, TheRasterSheetIsShownValidatedAndItsStepoverMachined) {
  const EntryFunction entry = LoadEntry();
  ASSERT_NE(entry, nullptr) << dlerror();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "millrook_sheet_view";
  const std::u16string path = MacroPath(folder);

  Seen seen;
  // The shot cannot fire until an event loop runs inside `entry`, so it has to be queued before
  // that call.
  QTimer::singleShot(0, [&seen] { Drive(seen); });
  points.clear();
  entry(path.c_str(), Collect);

  EXPECT_EQ(seen.tessellationTabs.size(), 3);
  EXPECT_EQ(seen.workPlaneRows, 0);
  ASSERT_GE(seen.tabs.size(), 2);
  EXPECT_EQ(seen.tabs.front(), QStringLiteral("Tool"));
  EXPECT_EQ(seen.tabs.back(), QStringLiteral("Advanced"));
  EXPECT_TRUE(seen.screenshotHasContent);
  EXPECT_GT(seen.firstPageControls, 0);
  EXPECT_EQ(seen.firstPageShownControls, seen.firstPageControls);
  for (const char* name : {"MachStepover", "RasterAngle", "ToolCutterDiameter", "PlanInstance"})
    EXPECT_TRUE(seen.listed.contains(QString::fromLatin1(name))) << name;
  EXPECT_FALSE(seen.refusal.isEmpty());
  EXPECT_TRUE(seen.stayedOpenAfterRefusal);

  const std::vector<double> rows = PassRows();
  // More than three passes leave at least three gaps to choose the most common one from.
  ASSERT_GT(rows.size(), 3u);
  EXPECT_EQ(MostCommonGap(rows), std::llround(kTypedStepover * 1000.0));
  std::filesystem::remove_all(folder);
}

// The macro still asks for both sheets, but with the display variables unset the run has to finish
// without showing one and machine the stepover written in the macro.
TEST(SheetViewScreen, WithoutADisplayTheMacrosOwnTextsHold) {
  const EntryFunction entry = LoadEntry();
  ASSERT_NE(entry, nullptr) << dlerror();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "millrook_sheet_headless";
  const std::u16string path = MacroPath(folder);
  std::map<std::string, std::string> kept;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    // Only variables that were set are remembered, so one that was absent stays absent afterwards
    // instead of becoming empty.
    if (const char* value = std::getenv(name)) kept[name] = value;
    unsetenv(name);
  }
  bool shown = false;
  // A timer of this scope: without a display no event loop runs during the entry, and a timer left pending
  // would fire in a later test, after `shown` is gone.
  QTimer probe;
  probe.setSingleShot(true);
  QObject::connect(&probe, &QTimer::timeout, [&shown] { shown = Sheet() != nullptr; });
  probe.start(0);
  points.clear();
  entry(path.c_str(), Collect);
  // Later tests in this process need the display again.
  for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_FALSE(shown);
  // The example macro's stepover of 2 mm.
  EXPECT_EQ(MostCommonGap(PassRows()), 2000);
  std::filesystem::remove_all(folder);
}

// The example with its stepover asked for by an input box instead of written in the macro.
std::u16string InputBoxMacroPath(const std::filesystem::path& folder) {
  // Here the macro keeps its flag at false, so no plan sheet comes up and the input box is the
  // only dialog to answer.
  std::string macro = ExampleMacro();
  const std::string flag = "bool bDisplayDialogs = false;";
  // Inserted right behind the flag's declaration, so the variable exists before the plan that uses
  // it is created.
  macro.insert(macro.find(flag) + flag.size(), "\nstring strStepover = InputBox(\"Raster\", \"Stepover\", \"2.0000\");");
  const auto raster = macro.find("CreatePlan(5124,");
  // The text "2.0000" also stands in the line just inserted, so the search starts at the raster
  // plan's call and goes on from the "3.0000" entry in it.
  const auto stepover = macro.find("\"2.0000\"", macro.find("[s: \"3.0000\"", raster));
  // The quotes are replaced too, which turns a literal into the name of the variable.
  macro.replace(stepover, std::strlen("\"2.0000\""), "strStepover");
  std::filesystem::create_directories(folder);
  const std::string narrow = (folder / "input_box.mco").string();
  std::ofstream(narrow) << macro;
  return std::u16string(narrow.begin(), narrow.end());
}

TEST(SheetViewScreen, AnInputBoxAsksTheMacrosLineOfText) {
  const EntryFunction entry = LoadEntry();
  ASSERT_NE(entry, nullptr) << dlerror();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "millrook_input_box";
  const std::u16string path = InputBoxMacroPath(folder);
  QString prompt;
  // A std::function, so that the lambda can queue itself again. It is captured by reference and
  // must live until `entry` has returned.
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(50, answer);
      return;
    }
    prompt = box->labelText();
    // Neither the offered 2.0000 nor the 3 typed in the sheet test, so a gap of 4000 micrometres
    // can be traced to this answer.
    box->setTextValue(QStringLiteral("4"));
    box->accept();
  };
  QTimer::singleShot(0, answer);
  points.clear();
  entry(path.c_str(), Collect);
  EXPECT_EQ(prompt, QStringLiteral("Stepover"));
  EXPECT_EQ(MostCommonGap(PassRows()), 4000);
  std::filesystem::remove_all(folder);
}

// A sheet of every kind of control, served by the test in place of the kernel: the module must show a real
// widget per parameter and hand the user's choices back as the kernel expects them.
struct FakeSheet {
  struct Control {
    int32_t parameter;
    int32_t kind;
    // The sheet owns its strings because the table hands out bare pointers into them.
    std::u16string label, text, tip;
    int32_t check = 0, selection = -1;
    int32_t hidden = 0;
  };
  // The positions matter: the callbacks below rely on the edit box at 0, the check box at 1, the
  // combo box at 2 and the three buttons of parameter 103 at 3 to 5. The numbers at the end of a
  // row are its check state and its selection.
  std::vector<Control> controls = {
      {100, KERNEL_UI_EDIT, u"MachStepover", u"2.5", u"MachStepover"},
      {101, KERNEL_UI_CHECK_BOX, u"MachClimb", u"", u"", 1},
      {102, KERNEL_UI_COMBO_BOX, u"ProjectDefaultsProfileName", u"Roughing", u"", 0, 1},
      {103, KERNEL_UI_RADIO, u"RasterDirection", u"Along X", u""},
      {103, KERNEL_UI_RADIO, u"RasterDirection", u"Along Y", u""},
      {103, KERNEL_UI_RADIO, u"RasterDirection", u"Both ways", u""},
  };
  std::vector<std::u16string> entries = {u"Default", u"Roughing", u"Finishing"};
  // Counts from the first radio button, so 2 checks the control at index 5.
  int radioValue = 2;
  uint32_t colour = 0x0000FFu;  // red
  std::u16string caption = u"Every control", title = u"General", empty;
  struct Entered {
    int32_t index, check, selection;
  };
  std::vector<Entered> edits;
  std::vector<int32_t> applied;
  struct Dragged {
    int32_t index, offersText, fileCount;
  };
  std::vector<Dragged> dragged;
  struct Dropped {
    int32_t index;
    bool hasText;
    std::u16string text;
    std::vector<std::u16string> files;
  };
  std::vector<Dropped> dropped;
  bool withRecentTools = false;
  std::vector<std::u16string> recentTools = {u"Ball 6 [6x3 40, 0] ", u"Flat 10 [10x0 50, 0] "};
  int32_t recentSelected = 0;
  std::vector<int32_t> chosenTools;
  // A tool page's picture (a square of the colour on white), its required body length, and the font of the
  // first control.
  bool withPicture = false;
  // Alpha comes first, then red, green and blue, whereas `colour` has red in its lowest byte;
  // 0xFFFF0000 here and 0x0000FF there are both red.
  uint32_t pictureColour = 0xFFFF0000u;
  int32_t readoutHidden = 1;
  std::u16string readoutLabel = u"Required body length", readoutText = u"71.250", fontFace;

  // The callbacks are plain function pointers without captures, so the context is their only way
  // to the fake's state.
  static FakeSheet& Of(void* context) { return *static_cast<FakeSheet*>(context); }
  // Lends the string's own buffer, which stays valid until that string is changed or destroyed.
  static const uint16_t* Text(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.c_str()); }

  // Builds the callback table the module is given in place of the kernel's. The context points to
  // this object, so it must stay where it is and outlive the table. `withPicture` and
  // `withRecentTools` are read here and must be set before the call; the other fields are read at
  // each callback and may change while the sheet is up.
  KernelUiSheet Table() {
    // Zeroed first, so the optional callbacks stay null when the page has no picture or no recent
    // tools.
    KernelUiSheet t{};
    t.version = KERNEL_UI_ABI_VERSION;
    t.context = this;
    t.caption = [](void* c) { return Text(Of(c).caption); };
    t.pageCount = [](void*) -> int32_t { return 1; };
    t.pageTitle = [](void* c, int32_t) { return Text(Of(c).title); };
    t.listColumnCount = [](void*, int32_t) -> int32_t { return 0; };
    t.listColumnTitle = [](void* c, int32_t, int32_t) { return Text(Of(c).empty); };
    t.listRowCount = [](void*, int32_t) -> int32_t { return 0; };
    t.listCell = [](void* c, int32_t, int32_t, int32_t) { return Text(Of(c).empty); };
    t.activate = [](void*, int32_t) {};
    t.controlCount = [](void* c, int32_t) { return static_cast<int32_t>(Of(c).controls.size()); };
    t.control = [](void* c, int32_t, int32_t index, KernelUiControl* out) {
      FakeSheet& sheet = Of(c);
      const Control& control = sheet.controls[static_cast<std::size_t>(index)];
      *out = KernelUiControl{};
      out->parameter = control.parameter;
      out->kind = control.kind;
      out->label = Text(control.label);
      out->text = Text(control.text);
      // Which button is checked is derived from the one stored value: with 2 only index 5 matches,
      // and with 5 none does, since that would need index 8.
      out->check = control.kind == KERNEL_UI_RADIO ? (index - 3 == sheet.radioValue ? 1 : 0) : control.check;
      out->selection = control.selection;
      out->enabled = 1;
      out->syntaxOk = 1;
      out->itemCount = control.kind == KERNEL_UI_COMBO_BOX ? static_cast<int32_t>(sheet.entries.size()) : 0;
      // No tip is passed as a null pointer, not as an empty text.
      out->tip = control.tip.empty() ? nullptr : Text(control.tip);
      out->hidden = control.hidden;
      if (index == 0 && !sheet.fontFace.empty()) {
        out->fontFace = Text(sheet.fontFace);
        // A negative height gives the size in pixels; the font test expects 20 from it, and bold
        // from the weight of 700.
        out->fontHeight = -20;
        out->fontWeight = 700;
        out->fontItalic = 1;
      }
    };
    t.controlItem = [](void* c, int32_t, int32_t, int32_t item) {
      return Text(Of(c).entries[static_cast<std::size_t>(item)]);
    };
    // Only notes what was sent. The fake's values change in `apply`, which takes them from the
    // newest note.
    t.edit = [](void* c, int32_t, int32_t index, const uint16_t*, int32_t check, int32_t selection) {
      Of(c).edits.push_back({index, check, selection});
    };
    t.apply = [](void* c, int32_t, int32_t index) {
      FakeSheet& sheet = Of(c);
      sheet.applied.push_back(index);
      // An edit must have come before the apply, as there is no last one otherwise.
      const FakeSheet::Entered& last = sheet.edits.back();
      // A button's position becomes the value: applying index 4 stores 1. The check states of all
      // three buttons follow from it at the next query.
      if (index >= 3) sheet.radioValue = index - 3;
      if (index == 2) sheet.controls[2].selection = last.selection;
      if (index == 1) sheet.controls[1].check = last.check;
    };
    // Accepts at once, so the first press of OK closes the sheet.
    t.accept = [](void*, int32_t*, int32_t*) -> int32_t { return 1; };
    t.colourButton = [](void* c, int32_t, uint32_t* colour) -> int32_t {
      *colour = Of(c).colour;
      return 1;
    };
    t.dragEnter = [](void* c, int32_t, int32_t index, int32_t offersText, int32_t fileCount) -> int32_t {
      Of(c).dragged.push_back({index, offersText, fileCount});
      // Only the edit box takes a drag, and only one that offers text or at least one file.
      return index == 0 && (offersText || fileCount > 0) ? 1 : 0;
    };
    t.drop = [](void* c, int32_t, int32_t index, const uint16_t* text, const uint16_t* const* files) -> int32_t {
      FakeSheet& sheet = Of(c);
      // A null text means that none was dropped, which `hasText` keeps apart from a dropped empty
      // text.
      Dropped dropped{index, text != nullptr, {}, {}};
      if (text) dropped.text = reinterpret_cast<const char16_t*>(text);
      // The file list may be null; otherwise a null pointer ends it.
      for (; files && *files; ++files) dropped.files.push_back(reinterpret_cast<const char16_t*>(*files));
      sheet.dropped.push_back(dropped);
      // The kernel takes the first file (else the text) as the box's whole entry.
      sheet.controls[0].text = dropped.files.empty() ? dropped.text : dropped.files.front();
      return 1;
    };
    if (withPicture) {
      t.picture = [](void* c, int32_t, int32_t width, int32_t height, uint32_t* pixels) -> int32_t {
        for (int32_t y = 0; y < height; ++y)
          for (int32_t x = 0; x < width; ++x) {
            // In a picture 80 wide and high the square covers 21 to 59 both ways, so the centre at
            // 40 has the colour and a point an eighth in, at 10, is white.
            const bool inside = x > width / 4 && x < 3 * width / 4 && y > height / 4 && y < 3 * height / 4;
            // The pixels lie row after row without padding.
            pixels[y * width + x] = inside ? Of(c).pictureColour : 0xFFFFFFFFu;
          }
        return 1;
      };
      t.readout = [](void* c, int32_t, const uint16_t** label, int32_t* hidden) {
        // The label and the hidden flag are filled only for a caller that passes a place for them.
        if (label) *label = Text(Of(c).readoutLabel);
        if (hidden) *hidden = Of(c).readoutHidden;
        return Text(Of(c).readoutText);
      };
    }
    if (withRecentTools) {
      t.recentToolCount = [](void* c, int32_t, int32_t* selected, int32_t* enabled) -> int32_t {
        *selected = Of(c).recentSelected;
        *enabled = 1;
        return static_cast<int32_t>(Of(c).recentTools.size());
      };
      t.recentTool = [](void* c, int32_t, int32_t item) {
        return Text(Of(c).recentTools[static_cast<std::size_t>(item)]);
      };
      t.chooseRecentTool = [](void* c, int32_t, int32_t item) -> int32_t {
        Of(c).chosenTools.push_back(item);
        // Stored so that the page's next query gets the new choice back as the selected tool.
        Of(c).recentSelected = item;
        return 1;
      };
    }
    return t;
  }
};

// What the driver found on the sheet of every control.
struct SeenControls {
  QString editText, editTip;
  bool checked = false;
  QStringList entries;
  int selected = -1;
  QString groupTitle;
  QStringList buttons;
  int checkedButton = -1;
  bool exclusive = false;
  QColor swatch;
  int afterRadioClick = -1;
  int comboSelectionSent = -1;
  int checkedAfterValueFive = 0;
  QStringList firstPageControls;
};

// The first checked button counts, and -1 says that none is, a state the test brings about on
// purpose.
int CheckedButton(const QList<QRadioButton*>& buttons) {
  for (int i = 0; i < buttons.size(); ++i)
    if (buttons[i]->isChecked()) return i;
  return -1;
}

// Reads and changes the fake while the sheet is up, so the order of the steps matters: first the
// untouched state is recorded, then the choices are made one by one, and OK comes last because it
// ends the sheet.
void DriveControls(FakeSheet& fake, SeenControls& seen) {
  QWidget* sheet = Sheet();
  if (!sheet) {
    QTimer::singleShot(50, [&fake, &seen] { DriveControls(fake, seen); });
    return;
  }
  // Clicks and screenshots need a window that is really on the screen; a timeout only leaves a
  // warning.
  if (!QTest::qWaitForWindowExposed(sheet)) qWarning("the sheet was not exposed");
  auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("pages"));
  for (QWidget* control : tabs->widget(0)->findChildren<QWidget*>())
    if (control->objectName().startsWith(QStringLiteral("parameter:"))) seen.firstPageControls << control->metaObject()->className();
  auto* edit = sheet->findChild<QLineEdit*>(QStringLiteral("parameter:100"));
  seen.editText = edit->text();
  seen.editTip = edit->toolTip();
  seen.checked = sheet->findChild<QCheckBox*>(QStringLiteral("parameter:101"))->isChecked();
  auto* combo = sheet->findChild<QComboBox*>(QStringLiteral("parameter:102"));
  for (int i = 0; i < combo->count(); ++i) seen.entries << combo->itemText(i);
  seen.selected = combo->currentIndex();
  auto* group = sheet->findChild<QGroupBox*>(QStringLiteral("parameter:103"));
  seen.groupTitle = group->title();
  const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
  for (QRadioButton* button : buttons) seen.buttons << button->text();
  seen.checkedButton = CheckedButton(buttons);
  seen.exclusive = buttons.size() > 0 && buttons[0]->group() && buttons[0]->group()->exclusive();
  // The swatch as drawn: its centre in a screenshot of the whole sheet.
  auto* swatch = sheet->findChild<QToolButton*>(QStringLiteral("colourButton"));
  const QImage shot = sheet->grab().toImage();
  if (const char* folder = std::getenv("MILLROOK_SCREENSHOTS")) shot.save(QString::fromLocal8Bit(folder) + "/kernel-controls.png");
  const QPoint centre = swatch->mapTo(sheet, swatch->rect().center()) * shot.devicePixelRatio();
  seen.swatch = shot.pixelColor(centre);

  // On the button's circle: a button laid out wider than its text takes clicks only on the circle and text.
  const auto onTheMark = [](QWidget* button) { return QPoint(6, button->height() / 2); };
  // Applies control 3, which sets the value to 0, so the first button must be the checked one now.
  QTest::mouseClick(buttons[0], Qt::LeftButton, {}, onTheMark(buttons[0]));
  seen.afterRadioClick = CheckedButton(buttons);
  combo->setFocus();
  // Moves the selection from entry 1, Roughing, to entry 2, Finishing.
  QTest::keyClick(combo, Qt::Key_Down);
  // Runs through all the edits, so the last one sent for the combo box is kept.
  for (const FakeSheet::Entered& entered : fake.edits)
    if (entered.index == 2) seen.comboSelectionSent = entered.selection;
  // A value that names no button: the page's next refresh shows none checked.
  fake.radioValue = 5;
  auto* check = sheet->findChild<QCheckBox*>(QStringLiteral("parameter:101"));
  // Changing the check box makes the module apply it and refresh the page, and that refresh is
  // what brings the value 5 to the radio buttons.
  QTest::mouseClick(check, Qt::LeftButton, {}, onTheMark(check));
  seen.checkedAfterValueFive = 0;
  for (QRadioButton* button : buttons) seen.checkedAfterValueFive += button->isChecked() ? 1 : 0;
  PressOk(sheet);
}

TEST(SheetViewScreen, EveryParameterKindHasItsOwnControl) {
  void* module = dlopen(KERNEL_UI_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto show = reinterpret_cast<KernelUiShowSheet>(dlsym(module, KERNEL_UI_SHOW_SHEET));
  ASSERT_NE(show, nullptr);
  FakeSheet fake;
  const KernelUiSheet table = fake.Table();
  SeenControls seen;
  QTimer::singleShot(0, [&fake, &seen] { DriveControls(fake, seen); });
  EXPECT_EQ(show(&table), 1);

  // Six controls give four widgets, because the three buttons of parameter 103 share one group box
  // that carries the parameter's name.
  EXPECT_EQ(seen.firstPageControls,
            (QStringList{"QLineEdit", "QCheckBox", "QComboBox", "QGroupBox"}));
  EXPECT_EQ(seen.editText, QStringLiteral("2.5"));
  EXPECT_EQ(seen.editTip, QStringLiteral("MachStepover"));
  EXPECT_TRUE(seen.checked);
  EXPECT_EQ(seen.entries, (QStringList{"Default", "Roughing", "Finishing"}));
  EXPECT_EQ(seen.selected, 1);
  EXPECT_EQ(seen.groupTitle, QStringLiteral("RasterDirection"));
  EXPECT_EQ(seen.buttons, (QStringList{"Along X", "Along Y", "Both ways"}));
  EXPECT_EQ(seen.checkedButton, 2);
  EXPECT_TRUE(seen.exclusive);
  EXPECT_EQ(seen.swatch, QColor(255, 0, 0));
  EXPECT_EQ(seen.afterRadioClick, 0);
  // Still 5: unchecking the buttons during the refresh was not sent back as a choice, which would
  // have stored 0, 1 or 2.
  EXPECT_EQ(fake.radioValue, 5);
  EXPECT_EQ(seen.comboSelectionSent, 2);
  EXPECT_EQ(seen.checkedAfterValueFive, 0);
  // Each choice went back as the kernel's controls take it: the clicked button checked, then applied.
  bool radioApplied = std::find(fake.applied.begin(), fake.applied.end(), 3) != fake.applied.end();
  EXPECT_TRUE(radioApplied);
}

// Files dragged from a file manager come as their URLs: the edit box hands the kernel their paths, not the
// URL text, and shows the entry the kernel made of them; plain text is handed over as text.
TEST(SheetViewScreen, FilesAndTextDroppedOnAnEditBoxGoToTheKernel) {
  void* module = dlopen(KERNEL_UI_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto show = reinterpret_cast<KernelUiShowSheet>(dlsym(module, KERNEL_UI_SHOW_SHEET));
  ASSERT_NE(show, nullptr);
  FakeSheet fake;
  const KernelUiSheet table = fake.Table();
  QString shown;
  bool enterAccepted = false;
  std::function<void()> drive = [&] {
    QWidget* sheet = Sheet();
    if (!sheet) {
      QTimer::singleShot(50, drive);
      return;
    }
    auto* edit = sheet->findChild<QLineEdit*>(QStringLiteral("parameter:100"));
    // Follows the order of a real drag: the drop is sent only if the widget accepted the enter
    // event. sendEvent returns after the event is handled, so events and data can live on the
    // stack.
    const auto send = [&](QWidget* target, QMimeData& data) {
      const QPoint at = target->rect().center();
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      const bool accepted = enter.isAccepted();
      if (accepted) {
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
      }
      return accepted;
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/user/parts/lid one.stl")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/b.stl"))});
    // The same files are offered as URL text as well, to show that the module prefers the file
    // list and does not pass this text on.
    files.setText(QStringLiteral("file:///home/user/parts/lid%20one.stl"));
    enterAccepted = send(edit, files);
    // Read before the second drop, which replaces the entry.
    shown = edit->text();
    QMimeData text;
    text.setText(QStringLiteral("12.5"));
    send(edit, text);
    PressOk(sheet);
  };
  QTimer::singleShot(0, drive);
  EXPECT_EQ(show(&table), 1);
  EXPECT_TRUE(enterAccepted);
  ASSERT_EQ(fake.dropped.size(), 2u);
  EXPECT_FALSE(fake.dropped[0].hasText);
  // The paths arrive decoded, with a real blank in "lid one.stl" instead of %20.
  EXPECT_EQ(fake.dropped[0].files, (std::vector<std::u16string>{u"/home/user/parts/lid one.stl", u"/tmp/b.stl"}));
  EXPECT_EQ(shown, QStringLiteral("/home/user/parts/lid one.stl"));
  EXPECT_TRUE(fake.dropped[1].hasText);
  EXPECT_EQ(fake.dropped[1].text, u"12.5");
  EXPECT_TRUE(fake.dropped[1].files.empty());
  ASSERT_FALSE(fake.dragged.empty());
  EXPECT_EQ(fake.dragged[0].offersText, 0) << "files are not offered as their URL text";
  EXPECT_EQ(fake.dragged[0].fileCount, 2);
}

// A tool page's recent tools are a list on the page; choosing one goes to the kernel, and the page then shows
// what the kernel holds chosen. A page without such a list shows none.
TEST(SheetViewScreen, ARecentToolChosenFromTheListGoesToTheKernel) {
  void* module = dlopen(KERNEL_UI_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto show = reinterpret_cast<KernelUiShowSheet>(dlsym(module, KERNEL_UI_SHOW_SHEET));
  ASSERT_NE(show, nullptr);
  // The same driver runs with and without the list; each round has a fresh fake, so nothing
  // recorded in one is seen in the other.
  for (const bool withList : {true, false}) {
    FakeSheet fake;
    fake.withRecentTools = withList;
    const KernelUiSheet table = fake.Table();
    QStringList entries;
    int before = -1, after = -1;
    bool found = false;
    std::function<void()> drive = [&] {
      QWidget* sheet = Sheet();
      if (!sheet) {
        QTimer::singleShot(50, drive);
        return;
      }
      // Without the list `found` stays false, and OK is pressed all the same so that the show call
      // returns.
      if (auto* tools = sheet->findChild<QComboBox*>(QStringLiteral("recentTools"))) {
        found = true;
        for (int i = 0; i < tools->count(); ++i) entries << tools->itemText(i);
        before = tools->currentIndex();
        tools->setFocus();
        QTest::keyClick(tools, Qt::Key_Down);
        // The key moves the choice from 0 to 1; reading it back shows that it still stands after
        // the fake has taken it.
        after = tools->currentIndex();
      }
      PressOk(sheet);
    };
    QTimer::singleShot(0, drive);
    EXPECT_EQ(show(&table), 1);
    EXPECT_EQ(found, withList);
    if (!withList) continue;
    // The blank at the end of each entry belongs to the text and must come through unchanged.
    EXPECT_EQ(entries, (QStringList{"Ball 6 [6x3 40, 0] ", "Flat 10 [10x0 50, 0] "}));
    EXPECT_EQ(before, 0);
    EXPECT_EQ(fake.chosenTools, std::vector<int32_t>{1});
    EXPECT_EQ(after, 1);
  }
}

// A tool page's picture is drawn as the kernel gives it and redrawn when the page refreshes; rows the kernel
// hides (a control, or a value no parameter holds) leave the page with their labels, and come back when it shows
// them; a control shows its text in the font the kernel names.
TEST(SheetViewScreen, ThePagesPictureHiddenRowsAndFontsFollowTheKernel) {
  void* module = dlopen(KERNEL_UI_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto show = reinterpret_cast<KernelUiShowSheet>(dlsym(module, KERNEL_UI_SHOW_SHEET));
  ASSERT_NE(show, nullptr);
  FakeSheet fake;
  fake.withPicture = true;
  fake.controls[1].hidden = 1;
  fake.fontFace = u"DejaVu Serif";
  const KernelUiSheet table = fake.Table();
  // The flags start as the opposite of what is expected, so a driver that gives up early cannot
  // make the test pass.
  struct Seen {
    QColor centre, corner;
    bool checkShown = true, checkLabelShown = true, readoutShown = true;
    QFont font;
    QColor centreAfter;
    bool checkShownAfter = false, readoutShownAfter = false;
    QString readoutAfter;
  } seen;
  std::function<void()> drive = [&] {
    QWidget* sheet = Sheet();
    if (!sheet) {
      QTimer::singleShot(50, drive);
      return;
    }
    if (!QTest::qWaitForWindowExposed(sheet)) qWarning("the sheet was not exposed");
    auto* picture = sheet->findChild<QLabel*>(QStringLiteral("picture"));
    auto* check = sheet->findChild<QCheckBox*>(QStringLiteral("parameter:101"));
    auto* readout = sheet->findChild<QLabel*>(QStringLiteral("readout"));
    auto* edit = sheet->findChild<QLineEdit*>(QStringLiteral("parameter:100"));
    // A missing widget still has to end in OK, because the show call would otherwise never return.
    if (!picture || !check || !readout || !edit) {
      PressOk(sheet);
      return;
    }
    // Takes a new screenshot at each call, so a colour read after a refresh is the newly drawn
    // one.
    const auto pictureAt = [&](QPoint inPicture) {
      const QImage shot = sheet->grab().toImage();
      return shot.pixelColor(picture->mapTo(sheet, inPicture) * shot.devicePixelRatio());
    };
    seen.centre = pictureAt(picture->rect().center());
    // An eighth in from the edges lies outside the square, which begins at a quarter.
    seen.corner = pictureAt(QPoint(picture->width() / 8, picture->height() / 8));
    seen.checkShown = check->isVisibleTo(sheet);
    auto* form = qobject_cast<QFormLayout*>(check->parentWidget()->layout());
    // The label is reached through the form's row, so the test can see that it is hidden together
    // with its control.
    QWidget* checkLabel = form ? form->labelForField(check) : nullptr;
    seen.checkLabelShown = checkLabel && checkLabel->isVisibleTo(sheet);
    seen.readoutShown = readout->isVisibleTo(sheet);
    seen.font = edit->font();
    // The kernel now shows the rows and draws another colour: a committed entry refreshes the page.
    fake.controls[1].hidden = 0;
    fake.readoutHidden = 0;
    // Opaque blue, so the redrawn centre cannot be mistaken for the red one.
    fake.pictureColour = 0xFF0000FFu;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("5"));
    // Leaving the box commits the entry (Return would press the sheet's default button).
    QTest::keyClick(edit, Qt::Key_Tab);
    seen.centreAfter = pictureAt(picture->rect().center());
    seen.checkShownAfter = check->isVisibleTo(sheet);
    seen.readoutShownAfter = readout->isVisibleTo(sheet);
    seen.readoutAfter = readout->text();
    PressOk(sheet);
  };
  QTimer::singleShot(0, drive);
  EXPECT_EQ(show(&table), 1);
  EXPECT_EQ(seen.centre, QColor(255, 0, 0));
  EXPECT_EQ(seen.corner, QColor(255, 255, 255));
  EXPECT_FALSE(seen.checkShown);
  EXPECT_FALSE(seen.checkLabelShown);
  EXPECT_FALSE(seen.readoutShown);
  EXPECT_EQ(seen.font.family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(seen.font.pixelSize(), 20);
  EXPECT_TRUE(seen.font.italic());
  EXPECT_EQ(seen.font.weight(), QFont::Bold);
  EXPECT_EQ(seen.centreAfter, QColor(0, 0, 255));
  EXPECT_TRUE(seen.checkShownAfter);
  EXPECT_TRUE(seen.readoutShownAfter);
  EXPECT_EQ(seen.readoutAfter, QStringLiteral("71.250"));
}

// The raster sheet's tool page shows the kernel's drawing of the plan's cutter and draws it again when the
// cutter's diameter is changed on the page.
TEST(SheetViewScreen, TheToolPageDrawsThePlansCutterAndRedrawsItWhenItChanges) {
  const EntryFunction entry = LoadEntry();
  ASSERT_NE(entry, nullptr) << dlerror();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "millrook_sheet_picture";
  const std::u16string path = MacroPath(folder);
  QImage before, after;
  // Starts as true, so the final expectation also fails if the label is never found.
  bool readoutShown = true;
  std::function<void()> drive = [&] {
    QWidget* sheet = Sheet();
    if (!sheet) {
      QTimer::singleShot(50, drive);
      return;
    }
    auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("pages"));
    auto* picture = sheet->findChild<QLabel*>(QStringLiteral("picture"));
    auto* diameter = sheet->findChild<QLineEdit*>(QStringLiteral("parameter:7275"));
    // Both widgets are needed to recognise the tool page's sheet; any other sheet is accepted and
    // the wait goes on.
    if (!picture || !diameter) {
      // The tessellation sheet before the raster one has no tool page.
      PressOk(sheet);
      QTimer::singleShot(50, drive);
      return;
    }
    // The picture's page must be in front, or the screenshot would hold another page in its place.
    for (int page = 0; page < tabs->count(); ++page)
      if (tabs->widget(page)->isAncestorOf(picture)) tabs->setCurrentIndex(page);
    QApplication::processEvents();
    // Cuts the picture's area out of a shot of the whole sheet, so only changes in the drawing
    // count and not those in the text box.
    const auto shot = [&] {
      const QImage whole = sheet->grab().toImage();
      const QRect area(picture->mapTo(sheet, QPoint(0, 0)) * whole.devicePixelRatio(),
                       picture->size() * whole.devicePixelRatio());
      return whole.copy(area);
    };
    before = shot();
    if (auto* readout = sheet->findChild<QLabel*>(QStringLiteral("readout"))) readoutShown = readout->isVisibleTo(sheet);
    diameter->setFocus();
    diameter->selectAll();
    QTest::keyClick(diameter, Qt::Key_Delete);
    QTest::keyClicks(diameter, QStringLiteral("30"));
    // Leaving the box commits the 30, and the page has been redrawn by the time the second shot is
    // taken.
    QTest::keyClick(diameter, Qt::Key_Tab);
    after = shot();
    PressOk(sheet);
  };
  QTimer::singleShot(0, drive);
  points.clear();
  entry(path.c_str(), Collect);
  // A null image means that the driver never reached the tool page.
  ASSERT_FALSE(before.isNull());
  std::set<QRgb> colours;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) colours.insert(before.pixel(x, y));
  // A flat silhouette has few colours; shading brings many more.
  EXPECT_GT(colours.size(), 8u) << "a lit, shaded cutter on its background";
  EXPECT_NE(before, after);
  EXPECT_FALSE(readoutShown) << "no reference tool outside a holder check";
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to exist before the first timer or widget and must outlive all the tests. The drivers find
  // the kernel's dialogs through this same application.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
