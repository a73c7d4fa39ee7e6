/*
 * Feeds macro text to the scanner and checks the token codes, literal values and log messages that
 * come back, first from strings in memory and then from files on disk. The string tests mostly go
 * through Tokens(), which drains a new scanner and leaves the last token's value in last_; the
 * file tests go through CompileFile() and then look at the log and the compiled functions. Both
 * kinds share the fixture's environment and a log that grows until a test clears it. An unmatched
 * byte is echoed to standard output when it comes from a string, but logged as an error when it
 * comes from a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fstream>
#include <filesystem>

#include <limits>
#include <string>
#include <vector>

#include "Macro/MacroFileScanner.h"
#include "Macro/MacroScanner.h"
#include "MacroTestSupport.h"
#include "support/TempFolder.h"

namespace {

class MacroScannerTest : public MacroTest {
protected:
  // Token 0 is the end and is left out of the result, while a negative token is kept as the last
  // entry so that a failed scan can be told from a finished one. last_ is set for positive tokens
  // only: after a failure or an empty text it still holds the value from before. The scanner is
  // new on each call but the environment is not, so symbols carry over between calls.
  std::vector<int> Tokens(const std::string& text, int bufferSize = 1024) {
    CMacroStringScanner scanner(bufferSize);
    scanner.SetEnvironment(environment_.get());
    scanner.SetText(text);
    std::vector<int> tokens;
    for (;;) {
      const int token = scanner.NextToken();
      if (token <= 0) {
        if (token < 0) tokens.push_back(token);
        return tokens;
      }
      tokens.push_back(token);
      last_ = scanner.Value();
    }
  }
  MacroTokenValue last_;
};

// The expected codes leave out the final end token, as Tokens() does.
struct TokenCase {
  const char* text;
  std::vector<int> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* out) { *out << '\'' << c.text << '\''; }

class MacroTokenTable : public MacroScannerTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(MacroTokenTable, ScansTo) {
  // Some texts hold bytes without a token, such as the bar in "a | b", which the string scanner
  // echoes. Capturing and dropping the output keeps them out of the test log.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens) << GetParam().text;
  testing::internal::GetCapturedStdout();
}

using namespace MacroToken;
// A list opener is one token made of bracket, letter in either case and colon, with blanks allowed
// between; "[i" lacks the colon and falls back to two tokens. Keywords are case-sensitive, so
// IntList is an identifier. An exponent needs a decimal point before it and a digit in it: "1e5"
// is 1 and then e5, and "2.5E+" is 2.5, E and +. A line comment needs its newline, so "a//b" at
// the end of the text yields two slashes. An unclosed quote is skipped and its text scanned as
// code. An include line yields no token here.
INSTANTIATE_TEST_SUITE_P(
    Lexis, MacroTokenTable,
    ::testing::Values(
        TokenCase{"[ I :", {IntListOpener}}, TokenCase{"[r:", {RealListOpener}}, TokenCase{"[E:", {EntityListOpener}},
        TokenCase{"[\ts\t:", {StringListOpener}}, TokenCase{"[p:", {PointListOpener}},
        TokenCase{"[b:", {'[', Identifier, ':'}}, TokenCase{"[i", {'[', Identifier}},
        TokenCase{"intList IntList", {MacroToken::IntList, Identifier}}, TokenCase{"int Int", {Int, Identifier}},
        TokenCase{"stringSet entitySet realSet intSet", {StringSet, EntitySet, RealSet, IntSet}},
        TokenCase{"sorted unsorted const void bool real entity string point", {Sorted, Unsorted, Const, Void, Bool, Real, Entity, String, Point}},
        TokenCase{"if else while do for in return", {If, Else, While, Do, For, In, Return}},
        TokenCase{"true false", {BoolLiteral, BoolLiteral}},
        TokenCase{"1e5", {IntLiteral, Identifier}}, TokenCase{"1.5e3", {RealLiteral}}, TokenCase{"1.e", {RealLiteral, Identifier}},
        TokenCase{".", {RealLiteral}}, TokenCase{"2.5E+", {RealLiteral, Identifier, '+'}},
        TokenCase{"+= <= >= == != && ||", {PlusAssign, LessEqual, GreaterEqual, Equal, NotEqual, And, Or}},
        TokenCase{"= + - * / ^ % < > ] , ( ) { } ; ! ? : &", {'=', '+', '-', '*', '/', '^', '%', '<', '>', ']', ',', '(', ')', '{', '}', ';', '!', '?', ':', Ampersand}},
        TokenCase{"a | b", {Identifier, Identifier}},
        TokenCase{"a//b", {Identifier, '/', '/', Identifier}}, TokenCase{"a//b\nc", {Identifier, Identifier}},
        TokenCase{"a/*b\n*/c", {Identifier, Identifier}}, TokenCase{"\"ab", {Identifier}},
        TokenCase{"include \"x.mco\" a", {Identifier}}, TokenCase{"x_1 _y", {Identifier, Identifier}}));

TEST_F(MacroScannerTest, LiteralValues) {
  Tokens("2147483647");
  EXPECT_EQ(last_.intValue, 2147483647);
  // The letter d marks an exponent just as e does, so 2.5d1 is 2.5 * 10 = 25.
  Tokens("2.5d1");
  EXPECT_EQ(last_.realValue, 25.0);
  Tokens(".");
  EXPECT_EQ(last_.realValue, 0.0);
  Tokens("1.e2");
  EXPECT_EQ(last_.realValue, 100.0);
  // The raw literal hands the backslashes to the scanner as they stand, so it is the scanner that
  // turns the escapes into a tab, a quote, a backslash and a newline.
  Tokens(R"("a\tb\"c\\\n")");
  EXPECT_EQ(last_.text.ToUtf8(), "a\tb\"c\\\n");
  // The two UTF-8 bytes C3 A9 become one UTF-16 unit.
  Tokens("\"h\xC3\xA9\"");
  EXPECT_EQ(last_.text.str(), u"h\u00e9");
  EXPECT_TRUE(log_.empty()) << Log();
}

// Real literals go through the kernel's number reader: beyond the doubles they are infinite, not zero.
TEST_F(MacroScannerTest, RealLiteralsBeyondTheDoublesAreInfiniteOrZero) {
  Tokens("1.0e999");
  EXPECT_EQ(last_.realValue, std::numeric_limits<double>::infinity());
  Tokens("1.0D400");
  EXPECT_EQ(last_.realValue, std::numeric_limits<double>::infinity());
  Tokens("1.0e-999");
  EXPECT_EQ(last_.realValue, 0.0);
  // This is the largest finite double, which must not tip over into infinity.
  Tokens("1.7976931348623157e308");
  EXPECT_EQ(last_.realValue, std::numeric_limits<double>::max());
  // A zero mantissa stays zero under a huge exponent. Multiplying 0 by an overflowed power of ten
  // would give NaN instead.
  Tokens("0.000e999");
  EXPECT_EQ(last_.realValue, 0.0);
  EXPECT_TRUE(log_.empty()) << Log();
}

// A bad escape is logged as an error, yet the scan goes on and still returns the string token,
// with the backslash dropped.
TEST_F(MacroScannerTest, BackslashBIsReportedAndStandsForTheLetter) {
  EXPECT_EQ(Tokens(R"("a\bc")"), std::vector<int>{StringLiteral});
  EXPECT_EQ(last_.text.ToUtf8(), "abc");
  EXPECT_TRUE(Logged("error: Invalid escape character.")) << Log();
}

// Two scanners meet the same symbol because the table belongs to the environment. Case counts in
// names, and a new name gets the next number, so Alpha comes directly after alpha.
TEST_F(MacroScannerTest, IdentifiersResolveToOneSymbolPerName) {
  Tokens("alpha");
  CMacroSymbol* first = last_.symbol;
  Tokens("alpha");
  EXPECT_EQ(last_.symbol, first);
  Tokens("Alpha");
  EXPECT_NE(last_.symbol, first);
  EXPECT_EQ(last_.symbol->GetNumber(), first->GetNumber() + 1);
}

TEST_F(MacroScannerTest, TokenBufferLimits) {
  // The quotes count towards the buffer: 1022 + 2 = 1024 characters just fit, and one more
  // overflows. The limit for identifiers is one lower: 1023 letters pass, with or without a
  // following blank, and 1024 do not.
  const std::string string1024 = "\"" + std::string(1022, 'x') + "\"";
  EXPECT_EQ(Tokens(string1024), std::vector<int>{StringLiteral});
  EXPECT_EQ(Tokens("\"" + std::string(1023, 'x') + "\""), std::vector<int>{Overflow});
  EXPECT_TRUE(Logged("Token buffer overflow.")) << Log();
  // Emptied so that the check below speaks for the two identifiers alone, not for the overflow
  // just reported.
  log_.clear();
  EXPECT_EQ(Tokens(std::string(1023, 'a')), std::vector<int>{Identifier});
  EXPECT_EQ(Tokens(std::string(1023, 'a') + " "), std::vector<int>{Identifier});
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Tokens(std::string(1024, 'a') + " "), std::vector<int>{Overflow});
}

// The number is one above the largest 32-bit int, 2147483647. The token is the same Overflow that
// a full buffer gives, so the log message is what tells the two apart.
TEST_F(MacroScannerTest, IntLiteralBeyond32BitsFailsTheScan) {
  EXPECT_EQ(Tokens("2147483648"), std::vector<int>{Overflow});
  EXPECT_TRUE(Logged("Integer constant 2147483648 does not fit in 32 bits.")) << Log();
}

TEST_F(MacroScannerTest, UnclosedCommentFailsTheScan) {
  // The tokens before the comment are still delivered; only then does the scan fail.
  EXPECT_EQ(Tokens("a /* never closed"), (std::vector<int>{Identifier, Overflow}));
  EXPECT_TRUE(Logged("End of file found in comment")) << Log();
}

// A carriage return has no token either in text from memory, so it is echoed together with the @
// sign. Blanks are skipped without an echo.
TEST_F(MacroScannerTest, TextScannerEchoesUnmatchedBytesWithoutMessage) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Tokens("a @ b\r"), (std::vector<int>{Identifier, Identifier}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "@\r");
  EXPECT_TRUE(log_.empty());
}

// Byte FF read as a signed char is -1, the same value ReadChar() gives at the end. A caller that
// sees -1 must therefore ask EndOfInput() before it stops, or the b behind the byte would be lost.
TEST_F(MacroScannerTest, ByteFFInTextIsAnEndThatIsNotTheEnd) {
  CMacroStringScanner scanner(1024);
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xFF
  // escape.
  scanner.SetText("a\xFF" "b");
  EXPECT_EQ(scanner.ReadChar(), 'a');
  EXPECT_EQ(scanner.ReadChar(), -1);
  EXPECT_FALSE(scanner.EndOfInput());
  EXPECT_EQ(scanner.ReadChar(), 'b');
  EXPECT_EQ(scanner.ReadChar(), -1);
  EXPECT_TRUE(scanner.EndOfInput());
  EXPECT_EQ(Tokens("a\xFF" "b"), (std::vector<int>{Identifier, Identifier}));
  EXPECT_EQ(Tokens(""), std::vector<int>{});
}

// Tests of files on disk, each with a temporary folder of its own.
class MacroFileTest : public MacroTest {
protected:
  // The folder is also set as the search path, so that an include can name a neighbour without its
  // path. A true result does not mean an empty log: ignored characters and some include errors are
  // logged while the compilation succeeds.
  bool CompileFile(const std::string& name) {
    environment_->SetSearchPath(CString::FromUtf8(folder_.path().string()));
    return environment_->CompileFile(CString::FromUtf8((folder_ / name).string()));
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  TempFolder folder_;
};

TEST_F(MacroFileTest, UnmatchedBytesAreReportedWithTheirSignedValueAndLine) {
  folder_.Write("a.mco", "int f() {\n return 1; } \xE9 @\n");
  EXPECT_TRUE(CompileFile("a.mco"));
  EXPECT_TRUE(Logged(Path("a.mco") + "(2): error: Ignoring input character -23.")) << Log();
  EXPECT_TRUE(Logged(Path("a.mco") + "(2): error: Ignoring input character 64.")) << Log();
}

// A UTF-8 mark is read byte for byte like any text: its bytes, NULs and a byte FF are each an ignored input
// character, reported once, and the file still compiles to the same functions.
TEST_F(MacroFileTest, Utf8MarkNulAndFFBytesAreIgnoredCharacters) {
  // The length is given because the text contains NULs, at the first of which a plain C string
  // would end. It must be changed along with the text.
  folder_.Write("utf8.mco", std::string("\xEF\xBB\xBFint f() {\n return\0\0 2; }\n\xFFint g() { return 3; }\n", 51));
  ASSERT_TRUE(CompileFile("utf8.mco")) << Log();
  const std::string file = Path("utf8.mco");
  // Comparing the whole log proves the order and that nothing else is reported. The bytes EF, BB
  // and BF show as -17, -69 and -65. FF shows as -1 and does not end the file, since g behind it
  // is compiled.
  EXPECT_EQ(Log(), file + "(1): error: Ignoring input character -17.\n" + file + "(1): error: Ignoring input character -69.\n" +
                       file + "(1): error: Ignoring input character -65.\n" + file + "(2): error: Ignoring input character 0.\n" +
                       file + "(2): error: Ignoring input character 0.\n" + file + "(3): error: Ignoring input character -1.\n");
  EXPECT_EQ(Ints(Call("f", CMacroType::Int)), std::vector<int>{2});
  EXPECT_EQ(Ints(Call("g", CMacroType::Int)), std::vector<int>{3});
}

TEST_F(MacroFileTest, CrLfAndUtf16CountLinesLikeLf) {
  const std::string text = "int f()\n{\n  return 1 +;\n}\n";
  std::string crlf;
  // Each newline becomes a carriage return and a newline.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string utf16 = "\xFF\xFE";
  // The text is ASCII, so a zero high byte after each character makes it UTF-16 with the low byte
  // first, as the mark FF FE announces.
  for (char c : crlf) utf16 += std::string{c, '\0'};
  folder_.Write("lf.mco", text);
  folder_.Write("crlf.mco", crlf);
  folder_.Write("utf16.mco", utf16);
  for (const char* name : {"lf.mco", "crlf.mco", "utf16.mco"}) {
    log_.clear();
    EXPECT_FALSE(CompileFile(name));
    EXPECT_EQ(Log(), Path(name) + "(3): error: Syntax error.\n") << name;
  }
}

TEST_F(MacroFileTest, ByteOrderMarkAloneIsAnEmptyProgram) {
  // The two bytes are taken as the mark of a UTF-16 file. Read as plain text they would have been
  // logged as two ignored characters.
  folder_.Write("bom.mco", "\xFF\xFE");
  EXPECT_TRUE(CompileFile("bom.mco"));
  EXPECT_TRUE(log_.empty()) << Log();
}

TEST_F(MacroFileTest, Utf16StringsKeepTheirCharacters) {
  const std::u16string source = u"string f() { return \"\u00e9\u20ac\"; }";
  std::string bytes = "\xFF\xFE";
  // The low byte goes first: 20AC is written as AC 20.
  for (char16_t unit : source) bytes += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  folder_.Write("w.mco", bytes);
  ASSERT_TRUE(CompileFile("w.mco")) << Log();
  EXPECT_EQ(Call("f", CMacroType::String).GetString(0).str(), u"\u00e9\u20ac");
}

TEST_F(MacroFileTest, IncludesAreFollowedAndReturnToTheOuterFile) {
  folder_.Write("inner.mco", "int inner() { return 2; }\n");
  // The error stands behind the include, so its message is right only if both file name and line
  // count return to the outer file afterwards.
  folder_.Write("outer.mco", "include \"inner.mco\"\nint outer() { return inner() + 1; }\nint bad() { return 1 +; }\n");
  EXPECT_FALSE(CompileFile("outer.mco"));
  EXPECT_EQ(Log(), Path("outer.mco") + "(3): error: Syntax error.\n");
  EXPECT_TRUE(environment_->HasFunction(u"outer"));
  // The compilation failed, but functions completed before the syntax error stay in the
  // environment and can be called, including one that uses the included file.
  EXPECT_EQ(Ints(Call("outer", CMacroType::Int)), std::vector<int>{3});
}

// The file being compiled counts as open, so its own include is skipped instead of recursing.
// Unlike an include that is not found, this does not fail the compilation, and b behind the
// include is still declared.
TEST_F(MacroFileTest, SelfIncludeIsCutWithWarningAndError) {
  folder_.Write("self.mco", "int a;\ninclude \"self.mco\"\nint b;\n");
  EXPECT_TRUE(CompileFile("self.mco"));
  // The warning names the path in normalised form while the error gives the name as written, so
  // the two texts are built differently.
  const std::string where = folder_.path().lexically_normal().string() + "/self.mco";
  EXPECT_TRUE(Logged("(2): warning: Include file " + where + " already open.")) << Log();
  EXPECT_TRUE(Logged("(2): error: Failed to open include file self.mco.")) << Log();
  EXPECT_NE(environment_->FindGlobal(u"b"), nullptr);
}

TEST_F(MacroFileTest, MissingIncludeFailsTheCompilation) {
  folder_.Write("m.mco", "include \"nowhere.mco\"\nint f() { return 1; }\n");
  EXPECT_FALSE(CompileFile("m.mco"));
  EXPECT_TRUE(Logged(Path("m.mco") + "(1): error: Include file nowhere.mco not found on the macro search path.")) << Log();
}

// After the logged error the scanner must leave its include state, or the function on the next
// line would not be compiled.
TEST_F(MacroFileTest, BadIncludeNameReturnsToNormalScanning) {
  folder_.Write("n.mco", "include <x>\nint f() { return 1; }\n");
  EXPECT_TRUE(CompileFile("n.mco"));
  EXPECT_TRUE(Logged("error: Bad include filename.")) << Log();
  EXPECT_TRUE(environment_->HasFunction(u"f"));
}

TEST_F(MacroFileTest, MissingFileReports4029) {
  EXPECT_FALSE(CompileFile("absent.mco"));
  EXPECT_TRUE(Logged("Failed to open macro file " + Path("absent.mco") + ".")) << Log();
}

// A macro path may name a pipe, a device or a huge file: the compilation neither blocks nor reads without end,
// and the log says what the path is.
TEST_F(MacroFileTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  // The pipe has no writer, so an ordinary blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo(Path("pipe.mco").c_str(), 0600), 0);
  std::filesystem::create_directory(folder_ / "folder.mco");
  // Sparse: the size is there without the bytes.
  { std::ofstream(Path("huge.mco")) << "int f() { return 1; }\n"; }
  // One byte more than 64 MiB, that is 67108865 bytes. The first line is a valid function, so size
  // is the reason for the refusal.
  std::filesystem::resize_file(folder_ / "huge.mco", (64u << 20) + 1);
  struct Case {
    std::string path;
    const char* what;
    bool includable;  // a folder is passed over by the search for includes
  };
  const Case cases[] = {{Path("pipe.mco"), "Is a named pipe, not a regular file", true},
                        {"/dev/zero", "Is a device, not a regular file", true},
                        {Path("folder.mco"), "Is a directory", false},
                        {Path("huge.mco"), "File too large", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log_.clear();
    environment_->SetSearchPath(CString::FromUtf8(folder_.path().string()));
    EXPECT_FALSE(environment_->CompileFile(CString::FromUtf8(c.path)));
    EXPECT_TRUE(Logged(c.path + ": " + c.what)) << Log();
    EXPECT_TRUE(Logged("Failed to open macro file " + c.path + ".")) << Log();

    // Included, the file is found and said to be what it is, not missing from the search path.
    if (!c.includable) continue;
    log_.clear();
    folder_.Write("includer.mco", "include \"" + c.path + "\"\nint f() { return 1; }\n");
    // The result is not looked at; the log alone shows how the include was judged.
    CompileFile("includer.mco");
    EXPECT_TRUE(Logged(c.path + ": " + c.what)) << Log();
    EXPECT_FALSE(Logged("not found on the macro search path")) << Log();
  }
}

TEST_F(MacroFileTest, UnclosedCommentFailsTheFile) {
  // The function before the open comment is complete, yet the file as a whole is refused.
  folder_.Write("c.mco", "int f() { return 1; }\n/* open\n");
  EXPECT_FALSE(CompileFile("c.mco"));
  EXPECT_TRUE(Logged("error: End of file found in comment")) << Log();
}

// Covers the characters that need an escape: tab, backslash, quote, newline and carriage return.
// The quoted text is compared first and then compiled as a literal, and the call must return the
// original string.
TEST(MacroQuote, QuotedTextScansBack) {
  const CString text(u"a\tb\\c\"d\ne\rf");
  EXPECT_EQ(QuoteMacroString(text).ToUtf8(), "\"a\\tb\\\\c\\\"d\\ne\\rf\"");
  CMacroEnvironment environment;
  ASSERT_TRUE(environment.CompileText(u"string q() { return " + QuoteMacroString(text) + u"; }"));
  CMacroProgram program(environment, nullptr, 0);
  CMacroList result(CMacroType::String, false);
  ASSERT_TRUE(program.CallFunction(u"q", &result));
  EXPECT_EQ(result.GetString(0), text);
}

}  // namespace
