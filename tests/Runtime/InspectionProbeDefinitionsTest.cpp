// The probe definitions file: probes and holder profiles of a good file, every way a file goes wrong with its
// message and line number, and the questions after a failed load.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "Runtime/InspectionProbeDefinitions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "tests/support/TempFolder.h"

namespace {

// Blanks inside a name count: T2 ends in a space, so its section header carries the same space
// before the bracket, while blanks around the numbers of a point line are skipped. A value of #
// closes a numbered list, here T3 for the probes and P4 for the points of the first one.
const std::string kGood =
    "[Parameter]\n"
    "Sicherheit/Safety=2\n"
    "Feed=100\n"
    "[Comment]\n"
    "[Tastertypen/Probetypes]\n"
    "T1=TS632\n"
    "T2=TS 640 \n"
    "T3=#\n"
    "[TS632]\n"
    "P1=3, 0, 0\n"
    "P2= 3 ,0, 40.5\n"
    "P3=10,0,40.5\n"
    "P4=#\n"
    "[TS 640 ]\n"
    "P1=2,0,0\n"
    "P2=#\n";

// Routes whatever the definitions log through the database's sink into a collector the tests can
// read. The destructor detaches the collector before the members go, so the sink is not left
// pointing at a destroyed receiver.
class InspectionProbeFile : public ::testing::Test {
protected:
  InspectionProbeFile() {
    database.SetLogSink(std::make_unique<CLogSink>(CString(u"test")));
    database.GetLogSink()->AttachReceiver(&collector);
  }
  ~InspectionProbeFile() override { database.GetLogSink()->DetachReceiver(); }

  // Writes the text under the one file name the class looks for, replacing what an earlier call
  // wrote, and hands over the folder with its trailing slash. Reading happens in the constructor,
  // so the result already has its status and message.
  std::unique_ptr<CInspectionProbeDefinitions> Load(const std::string& text) {
    folder.Write("KSTMInspect.ini", text);
    return std::make_unique<CInspectionProbeDefinitions>(CString::FromUtf8(folder.path().string() + "/"));
  }
  // Each entry is the full delivered text, with severity prefix and closing newline.
  std::vector<std::string> LoggedLines() const {
    std::vector<std::string> lines;
    for (const auto& line : collector.Lines()) lines.push_back(line.text.ToUtf8());
    return lines;
  }

  TempFolder folder;
  CLogLineCollector collector;
  CThreadDatabaseBase database;
};

TEST_F(InspectionProbeFile, GoodFileGivesNamesAndHolderPairsInFileOrder) {
  // The same content must load plain, after two blank lines and with CRLF line ends; the lambda is
  // called on the spot to build the CRLF form.
  for (const std::string& text : {kGood, "\n\n" + kGood, [] {
         std::string crlf;
         for (char c : kGood) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }()}) {
    const auto probes = Load(text);
    ASSERT_EQ(probes->Status(), CInspectionProbeDefinitions::kLoaded) << probes->Message().ToUtf8();
    std::vector<CString> names;
    probes->GetProbeNames(&database, names, false);
    EXPECT_EQ(names, (std::vector<CString>{u"TS632", u"TS 640 "}));
    // The 99 must vanish: a successful answer replaces the list instead of adding to it.
    std::vector<double> holder{99};
    probes->GetProbeHolderDefinition(&database, u"TS632", holder, false);
    // Each point gives its first and third number, and the middle one, which has to be 0, is
    // dropped: "P2= 3 ,0, 40.5" becomes 3, 40.5.
    EXPECT_EQ(holder, (std::vector<double>{3, 0, 3, 40.5, 10, 40.5}));
    // Sorted lists take each value once, at its place.
    probes->GetProbeHolderDefinition(&database, u"TS632", holder, true);
    // The six values hold 3 and 40.5 twice, which leaves four.
    EXPECT_EQ(holder, (std::vector<double>{0, 3, 10, 40.5}));
    probes->GetProbeNames(&database, names, true);
    // The space after "TS" sorts before the digit 6, so the order is the reverse of the file's.
    EXPECT_EQ(names, (std::vector<CString>{u"TS 640 ", u"TS632"}));
    // Names match exactly, trailing space and case included.
    probes->GetProbeHolderDefinition(&database, u"TS 640 ", holder, false);
    EXPECT_EQ(holder, (std::vector<double>{2, 0}));
    // The list still holds 2, 0 from the question before, so an unknown name has to empty it.
    for (const char16_t* other : {u"TS 640", u"ts632", u"TS9"}) {
      probes->GetProbeHolderDefinition(&database, other, holder, false);
      EXPECT_TRUE(holder.empty());
    }
  }
  // Asking for an unknown probe is an ordinary empty answer and logs nothing.
  EXPECT_TRUE(LoggedLines().empty());
}

// Once the probe list is closed, the file may end at any section boundary. B is listed without a
// section and gets no holder pairs; in the second file even A has none. There T9=# closes the list
// where T2 would be due, so the number on a closing line is not held to the sequence.
TEST_F(InspectionProbeFile, EndAfterTheProbeListSucceedsWithEmptyHolders) {
  const auto probes = Load("[Parameter]\n[Tastertypen/Probetypes]\nT1=A\nT2=B\nT3=#\n[A]\nP1=1,0,2\nP2=#\n");
  ASSERT_EQ(probes->Status(), CInspectionProbeDefinitions::kLoaded);
  std::vector<double> holder{1};
  probes->GetProbeHolderDefinition(&database, u"B", holder, false);
  EXPECT_TRUE(holder.empty());
  EXPECT_EQ(Load("[Parameter]\n[Tastertypen/Probetypes]\nT1=A\nT9=#\n")->Status(),
            CInspectionProbeDefinitions::kLoaded);
}

TEST_F(InspectionProbeFile, BrokenFilesFailWithTheirMessageAndLineNumber) {
  const std::string head = "[Parameter]\n[Tastertypen/Probetypes]\nT1=A\nT2=#\n[A]\n";
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // Reported line numbers count blank lines too, and a file that stops too early is reported
  // without one. A last line cut off in the middle is still judged as a line, so "P1=1,0," is a
  // bad point and not an early end. 1e308 fits a double and is refused all the same. The NUL case
  // passes its length of 10 because the literal would otherwise end at its first byte; the quoted
  // line in its message is empty for the same reason.
  const Case cases[] = {
      {"empty", "", "Inspection ini file does not terminate correctly"},
      {"blank lines only", "\n\n\n", "Inspection ini file does not terminate correctly"},
      {"wrong header after blank lines", "\n\n[Parameters]\n",
       "Inspection ini file has incorrect header line. Line number 3: [Parameters]"},
      {"parameter without '='", "[Parameter]\n\nSafety 2\n",
       "Inspection ini file has bad parameter line. Line number 3: Safety 2"},
      {"probes numbered 1 then 3", "[Parameter]\n[Tastertypen/Probetypes]\nT1=A\nT3=B\n",
       "Inspection ini file has bad probe name. Line number 4: T3=B"},
      {"probe number not an integer", "[Parameter]\n[Tastertypen/Probetypes]\nTx=A\n",
       "Inspection ini file has bad probe name. Line number 3: Tx=A"},
      {"probe line without '='", "[Parameter]\n[Tastertypen/Probetypes]\nT1 A\n",
       "Inspection ini file has bad probe name. Line number 3: T1 A"},
      {"probe list never closed", "[Parameter]\n[Tastertypen/Probetypes]\nT1=A\n",
       "Inspection ini file does not terminate correctly"},
      {"section of another probe", "[Parameter]\n[Tastertypen/Probetypes]\nT1=A\nT2=#\n[B]\n",
       "Inspection ini file has bad probe definition header. Line number 5: [B]"},
      {"section beyond the list", head + "P1=#\n[A]\n",
       "Inspection ini file has bad probe definition header. Line number 7: [A]"},
      {"first point numbered 2", head + "P2=1,0,2\n", "Inspection ini file has bad point definition. Line number 6: P2=1,0,2"},
      {"second number not 0", head + "P1=1,0.5,2\n",
       "Inspection ini file has bad point definition. Line number 6: P1=1,0.5,2"},
      {"two numbers", head + "P1=1,0\n", "Inspection ini file has bad point definition. Line number 6: P1=1,0"},
      {"bad text", head + "P1=1,0,2mm\n", "Inspection ini file has bad point definition. Line number 6: P1=1,0,2mm"},
      {"NaN", head + "P1=nan,0,2\n", "Inspection ini file has bad point definition. Line number 6: P1=nan,0,2"},
      {"inf", head + "P1=1,0,inf\n", "Inspection ini file has bad point definition. Line number 6: P1=1,0,inf"},
      {"huge", head + "P1=1e999,0,2\n",
       "Inspection ini file has bad point definition. Line number 6: P1=1e999,0,2"},
      {"no holder's size", head + "P1=1e308,0,2\n",
       "Inspection ini file has bad point definition. Line number 6: P1=1e308,0,2"},
      {"ends inside a point list", head + "P1=1,0,2\n", "Inspection ini file does not terminate correctly"},
      {"truncated point line", head + "P1=1,0,", "Inspection ini file has bad point definition. Line number 6: P1=1,0,"},
      {"NUL byte", head + std::string("\0P1=1,0,2\n", 10),
       "Inspection ini file has bad point definition. Line number 6: "},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the case name tells which one it
  // was.
  for (const Case& c : cases) {
    const auto probes = Load(c.text);
    EXPECT_EQ(probes->Status(), CInspectionProbeDefinitions::kFailed) << c.name;
    EXPECT_EQ(probes->Message().ToUtf8(), c.message) << c.name;
  }
}

// A folder, a pipe or a device named as the file fails at once with what it is, without waiting for a writer.
TEST_F(InspectionProbeFile, NoRegularFileFailsSayingSo) {
  namespace fs = std::filesystem;
  // Opening a pipe without a writer would block, and reading /dev/zero would never reach an end,
  // so the kind of file has to be found out before any reading. The device is reached through a
  // symbolic link, which means the check must look at the link's target.
  const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> kinds = {
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const auto& [kind, make] : kinds) {
    SCOPED_TRACE(kind);
    // Each kind gets its own folder, since all three use the same file name.
    const fs::path place = folder / kind;
    fs::create_directory(place);
    make(place / "KSTMInspect.ini");
    CInspectionProbeDefinitions loaded(CString::FromUtf8(place.string() + "/"));
    EXPECT_EQ(loaded.Status(), CInspectionProbeDefinitions::kFailed);
    // Something exists under that name, so this failure is kept apart from a file that is not
    // there.
    EXPECT_FALSE(loaded.IsMissing());
    EXPECT_EQ(loaded.Message().ToUtf8(),
              (place / "KSTMInspect.ini").string() + " is not a regular file (a folder, a device or a pipe); it was not read.");
  }
}

// A long line is read in pieces of 1023 characters, each its own line.
TEST_F(InspectionProbeFile, LongLinesAreReadInPieces) {
  const std::string longName(1'000'000, 'x');
  const auto probes = Load("[Parameter]\n[Tastertypen/Probetypes]\nT1=" + longName + "\n");
  EXPECT_EQ(probes->Status(), CInspectionProbeDefinitions::kFailed);
  EXPECT_EQ(probes->Message().ToUtf8(), "Inspection ini file has bad probe name. Line number 4: " + std::string(1023, 'x'));
  const auto parameters = Load("[Parameter]\nA=" + std::string(5000, 'y') + "\n");
  EXPECT_EQ(parameters->Message().ToUtf8(),
            "Inspection ini file has bad parameter line. Line number 3: " + std::string(1023, 'y'));
}

TEST_F(InspectionProbeFile, FailedLoadLogsOnEveryQuestionAndLeavesListsAlone) {
  // The folder "none" is never created, so the file cannot be found.
  const auto missing = std::make_unique<CInspectionProbeDefinitions>(CString::FromUtf8((folder / "none/").string()));
  EXPECT_EQ(missing->Message().ToUtf8(), "Inspection ini file not found");
  std::vector<CString> names{u"kept"};
  std::vector<double> holder{1, 2};
  missing->GetProbeNames(&database, names, false);
  missing->GetProbeHolderDefinition(&database, u"A", holder, false);
  EXPECT_FALSE(missing->CheckLoaded(&database));
  EXPECT_EQ(names, std::vector<CString>{u"kept"});
  EXPECT_EQ(holder, (std::vector<double>{1, 2}));
  // One line for each of the three questions above, CheckLoaded included.
  EXPECT_EQ(LoggedLines(), std::vector<std::string>(3, "error: Inspection ini file not found\n"));
  // Probes read before the failing line are never answered.
  const auto broken = Load("[Parameter]\n[Tastertypen/Probetypes]\nT1=A\nT2=#\n[A]\nP1=1,0,2\nP3=1,0,2\n");
  // P3 follows P1, so the load fails after the first point was already read.
  broken->GetProbeHolderDefinition(&database, u"A", holder, false);
  EXPECT_EQ(holder, (std::vector<double>{1, 2}));
}

TEST_F(InspectionProbeFile, SettingsReadTheDefinitionsOnceUntilReloaded) {
  folder.Write("KSTMInspect.ini", kGood);
  KernelSettings& settings = KernelSettings::Get();
  settings.ReloadInspectionProbeDefinitions(CString::FromUtf8(folder.path().string()));
  const CInspectionProbeDefinitions* first = &settings.GetInspectionProbeDefinitions();
  // Reading this empty text would end in a failed load, so the unchanged address and status show
  // that the second request did not go back to the disk.
  folder.Write("KSTMInspect.ini", "");
  EXPECT_EQ(&settings.GetInspectionProbeDefinitions(), first);
  EXPECT_EQ(first->Status(), CInspectionProbeDefinitions::kLoaded);
  EXPECT_TRUE(GetInspectionFolder().ToUtf8().ends_with("/Inspection/"));
}

}  // namespace
