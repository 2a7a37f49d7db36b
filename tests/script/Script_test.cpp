// The script host without a database: wrapping, result codes and texts, the parameter
// functions, output, constants, messages, handles, block lists and the re-entrant lock.
#include "script/Script.h"

#include <gtest/gtest.h>

#include <span>

#include "common/RecordingMessageUi.h"
#include "dac/DACComponents.h"
#include "rtl/Exception.h"

namespace imp::script {
namespace {

// One run's expectations: a name for the trace, the script text, the exact result code and the
// exact result text.
struct TRunCase {
  const char* name;
  const char* code;
  std::uint16_t resultCode;
  const char* resultString;
};

// Runs each case's block on host and checks its result code and text.
void ExpectOutcomes(TScript& host, std::span<const TRunCase> cases, TDACParams* params) {
  // Every case runs on the same host with the same parameter list, so a case sees parameters that
  // an earlier case created or changed.
  for (const TRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TScriptResult r = host.ExecuteScript(c.code, params);
    // The result text is streamed into the failure, so a wrong code also shows the script's error
    // message.
    EXPECT_EQ(r.ResultCode, c.resultCode) << r.ResultString;
    EXPECT_EQ(r.ResultString, c.resultString);
  }
}

// Text that does not start with the word program is wrapped into a block named Script, as the
// error lines show. Output is trimmed. Output that begins with "error:" in any case gives 9999,
// and the prefix and the blanks after it are dropped. A missing parameter gives 6 and a raised
// exception gives 7.
TEST(Script, RunsBlocksAndReportsTheirOutcome) {
  const TRunCase cases[] = {
      {"program is not wrapped", "Program X; begin write('select 1'); end.", 0, "select 1"},
      {"statement is wrapped", "write('a')", 0, "a"},
      {"leading blanks before the word", "   program Y; begin write('b'); end.", 0, "b"},
      {"empty text", "", 0, ""},
      {"headerless program is wrapped", "begin write('c'); end.", 0, "c"},
      {"output is trimmed", "write('  x  ')", 0, "x"},
      {"writeln ends in LF CR", "WriteLn('x'); write(GetResult)", 0, "x\n\rx"},
      {"error output", "write('  error: no stores')", 9999, "no stores"},
      {"error prefix in capitals", "write('ERROR:  bad ')", 9999, "bad"},
      {"error not at start", "write('x ERROR: y')", 0, "x ERROR: y"},
      {"application and crc", "write(Application + IntToStr(crc('abc')))", 0, "0"},
      {"missing parameter", "GetParam('CODE')", 6,
       "Error in Script Line 1\n\rParam \"CODE\" not found."},
      {"script raises", "RaiseException(erCustomError, 'stop')", 7,
       "Error in Script Line 1\n\rstop"},
  };
  TScript host;
  ExpectOutcomes(host, cases, nullptr);
}

// A program that does not compile gives 65536 minus the number of compiler messages. The text
// names the program, gives that count, and ends each message with LF CR.
TEST(Script, CountsCompilerMessagesDownFrom65536) {
  TScript host;
  const TScriptResult r =
      host.ExecuteScript("program Broken; var a: Integer; begin a := ; b := 1; end.", nullptr);
  // Above 60000 keeps the check off runtime codes such as 6 or 7. It also lets the count be read
  // back from the code without knowing how many messages this parser emits.
  ASSERT_GT(r.ResultCode, 60000);
  const int count = 65536 - r.ResultCode;
  EXPECT_TRUE(r.ResultString.starts_with("Compiler errors (Broken): " + std::to_string(count) +
                                         "\r[Error] ("))
      << r.ResultString;
  EXPECT_TRUE(r.ResultString.ends_with("\n\r"));
}

// Two syntax errors give 65536 - 2 = 65534, under the wrapper's name Script.
TEST(Script, ReportsTwoSyntaxErrorsAsCode65534) {
  TScript host;
  const TScriptResult r = host.ExecuteScript("x := ; y := ", nullptr);
  EXPECT_EQ(r.ResultCode, 65534) << r.ResultString;
  EXPECT_TRUE(r.ResultString.starts_with("Compiler errors (Script): 2\r")) << r.ResultString;
  // The word's last character is never read, so a bare "program" is wrapped as well.
  const TScriptResult bare = host.ExecuteScript("program", nullptr);
  // The wrapped bare word yields one compiler message, so 65536 - 1 = 65535.
  EXPECT_EQ(bare.ResultCode, 65535);
  EXPECT_TRUE(bare.ResultString.starts_with("Compiler errors (Script): 1\r"));
}

// Line and column are given in the author's text, not the wrapper's. In "Write(Foo);" column 7 is
// the F. For "Write('a'); end" (15 characters) the error lands at column 16, the first character
// past the author's text. Three messages give 65533.
TEST(Script, ReportsCompilerPositionsInTheAuthorsText) {
  const TRunCase cases[] = {
      {"first line of a wrapped block", "Write(Foo);", 65535,
       "Compiler errors (Script): 1\r[Error] (1:7): Unknown identifier 'Foo'\n\r"},
      {"later line of a wrapped block", "Write('a');\n  Foo;", 65535,
       "Compiler errors (Script): 1\r[Error] (2:3): Unknown identifier 'Foo'\n\r"},
      {"error where the author's text ends", "x :=", 65535,
       "Compiler errors (Script): 1\r[Error] (1:5): Expression expected but ';' found\n\r"},
      {"error inside the appended end", "Write('a'); end", 65535,
       "Compiler errors (Script): 1\r[Error] (1:16): '.' expected but ';' found\n\r"},
      {"errors past the author's text", "repeat Write('a')", 65533,
       "Compiler errors (Script): 3\r[Error] (1:18): ';' expected but 'end' found\n\r"
       "[Error] (1:18): Statement expected but '.' found\n\r"
       "[Error] (1:18): 'until' expected but end of file found\n\r"},
      {"program that is not wrapped", "program P; begin Foo; end.", 65535,
       "Compiler errors (P): 1\r[Error] (1:18): Unknown identifier 'Foo'\n\r"},
  };
  TScript host;
  ExpectOutcomes(host, cases, nullptr);
}

// NOTHING is cleared and EMPTY holds an empty string. FindParam treats both as not found, while
// GetParamIsNull is true for NOTHING and for a name that is absent. Names are looked up regardless
// of case ('flag', 'name').
TEST(Script, ReadsAndWritesTheRunsParameters) {
  TDACParams params;
  params.CreateParam(ftBoolean, "FLAG", ptInput).SetAsBoolean(true);
  params.CreateParam(ftString, "EMPTY", ptInput).SetAsString("");
  params.CreateParam(ftString, "NAME", ptInput).SetAsString("Ann");
  params.CreateParam(ftInteger, "NOTHING", ptInput).Clear();
  const TRunCase cases[] = {
      {"boolean value", "write(GetParamValue('flag'))", 0, "true"},
      {"missing value", "write('[' + GetParamValue('NONE') + ']')", 0, "[]"},
      {"as string", "write(GetParamAsString('NAME'))", 0, "Ann"},
      {"null checks",
       "if GetParamIsNull('NONE') and GetParamIsNull('NOTHING') and not GetParamIsNull('NAME') "
       "then write('ok')",
       0, "ok"},
      {"find",
       "if FindParam('NAME') and not FindParam('EMPTY') and not FindParam('NOTHING') "
       "and not FindParam('NONE') then write('ok')",
       0, "ok"},
      {"get param record",
       "program P; var p: TScriptParam; begin p := GetParam('name'); write(p.Name + '=' + "
       "p.AsString); "
       "if not p.IsNull then write('!'); p := GetParam('EMPTY'); if p.IsNull then write('?'); "
       "end.",
       0, "NAME=Ann!?"},
      {"set new and existing", "SetParamValue('NEW', 5); SetParamValue('NAME', 'Bo')", 0, ""},
      {"currency sum set and read back",
       "program P; var c: Currency; i: Integer; begin for i := 1 to 100000 do c := c + 0.01; "
       "SetParamValue('TOTAL', c); write(GetParamValue('TOTAL')); end.",
       0, "1000"},
  };
  TScript host;
  ExpectOutcomes(host, cases, &params);
  // SetParamValue on an unknown name adds an input-output parameter holding the value as text,
  // here "5".
  ASSERT_NE(params.FindParam("NEW"), nullptr);
  EXPECT_EQ(params.ParamByName("NEW").ParamType, ptInputOutput);
  EXPECT_EQ(params.ParamByName("NEW").AsString(), "5");
  EXPECT_EQ(params.ParamByName("NAME").AsString(), "Bo");
  // With no parameter list, SetParamValue does not stop the run.
  EXPECT_EQ(host.ExecuteScript("SetParamValue('X', 1); write('done')", nullptr).ResultString,
            "done");
}

// all chooses every match or only the first; ignoreCase widens matching. An empty pattern leaves
// the text as it is, and a multibyte character before the matches survives.
TEST(Script, ReplacesTextWithStrReplace) {
  const struct {
    const char* name;
    const char* s;
    const char* oldPattern;
    bool all, ignoreCase;
    const char* expected;
  } cases[] = {
      {"first, case ignored", "aAa", "a", false, true, "bAa"},
      {"all, case ignored", "aAa", "a", true, true, "bbb"},
      {"all, case kept", "aAa", "a", true, false, "bAb"},
      {"no match", "xyz", "a", true, true, "xyz"},
      {"empty pattern", "abc", "", true, true, "abc"},
      {"longer pattern, non-ASCII kept", "çAbab", "AB", true, true, "çbb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TScript::StrReplace(c.s, c.oldPattern, "b", c.all, c.ignoreCase), c.expected);
  }
  TScript host;
  EXPECT_EQ(
      host.ExecuteScript("write(StrReplace('aAa', 'a', 'b', true, false))", nullptr).ResultString,
      "bAb");
}

// Each NAME=value line becomes a script constant, and the host keeps it: the second run has no
// list yet still reads STORE. A name with a blank is refused as a compiler message with code 65535
// before the block runs.
TEST(Script, MakesConstantsAndKeepsThemForLaterRuns) {
  TScript host;
  TStringList constants;
  constants.Add("STORE=12");
  constants.Add("CITY=Évora");
  EXPECT_EQ(host.ExecuteScript("write(STORE + ' ' + CITY)", nullptr, &constants).ResultString,
            "12 Évora");
  EXPECT_EQ(host.ExecuteScript("write(STORE)", nullptr).ResultString, "12");
  TStringList bad;
  bad.Add("MY CITY=x");
  const TScriptResult r = host.ExecuteScript("write('a')", nullptr, &bad);
  EXPECT_EQ(r.ResultCode, 65535);
  EXPECT_EQ(r.ResultString, "Compiler errors (Script): 1\rInvalid identifier 'MY CITY'\n\r");
}

// ShowMessage reaches the installed message interface as an info message captioned "Script
// Message", with the text as both header and detail.
TEST(Script, ShowsMessagesThroughTheMessageInterface) {
  TRecordingMessageUi ui;
  const TMessageUiGuard guard(&ui);
  TScript host;
  EXPECT_EQ(host.ExecuteScript("ShowMessage('hello')", nullptr).ResultCode, 0);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Type, TMsgType::mtInfo);
  EXPECT_EQ(ui.Messages[0].Caption, "Script Message");
  EXPECT_EQ(ui.Messages[0].Header, "hello");
  EXPECT_EQ(ui.Messages[0].Detail, "hello");
}

// Handle numbers that this run's DS_Execute did not return give code 6 with "Invalid data set
// handle: " and the handle. This holds for next, free, EOF, BOF and field access alike.
TEST(Script, RefusesHandlesThatTheRunDidNotMake) {
  TScript host;
  const char* const codes[] = {"DS_Next(1)", "DS_Free(0)", "if DS_EOF(7) then write('x')",
                               "if DS_BOF(-1) then write('x')",
                               "write(DS_GetFieldByName(3, 'A').AsString)"};
  for (const char* code : codes) {
    SCOPED_TRACE(code);
    const TScriptResult r = host.ExecuteScript(code, nullptr);
    EXPECT_EQ(r.ResultCode, 6);
    EXPECT_TRUE(r.ResultString.starts_with("Error in Script Line 1\n\rInvalid data set handle: "))
        << r.ResultString;
  }
  // Without a database, ExecuteQuery stops the run; only the text is checked here.
  const TScriptResult r = host.ExecuteScript("write(ExecuteQuery('select 1'))", nullptr);
  EXPECT_EQ(r.ResultString, "Error in Script Line 1\n\rThe script has no database.");
}

// ExecuteScripts swaps each tagged block for its trimmed output. The tag is matched in any case,
// and a closing tag may use a backslash. Text with no blocks comes back unchanged. A block whose
// output starts with "error:" throws an Exception carrying the rest of the text.
TEST(Script, ReplacesEachBlockOfAListByItsOutput) {
  TScript host;
  EXPECT_EQ(host.ExecuteScripts("select <code>write('1')<\\CODE> from t <CODE> write('x') </code>",
                                "CODE", nullptr),
            "select 1 from t x");
  EXPECT_EQ(host.ExecuteScripts("no blocks", "SCRIPT", nullptr), "no blocks");
  try {
    host.ExecuteScripts("a <SCRIPT>write('error: stop here')</SCRIPT>", "SCRIPT", nullptr);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "stop here");
  }
}

// Runs a block list of its own whenever the script shows a message.
class TNestingMessageUi : public TRecordingMessageUi {
 public:
  // The message is recorded first, then a second host runs its own block list while the outer
  // block is still running. It writes the header back so the test can see the inner run finished.
  void ShowCVMessage(TMsgType type, const std::string& caption, const std::string& header,
                     const std::string& detail, const std::exception* e) override {
    TRecordingMessageUi::ShowCVMessage(type, caption, header, detail, e);
    TScript inner;
    Nested = inner.ExecuteScripts("<S>write('" + header + "')</S>", "S", nullptr);
  }
  std::string Nested;
};

TEST(Script, NestedBlockListsOnOneThreadDoNotBlock) {
  TNestingMessageUi ui;
  const TMessageUiGuard guard(&ui);
  TScript outer;
  // The outer list holds the lock while its block runs; the inner list takes it again.
  EXPECT_EQ(
      outer.ExecuteScripts("<SCRIPT>ShowMessage('in'); write('out')</SCRIPT>", "SCRIPT", nullptr),
      "out");
  // The inner list completed and got the outer message's text, so the second lock on the same
  // thread did not block.
  EXPECT_EQ(ui.Nested, "in");
}

TEST(Script, FindsTheLineAndColumnOfAPosition) {
  const struct {
    const char* name;
    const char* script;
    int pos;
    std::int32_t line, column;
  } cases[] = {
      {"start", "ab\ncd", 0, 1, 1},
      {"first line", "ab\ncd", 2, 1, 3},
      {"after the line feed", "ab\ncd", 3, 2, 1},
      {"second line", "ab\ncd", 4, 2, 2},
      {"at the end", "ab\ncd", 5, 1, 1},
      {"past the end", "ab\ncd", 9, 1, 1},
      {"characters, not bytes", "çé\nx", 3, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TErrorPosition p = GetErrorPosition(c.script, c.pos);
    EXPECT_EQ(p.Line, c.line);
    EXPECT_EQ(p.Position, c.column);
  }
}

}  // namespace
}  // namespace imp::script
