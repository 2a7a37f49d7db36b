/*
 * Runs Pascal Script blocks for a TScript host. ExecuteScript wraps a block that lacks PROGRAM in
 * a program head and end, then registers constants, types and functions, and compiles and
 * executes. It turns compiler messages, run-time errors or the ResultVar output into a
 * TScriptResult. ExecuteScripts replaces each tag section of a text with its block's output and
 * raises on a failing block. Both hold one process-wide recursive lock, and each compile-and-run
 * frees the data sets made by DS_Execute when it returns. GetErrorPosition turns a character
 * offset into a line and column.
 */
#include "script/Script.h"

#include <algorithm>
#include <mutex>

#include "common/TagSections.h"
#include "dac/DACComponentsQuery.h"
#include "pascal/PascalScript.h"
#include "rtl/AsciiCase.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/Utf8.h"
#include "script/HostText.h"

namespace imp {

namespace {

// Held for every run and block list; re-entrant so that a block may run a nested script.
std::recursive_mutex& ScriptLock() {
  // A function-local static, made on first use and shared by every TScript in the process.
  static std::recursive_mutex lock;
  return lock;
}

constexpr std::string_view kWrapHead = "program Script; begin ";

// A block that does not start with the word PROGRAM becomes a program of its own.
bool NeedsWrap(std::string_view code) {
  std::size_t begin = 0;
  while (begin < code.size() && code[begin] == ' ') ++begin;
  std::size_t end = begin;
  // The last character of the text never counts towards the word.
  while (end + 1 < code.size() && static_cast<unsigned char>(code[end]) > 33) ++end;
  return !AsciiSameText(code.substr(begin, end - begin), "PROGRAM");
}

// A compiler position in a wrapped block, moved back into the author's text: the head stands
// before its first line, and what lies in the appended end is reported just after the text.
void ToAuthorPosition(TScriptMessage& m, std::string_view code) {
  // The head shares the block's first row, so its length is taken off the column.
  if (m.Row == 1) m.Col -= static_cast<int>(kWrapHead.size());
  const std::size_t lastBreak = code.rfind('\n');
  const int lastRow = 1 + static_cast<int>(std::count(code.begin(), code.end(), '\n'));
  const std::string_view lastLine =
      lastBreak == std::string_view::npos ? code : code.substr(lastBreak + 1);
  // The column just after the last character of the last line, counted in UTF-8 characters rather
  // than bytes.
  const int end = static_cast<int>(utf8::Length(lastLine)) + 1;
  if (m.Row > lastRow || (m.Row == lastRow && m.Col > end)) {
    m.Row = lastRow;
    m.Col = end;
  }
  // A column that fell inside the head becomes 1.
  if (m.Col < 1) m.Col = 1;
}

// The text before its first ';' with every "program " removed.
std::string CompilerProgramName(std::string_view text) {
  std::string name(text.substr(0, text.find(';')));
  // The replacement ignores case and replaces every match, so the wrapped head gives "Script".
  return script::TScript::StrReplace(name, "program ", "", true, true);
}

// Text as it survives the 8-bit code page.
std::string ThroughCodePage(std::string_view text) { return AnsiToUtf8(Utf8ToAnsi(text)); }

}  // namespace

namespace script {

TErrorPosition GetErrorPosition(std::string_view script, int pos) {
  TErrorPosition result{1, 1};
  // pos counts characters; Offset turns it into a byte offset within the UTF-8 text.
  const std::size_t limit = utf8::Offset(script, pos < 0 ? 0 : std::size_t(pos));
  if (pos < 0 || limit >= script.size()) return result;
  for (std::size_t i = 0; i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(script[i]);
    // Continuation bytes are skipped, so each character moves the column only once.
    if (utf8::IsContinuation(script[i])) continue;
    if (c == '\n') {
      ++result.Line;
      result.Position = 1;
    } else {
      ++result.Position;
    }
  }
  return result;
}

TScript::TScript() = default;

TScript::~TScript() = default;

TScriptResult TScript::ExecuteScript(std::string_view scriptCode, TDACParams* params,
                                     const TStringList* constants) {
  // The lock is held for the whole run. Because it is recursive, a block that runs a nested script
  // on the same thread does not block itself.
  const std::lock_guard lock(ScriptLock());
  ScripTDACParams = params;
  if (constants != nullptr && constants != &Constants) Constants.Assign(*constants);
  struct TRunEnd {
    TScript& host;
    // The guard frees the data sets on every return path, including compiler and run-time errors.
    ~TRunEnd() { host.ClearList(); }
  } runEnd{*this};

  const bool wrapped = NeedsWrap(scriptCode);
  const std::string text = wrapped ? std::string(kWrapHead) + std::string(scriptCode) + "; end."
                                   : std::string(scriptCode);
  TPascalScript engine;
  engine.Options.AllowNoBegin = true;
  engine.Options.AllowNoEnd = true;
  engine.Options.ShortCircuit = true;
  try {
    RegisterScriptVocabulary(engine);
  } catch (const Exception& e) {
    // A constant whose name is no identifier: reported like the compiler's own messages.
    return {65535,
            "Compiler errors (" + CompilerProgramName(text) + "): 1\r" + e.Message() + "\n\r"};
  }
  // ResultVar collects this run's output, so it is cleared before compiling to keep a previous
  // run's text out.
  ResultVar.clear();
  const bool compiled = engine.Compile(text);
  const bool ran = compiled && engine.Execute();
  if (!compiled) {
    TScriptResult result;
    const std::size_t count = engine.Messages().size();
    if (count == 0) return {1, "Unknown compiler error!"};
    // For example, three messages give 65533.
    result.ResultCode = static_cast<std::uint16_t>(65536 - count);
    result.ResultString =
        "Compiler errors (" + CompilerProgramName(text) + "): " + std::to_string(count) + "\r";
    for (TScriptMessage m : engine.Messages()) {
      if (wrapped) ToAuthorPosition(m, scriptCode);
      result.ResultString += m.ToString() + "\n\r";
    }
    return result;
  }
  if (!ran) {
    const TScriptRuntimeError& e = engine.LastError();
    return {
        static_cast<std::uint16_t>(e.Code & 0x7F),
        "Error in " + engine.ProgramName() + " Line " + std::to_string(e.Row) + "\n\r" + e.Text};
  }
  const std::string output = hosttext::Trim(ResultVar);
  // Output starting with "ERROR:" in any letter case gives code 9999 with the rest trimmed. For
  // example, "error: no rows" gives 9999 and "no rows".
  if (AsciiUpper(output.substr(0, 6)) == "ERROR:") return {9999, hosttext::Trim(output.substr(6))};
  return {0, output};
}

std::string TScript::ExecuteScripts(std::string_view str, std::string_view scriptTag,
                                    TDACParams* params, const TStringList* constants) {
  const std::string tag(scriptTag);
  // A closing mark written as "<\TAG>" is rewritten to "</TAG>", ignoring case, before any section
  // is searched.
  std::string text = StrReplace(str, "<\\" + tag + ">", "</" + tag + ">", true, true);
  const std::lock_guard lock(ScriptLock());
  // The loop ends only when TagExists finds no section left, so a block whose output holds the tag
  // is run on a later pass.
  while (TagExists(text, tag)) {
    const TSectionPos pos = GetSectionPos(text, tag);
    const TScriptResult result = ExecuteScript(GetSectionText(text, tag), params, constants);
    if (result.ResultCode != 0) throw Exception(result.ResultString);
    // LeftPos is a 1-based character position, so both ends are turned into byte offsets before
    // the replace.
    const std::size_t from = utf8::Offset(text, std::size_t(pos.LeftPos - 1));
    const std::size_t to = utf8::Offset(text, std::size_t(pos.LeftPos - 1 + pos.Count));
    text.replace(from, to - from, result.ResultString);
  }
  return text;
}

void TScript::RegisterScriptVocabulary(TPascalScript& engine) {
  for (int i = 0; i < Constants.Count(); ++i) {
    const std::string& line = Constants[i];
    const std::size_t eq = line.find('=');
    // Lines without '=' are skipped. The name ends at the first '=', so "A=B=C" gives the constant
    // A with the value "B=C".
    if (eq == std::string::npos) continue;
    engine.AddConstant(ThroughCodePage(line.substr(0, eq)),
                       Variant(ThroughCodePage(line.substr(eq + 1))));
  }
  engine.AddType("HDataset", "Integer");
  engine.AddType("TFieldResult",
                 "record  AsString : String;  AsInteger : Integer;  AsFloat : Double;  AsDate : "
                 "Double;  AsLargeInt : Int64; end;");
  engine.AddType("TRepDataType",
                 "(rdString, rdInteger, rdFloat, rdMoney, rdDate, rdTime, rdSQL "
                 ",rdFixed,rdMultiple,rdSingleSelect,rdLargeInt)");
  engine.AddType("TScriptParam",
                 " record  Name : Variant;  IsNull : variant;  Value : Variant;  AsString : "
                 "Variant; end;");
  RegisterFunctions(engine);
}

// Destroying the owned queries frees every data set, and DataSet then rejects their old handles.
void TScript::ClearList() { QueryList.clear(); }

}  // namespace script
}  // namespace imp
