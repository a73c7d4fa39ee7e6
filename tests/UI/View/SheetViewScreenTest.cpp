// The kernel's plan sheet on a screen: a host loads libkernel.so and calls `entry` on the raster example with
// the dialogs of its tessellation and raster plans asked for. The tessellation sheet shows its empty work
// plane. The sheet appears with its pages, a control per parameter of its first
// page and the advanced page listing the parameters; an invalid stepover is refused with the validation's
// message, a valid one is accepted, and the streamed passes lie the typed stepover apart.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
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

namespace {

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;
constexpr const char* kStepover = "parameter:6873";
constexpr double kTypedStepover = 3.0;

struct Point {
  double x, y, z;
  int feed;
};
std::vector<Point> points;

void Collect(int code, void* payload) {
  if (code != ENTRY_CODE_POINT) return;
  PointPayload p;
  std::memcpy(&p, payload, sizeof p);
  points.push_back({p.x, p.y, p.z, p.feedType});
}

// What the driver saw while the sheet was up.
struct Seen {
  QStringList tabs;
  int firstPageControls = 0;
  int firstPageShownControls = 0;
  bool screenshotHasContent = false;
  QStringList listed;
  QString refusal;
  bool stayedOpenAfterRefusal = false;
  // The tessellation sheet before it: its tabs and the rows of its work-plane list.
  QStringList tessellationTabs;
  int workPlaneRows = -1;
};

QWidget* Sheet() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->objectName() == QStringLiteral("planSheet") ? modal : nullptr;
}

void PressOk(QWidget* sheet) {
  auto* buttons = sheet->findChild<QDialogButtonBox*>();
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void TypeStepover(QWidget* sheet, const QString& text) {
  auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("pages"));
  auto* edit = sheet->findChild<QLineEdit*>(QString::fromLatin1(kStepover));
  for (int page = 0; page < tabs->count(); ++page)
    if (tabs->widget(page)->isAncestorOf(edit)) tabs->setCurrentIndex(page);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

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
    QTimer::singleShot(50, [&seen] { Drive(seen); });
    return;
  }
  for (int page = 0; page < tabs->count(); ++page) seen.tabs << tabs->tabText(page);
  tabs->setCurrentIndex(0);
  QApplication::processEvents();
  const QImage shot = sheet->grab().toImage();
  if (const char* folder = std::getenv("MILLROOK_SCREENSHOTS")) shot.save(QString::fromLocal8Bit(folder) + "/kernel-sheet.png");
  // Drawn widgets and their labels: more than a few colours on the first page.
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 3)
    for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
  seen.screenshotHasContent = shot.width() > 100 && shot.height() > 100 && colours.size() > 3;
  for (QWidget* control : tabs->widget(0)->findChildren<QWidget*>()) {
    if (!control->objectName().startsWith(QStringLiteral("parameter:"))) continue;
    ++seen.firstPageControls;
    seen.firstPageShownControls += control->isVisibleTo(sheet) ? 1 : 0;
  }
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
  seen.stayedOpenAfterRefusal = Sheet() == sheet && sheet->isVisible();
  TypeStepover(sheet, QString::number(kTypedStepover));
  PressOk(sheet);
}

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
    const auto at = macro.find(plan);
    const auto end = macro.find("bDisplayDialogs);", at);
    macro.replace(end, std::strlen("bDisplayDialogs"), "true");
  }
  const std::filesystem::path path = folder / "sheet_raster.mco";
  std::ofstream(path) << macro;
  return path;
}

EntryFunction LoadEntry() {
  void* kernel = dlopen(KERNEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  return kernel ? reinterpret_cast<EntryFunction>(dlsym(kernel, "entry")) : nullptr;
}

// The gap between neighbouring passes that most passes keep, in micrometres.
long long MostCommonGap(const std::vector<double>& rows) {
  std::map<long long, int> gaps;
  for (std::size_t i = 1; i < rows.size(); ++i) ++gaps[std::llround((rows[i] - rows[i - 1]) * 1000.0)];
  if (gaps.empty()) return 0;
  return std::max_element(gaps.begin(), gaps.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

std::u16string MacroPath(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::string narrow = WriteMacro(folder).string();
  return std::u16string(narrow.begin(), narrow.end());
}

// The distinct heights across the passes of the cutting moves, rounded to a micrometre.
std::vector<double> PassRows() {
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
  ASSERT_GT(rows.size(), 3u);
  EXPECT_EQ(MostCommonGap(rows), std::llround(kTypedStepover * 1000.0));
  std::filesystem::remove_all(folder);
}

TEST(SheetViewScreen, WithoutADisplayTheMacrosOwnTextsHold) {
  const EntryFunction entry = LoadEntry();
  ASSERT_NE(entry, nullptr) << dlerror();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "millrook_sheet_headless";
  const std::u16string path = MacroPath(folder);
  std::map<std::string, std::string> kept;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name)) kept[name] = value;
    unsetenv(name);
  }
  bool shown = false;
  QTimer::singleShot(0, [&shown] { shown = Sheet() != nullptr; });
  points.clear();
  entry(path.c_str(), Collect);
  for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_FALSE(shown);
  // The example macro's stepover of 2 mm.
  EXPECT_EQ(MostCommonGap(PassRows()), 2000);
  std::filesystem::remove_all(folder);
}

// The example with its stepover asked for by an input box instead of written in the macro.
std::u16string InputBoxMacroPath(const std::filesystem::path& folder) {
  std::string macro = ExampleMacro();
  const std::string flag = "bool bDisplayDialogs = false;";
  macro.insert(macro.find(flag) + flag.size(), "\nstring strStepover = InputBox(\"Raster\", \"Stepover\", \"2.0000\");");
  const auto raster = macro.find("CreatePlan(5124,");
  const auto stepover = macro.find("\"2.0000\"", macro.find("[s: \"3.0000\"", raster));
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
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(50, answer);
      return;
    }
    prompt = box->labelText();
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

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
