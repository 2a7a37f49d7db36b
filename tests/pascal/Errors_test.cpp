// Bad programs: compile errors with their positions, run-time errors with code, row and text.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <string_view>
#include <utility>

#include "tests/pascal/ScriptRunner.h"

namespace imp {
namespace {

struct TCompileCase {
  const char* name;
  const char* source;
  const char* messages;  // one "[Error] (row:col): text" line each
};

const TCompileCase kCompileErrors[] = {
    {"UnknownIdentifier", "begin\n  x := 1;\nend.", "[Error] (2:3): Unknown identifier 'x'\n"},
    {"MissingSemicolon", "var i: Integer;\nbegin i := 1\n  i := 2; end.",
     "[Error] (3:3): ';' expected but 'i' found\n"},
    {"TwoSyntaxErrorsAreBothReported", "begin\n  x := ;\n  y := ;\nend.",
     "[Error] (2:8): Expression expected but ';' found\n"
     "[Error] (3:8): Expression expected but ';' found\n"},
    {"SemanticErrorsInSeveralStatements", "var i: Integer;\nbegin\n  i := 'a';\n  Foo(i);\nend.",
     "[Error] (3:8): Incompatible types: 'Integer' and 'String'\n"
     "[Error] (4:3): Unknown identifier 'Foo'\n"},
    {"MissingFinalEnd", "begin Write('a');",
     "[Error] (1:18): 'end' expected but end of file found\n"},
    {"BlockEndDotNeedsTheFinalEndWithoutTheHostOptions",
     "program Script; begin begin Write('a'); end.; end.",
     "[Error] (1:44): ';' expected but '.' found\n"},
    {"UnterminatedString", "begin Write('abc); end.", "[Error] (1:13): Unterminated string\n"},
    {"IllegalCharacter", "begin Write(?); end.",
     "[Error] (1:13): Illegal character '?' in input\n"},
    {"UnitsAreNotSupported", "uses SysUtils; begin end.",
     "[Error] (1:1): Units are not supported\n"},
    {"ClassesAreNotSupported", "type T = class end; begin end.",
     "[Error] (1:10): Classes are not supported\n"},
    {"ObjectsAreNotIntegers", "var x: Integer; begin x := TStringList.Create; end.",
     "[Error] (1:39): Incompatible types: 'Integer' and 'TStringList'\n"},
    {"UnknownMethod", "var L: TStringList; begin L.Foo; end.",
     "[Error] (1:28): Unknown member 'Foo' of class TStringList\n"},
    {"ReadOnlyProperty", "var L: TStringList; begin L.Count := 1; end.",
     "[Error] (1:28): Property is read-only\n"},
    {"InvalidTypecast", "var i: Integer; begin i := Integer('1'); end.",
     "[Error] (1:28): Invalid typecast\n"},
    {"UnknownExceptionClass", "begin try except on E: EFoo do ; end; end.",
     "[Error] (1:24): Unknown exception class 'EFoo'\n"},
    {"HandlerVariableIsLocalToItsHandler",
     "begin try except on E: Exception do ; end; Write(E.Message); end.",
     "[Error] (1:50): Unknown identifier 'E'\n"},
    {"FormTypesAreUnknown", "var f: TForm; begin end.", "[Error] (1:8): Unknown type 'TForm'\n"},
    {"UnknownParameterType", "procedure P(x: Foo); begin end; begin end.",
     "[Error] (1:16): Unknown type 'Foo'\n"},
    {"UnknownResultTypeWithACall", "function F: Foo; begin end; begin F; end.",
     "[Error] (1:13): Unknown type 'Foo'\n[Error] (1:35): Unknown identifier 'F'\n"},
    {"ForwardDeclarationThatDiffers",
     "procedure P(a: Integer); forward; procedure P; begin end; begin end.",
     "[Error] (1:45): Declaration of 'P' differs from previous declaration\n"
     "[Error] (1:11): Unsatisfied forward declaration 'P'\n"},
    {"PointersAreNotSupported", "var p: ^Integer; begin end.",
     "[Error] (1:8): Pointers are not supported\n"},
    {"BreakOutsideALoop", "begin Break; end.", "[Error] (1:7): 'Break' outside of a loop\n"},
    {"NotEnoughParameters", "begin Write(Copy('abc', 1)); end.",
     "[Error] (1:13): Not enough actual parameters for 'Copy'\n"},
    {"VarParameterNeedsAVariable", "begin Inc(1); end.", "[Error] (1:11): Variable required\n"},
    {"VarParameterTypesMustMatch",
     "procedure P(var s: String); begin end; var i: Integer; begin P(i); end.",
     "[Error] (1:64): Types of actual and formal var parameters must be identical\n"},
    {"ConstantsCannotBeAssigned", "const C = 1; begin C := 2; end.",
     "[Error] (1:20): Left side cannot be assigned to\n"},
    {"ProcedureHasNoValue", "var i: Integer; procedure P; begin end; begin i := P; end.",
     "[Error] (1:52): Expression has no value\n"},
    {"Redeclaration", "var a: Integer; a: String; begin end.",
     "[Error] (1:17): Identifier redeclared: 'a'\n"},
    {"ConstantDivisionByZero", "const C = 1 div 0; begin end.",
     "[Error] (1:13): Division by zero\n"},
    {"CaseLabelsMustBeConstant", "var i, j: Integer; begin case i of j: ; end; end.",
     "[Error] (1:36): Constant expression expected\n"},
    {"RoutineNamedLikeAVariable", "var P: Integer; procedure P; begin P := 1; end; begin end.",
     "[Error] (1:27): Identifier redeclared: 'P'\n"},
    {"UnknownField", "type R = record A: Integer; end; var x: R; begin x.B := 1; end.",
     "[Error] (1:51): Unknown field 'B'\n"},
};

TEST(CompileErrors, ListEveryMessageWithItsPosition) {
  for (const auto& c : kCompileErrors) {
    SCOPED_TRACE(c.name);
    testing::TScriptRunner runner;
    const testing::TRunResult r = runner.Run(c.source);
    EXPECT_FALSE(r.Compiled);
    EXPECT_EQ(r.MessageText(), c.messages);
  }
}

struct TRuntimeCase {
  const char* name;
  const char* source;
  int code;
  int row;
  const char* text;
  const char* output;
};

const TRuntimeCase kRuntimeErrors[] = {
    {"IntegerDivisionByZero", "var i: Integer;\nbegin\n  i := 0;\n  i := 10 div i;\nend.", 4, 4,
     "Division by zero", ""},
    {"RealDivisionByZero", "var d: Double;\nbegin\n  d := 1 / d;\nend.", 4, 3, "Division by zero",
     ""},
    {"ModuloByZero", "var i: Integer; begin i := 5 mod i; end.", 4, 1, "Division by zero", ""},
    {"ArrayIndexOutOfRange",
     "var a: array of Integer;\nbegin\n  SetLength(a, 3);\n  a[3] := 1;\nend.", 2, 4,
     "Array index out of range (3)", ""},
    {"StringIndexOutOfRange", "var s: String; c: Char;\nbegin s := 'ab';\n c := s[0]; end.", 2, 3,
     "String index out of range (0)", ""},
    {"ErrorInsideARoutineReportsItsRow",
     "procedure P;\nvar a: array of Integer;\nbegin\n  Write('a');\n  a[0] := 1;\nend;\n"
     "begin\n  P;\nend.",
     2, 5, "Array index out of range (0)", "a"},
    {"BadIntegerText", "var i: Integer; begin i := StrToInt('1x'); end.", 6, 1,
     "'1x' is not a valid integer value", ""},
    {"UseOfAFreedObject",
     "var L: TStringList;\nbegin\n  L := TStringList.Create;\n  L.Free;\n  L.Add('a');\nend.", 6, 5,
     "Access to a nil or freed object", ""},
    {"UseOfANilObject", "var L: TStringList; begin Write(IntToStr(L.Count)); end.", 6, 1,
     "Access to a nil or freed object", ""},
    {"StringListIndexOutOfBounds",
     "var L: TStringList; begin L := TStringList.Create; Write(L[1]); end.", 6, 1,
     "List index out of bounds (1)", ""},
    {"CastOutsideAnEnumeration",
     "type TAB = (A, B); var i: Integer; t: TAB; begin i := 5; t := TAB(i); end.", 2, 1,
     "Range check error", ""},
    {"UncaughtRaise", "begin\n  Write('a');\n  raise Exception.Create('boom');\nend.", 7, 3, "boom",
     "a"},
    {"RaiseExceptionWithACode", "begin RaiseException(12, 'custom'); end.", 12, 1, "custom", ""},
    {"EndlessRecursionHitsTheLimitAndCannotBeCaught",
     "procedure P; begin try P; except Write('caught'); end; end;\nbegin\n  P;\nend.", 8, 1,
     "Recursion limit of 1000 calls exceeded", ""},
    {"DoublingAStringStopsBeforeMemoryRunsOut",
     "var s: String; i: Integer;\nbegin\n  s := 'ab';\n  try\n    for i := 1 to 40 do s := s + s;\n"
     "  except Write('caught'); end;\nend.",
     6, 5, "Out of memory", ""},
    {"CurrencyOverflow", "var c: Currency;\nbegin\n  c := 900000000000000;\n  c := c * 100;\nend.",
     5, 4, "Currency overflow", ""},
    {"DoubleTooLargeForCurrency", "var c: Currency; d: Double; begin d := 1e300; c := d; end.", 5,
     1, "Currency overflow", ""},
    {"AHugeStringOfChars", "var s: String; begin s := StringOfChar('a', 2000000000); end.", 6, 1,
     "Out of memory", ""},
    {"AHugeStringLength", "var s: String; begin SetLength(s, 2000000000); end.", 6, 1,
     "Out of memory", ""},
    {"AHugeArrayLength", "var a: array of Integer; begin SetLength(a, 2000000000); end.", 6, 1,
     "Out of memory", ""},
};

TEST(RuntimeErrors, ReportCodeRowAndText) {
  for (const auto& c : kRuntimeErrors) {
    SCOPED_TRACE(c.name);
    testing::TScriptRunner runner;
    const testing::TRunResult r = runner.Run(c.source);
    ASSERT_TRUE(r.Compiled) << r.MessageText();
    EXPECT_FALSE(r.Ran);
    EXPECT_EQ(r.Error.Code, c.code);
    EXPECT_EQ(r.Error.Row, c.row);
    EXPECT_EQ(r.Error.Text, c.text);
    EXPECT_EQ(r.Output, c.output);
  }
}

TEST(RuntimeErrors, VariantConversionFailureIsATypeMismatch) {
  testing::TScriptRunner runner;
  const auto r = runner.Run("var v: Variant; i: Integer; begin v := Null; i := v; end.");
  ASSERT_TRUE(r.Compiled);
  EXPECT_FALSE(r.Ran);
  EXPECT_EQ(r.Error.Code, 3);
  EXPECT_EQ(r.Error.Text, "Could not convert variant of type (Null) into type (Integer)");
}

// A Variant holding a number beyond an integer type (a bigint or NUMERIC column read as
// GetParam(..).Value) raises, naming the conversion, instead of wrapping to the type's width:
// assigned, passed as an argument, cast or taken as a for-loop bound. A number the type
// holds arrives exactly; fractions round half to even first.
TEST(RuntimeErrors, VariantsBeyondAnIntegerTypeRaiseInsteadOfWrapping) {
  struct TCase {
    const char* name;
    const char* type;
    const char* value;  // given to the Variant v
    const char* from;   // the Variant's type in the error, or nullptr: the value fits
    const char* output;
  };
  const TCase cases[] = {
      {"a bigint beyond Integer", "Integer", "Int64(1234567890123456789)", "Int64", ""},
      {"Integer's highest", "Integer", "Int64(2147483647)", nullptr, "2147483647"},
      {"Integer's lowest", "Integer", "Int64(-2147483648)", nullptr, "-2147483648"},
      {"below Integer", "Integer", "Int64(-2147483649)", "Int64", ""},
      {"Cardinal's highest", "Cardinal", "Int64(4294967295)", nullptr, "4294967295"},
      {"beyond Cardinal", "Cardinal", "Int64(4294967296)", "Int64", ""},
      {"negative into Cardinal", "Cardinal", "Int64(-1)", "Int64", ""},
      {"SmallInt's highest", "SmallInt", "Int64(32767)", nullptr, "32767"},
      {"beyond SmallInt", "SmallInt", "Int64(32768)", "Int64", ""},
      {"below SmallInt", "SmallInt", "Int64(-32769)", "Int64", ""},
      {"ShortInt's lowest", "ShortInt", "Int64(-128)", nullptr, "-128"},
      {"beyond ShortInt", "ShortInt", "Int64(128)", "Int64", ""},
      {"Byte's highest", "Byte", "Int64(255)", nullptr, "255"},
      {"beyond Byte", "Byte", "Int64(256)", "Int64", ""},
      {"negative into Byte", "Byte", "Int64(-1)", "Int64", ""},
      {"Word's highest", "Word", "Int64(65535)", nullptr, "65535"},
      {"beyond Word", "Word", "Int64(65536)", "Int64", ""},
      {"a NUMERIC beyond Integer", "Integer", "Exact('12345678901234567.89')", "FMTBcdVariantType",
       ""},
      {"a NUMERIC rounding to Integer's highest", "Integer", "Exact('2147483646.5')", nullptr,
       "2147483646"},
      {"a NUMERIC rounding beyond Integer", "Integer", "Exact('2147483647.5')", "FMTBcdVariantType",
       ""},
      {"a double rounding to Integer's highest", "Integer", "2147483647.4", nullptr, "2147483647"},
      {"a double beyond Integer", "Integer", "3e9", "Double", ""},
      {"a number text beyond Word", "Word", "'65536'", "UnicodeString", ""},
  };
  const struct {
    const char* name;
    const char* source;  // %T the type, %V the value
  } forms[] = {
      {"assignment", "var v: Variant; x: %T; begin v := %V; x := v; Write(IntToStr(x)); end."},
      {"argument",
       "procedure P(x: %T); begin Write(IntToStr(x)); end; var v: Variant; begin v := %V; P(v); "
       "end."},
      {"cast", "var v: Variant; begin v := %V; Write(IntToStr(%T(v))); end."},
      {"for-loop bound",
       "var v: Variant; x: %T; begin v := %V; for x := v to v do Write(IntToStr(x)); end."},
  };
  const auto fill = [](std::string text, const TCase& c) {
    for (const auto& [mark, with] : {std::pair{"%T", c.type}, std::pair{"%V", c.value}}) {
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, 2, with);
    }
    return text;
  };
  // The Variant type names of the integer types, as conversions name them.
  const auto named = [](std::string_view type) -> std::string {
    return type == "Cardinal" ? "LongWord" : std::string(type);
  };
  for (const TCase& c : cases) {
    for (const auto& form : forms) {
      SCOPED_TRACE(std::string(c.name) + ", " + form.name);
      testing::TScriptRunner runner;
      runner.Engine.AddRoutine("function Exact(S : String) : Variant;", [](TScriptCall& call) {
        call.SetResult(Variant::FromDecimalText(call.Arg(0).AsString()));
      });
      const testing::TRunResult r = runner.Run(fill(form.source, c));
      ASSERT_TRUE(r.Compiled) << r.MessageText();
      EXPECT_EQ(r.Output, c.output);
      if (c.from == nullptr) {
        EXPECT_TRUE(r.Ran) << r.Error.Text;
        continue;
      }
      EXPECT_FALSE(r.Ran);
      EXPECT_EQ(r.Error.Code, 3);
      EXPECT_EQ(r.Error.Text, "Could not convert variant of type (" + std::string(c.from) +
                                  ") into type (" + named(c.type) + ")");
    }
  }
}

TEST(RuntimeErrors, StepLimitStopsAnEndlessLoopEvenInsideTryExcept) {
  testing::TScriptRunner runner;
  runner.Engine.Limits.MaxSteps = 100000;
  const auto r = runner.Run("begin while True do try except end; end.");
  ASSERT_TRUE(r.Compiled);
  EXPECT_FALSE(r.Ran);
  EXPECT_EQ(r.Error.Code, 9);
  EXPECT_EQ(r.Error.Text, "Step limit exceeded");
}

TEST(RuntimeErrors, CancelHookStopsTheScript) {
  testing::TScriptRunner runner;
  int asked = 0;
  runner.Engine.Limits.Cancelled = [&] { return ++asked == 3; };
  const auto r = runner.Run("begin repeat until False; end.");
  EXPECT_FALSE(r.Ran);
  EXPECT_EQ(r.Error.Code, 10);
  EXPECT_EQ(asked, 3);
}

TEST(RuntimeErrors, DeepButFiniteRecursionRuns) {
  testing::TScriptRunner runner;
  const auto r = runner.Run(
      "function Sum(n: Integer): Integer; begin if n = 0 then Result := 0 else Result := n + "
      "Sum(n - 1); end; begin Write(IntToStr(Sum(900))); end.");
  EXPECT_TRUE(r.Ran) << r.Error.Text;
  EXPECT_EQ(r.Output, "405450");
}

TEST(RuntimeErrors, CaughtErrorsLetTheScriptGoOn) {
  testing::TScriptRunner runner;
  const auto r = runner.Run(
      "var a: array of Integer; i: Integer; begin try a[5] := 1; except Write('range '); end; "
      "try i := StrToInt('z'); except Write('convert '); end; Write('done'); end.");
  EXPECT_TRUE(r.Ran) << r.Error.Text;
  EXPECT_EQ(r.Output, "range convert done");
}

TEST(RuntimeErrors, RecursionStopsBeforeASmallThreadStackRunsOut) {
  struct TJob {
    testing::TRunResult result;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* arg) -> void* {
                  testing::TScriptRunner runner;
                  runner.Engine.Limits.MaxCallDepth = 10000000;
                  static_cast<TJob*>(arg)->result = runner.Run(
                      "function F(n: Integer): Integer; begin Result := F(n + 1) + 1; end;\n"
                      "begin Write(IntToStr(F(0))); end.");
                  return nullptr;
                },
                &job),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_FALSE(job.result.Ran);
  EXPECT_EQ(job.result.Error.Code, 8);
}

TEST(CompileErrors, DeepNestingIsAnErrorNotACrash) {
  testing::TScriptRunner runner;
  const std::string deep =
      "begin Write(IntToStr(" + std::string(5000, '(') + "1" + std::string(5000, ')') + ")); end.";
  const auto r = runner.Run(deep);
  EXPECT_FALSE(r.Compiled);
  EXPECT_EQ(r.Messages.at(0).Text, "Nesting too deep");
  std::string chain = "var i: Integer; begin i := 0";
  for (int k = 0; k < 5000; ++k) chain += " + 1";
  EXPECT_EQ(runner.Run(chain + "; end.").Messages.at(0).Text, "Expression too complex");
}

}  // namespace
}  // namespace imp
