// The host API: the script host's exact type and routine declarations registered with C++
// callbacks, records by value, var parameters, enums, constants, options and failures.
#include "pascal/PascalScript.h"

#include <gtest/gtest.h>

#include <map>

#include "rtl/Exception.h"
#include "tests/pascal/ScriptRunner.h"

namespace imp {
namespace {

const char* const kTypes[][2] = {
    {"HDataset", "Integer"},
    {"TFieldResult",
     "record  AsString : String;  AsInteger : Integer;  AsFloat : Double;  AsDate : Double;  "
     "AsLargeInt : Int64; end;"},
    {"TRepDataType",
     "(rdString, rdInteger, rdFloat, rdMoney, rdDate, rdTime, rdSQL ,rdFixed,rdMultiple,"
     "rdSingleSelect,rdLargeInt)"},
    {"TScriptParam",
     " record  Name : Variant;  IsNull : variant;  Value : Variant;  AsString : Variant; end;"},
};

const char* const kRoutines[] = {
    "function ExecuteQuery(SQL : String): String",
    "procedure DS_Free(Handle : Integer)",
    "function DS_Execute(Str : String): Integer",
    "procedure ShowMessage(Str : String)",
    "function DS_EOF(Handle : Integer):Boolean",
    "Procedure DS_Next(Handle : Integer)",
    "function GetParamIsNull(Name : String) : boolean; ",
    "function GetParamAsString(Name : String) : string; ",
    "function GetParamValue(Name : String) : string; ",
    "procedure SetParamValue(Name : String; Value : Variant) ",
    "function GetParam(Name : String) : TScriptParam; ",
    "function FindParam(Name : String) : Boolean; ",
    "function DS_BOF(Handle : Integer):Boolean",
    "function DS_GetFieldByName(Handle : Integer;FieldName : String) : TFieldResult",
    "function GetSelectedStores(USER : Integer) : String",
    "function CreateTempTable(TableName : String ; Field : String; Values : String) : string",
    ("function StrReplace(S: string; OldPattern: string; NewPattern: string; ReplaceAll: boolean; "
     "IgnoreCase: boolean): string"),
    "function GetTableFields(TableName : String;Alias :String): string",
    "function Application : string;",
    "function DataBaseType : string;",
    "procedure Write(Str : String);",
    "procedure WriteLn(Str : String);",
    "function GetResult : String;",
    "function RowsAffected :Integer;",
    "function crc(Value : string): cardinal",
    "function GEN_ID(Name : String; Increment : Integer) : Int64",
    "function Translate(TheString: String): string",
    "function TableExist(name: String): boolean",
};

// A host that answers every routine with a fixed value and records the calls it gets.
class THostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& t : kTypes) engine.AddType(t[0], t[1]);
    for (const char* decl : kRoutines) {
      const std::string d = decl;
      const std::string name =
          d.substr(d.find(' ') + 1, d.find_first_of(" (:;", d.find(' ') + 1) - d.find(' ') - 1);
      engine.AddRoutine(decl, [this, name](TScriptCall& c) { Answer(name, c); });
    }
  }

  void Answer(const std::string& name, TScriptCall& c) {
    std::string args;
    for (std::size_t i = 0; i < c.ArgCount(); ++i) args += (i ? "," : "") + VarToStr(c.Arg(i));
    calls += name + "(" + args + ");";
    if (name == "Write") output += c.Arg(0).AsString();
    if (name == "WriteLn") output += c.Arg(0).AsString() + "\n\r";
    if (name == "GetResult") c.SetResult(output);
    if (name == "ExecuteQuery" || name == "GetParamValue" || name == "GetParamAsString")
      c.SetResult("v:" + c.Arg(0).AsString());
    if (name == "DS_Execute" || name == "RowsAffected" || name == "GEN_ID") c.SetResult(7);
    if (name == "DS_EOF") c.SetResult(++nexts > 2);
    if (name == "GetParamIsNull" || name == "FindParam" || name == "TableExist" || name == "DS_BOF")
      c.SetResult(true);
    if (name == "GetSelectedStores") c.SetResult("1,2");
    if (name == "CreateTempTable") c.SetResult("TMP_1");
    if (name == "StrReplace" || name == "GetTableFields" || name == "Translate")
      c.SetResult(c.Arg(0));
    if (name == "DataBaseType") c.SetResult("DBPostgreSQL");
    if (name == "SetParamValue") setTypes.push_back(c.Arg(1).VarType());
    if (name == "GetParam") {
      if (c.Arg(0).AsString() == "CODE") throw Exception("Param \"CODE\" not found.");
      c.ResultRecord()["Name"] = c.Arg(0);
      c.ResultRecord()["IsNull"] = false;
      c.ResultRecord()["Value"] = 42;
      c.ResultRecord()["AsString"] = "42";
    }
    if (name == "DS_GetFieldByName") {
      c.ResultRecord()["AsString"] = "12.5";
      c.ResultRecord()["AsFloat"] = 12.5;
    }
  }

  TPascalScript engine;
  std::string calls;
  std::string output;
  int nexts = 0;
  std::vector<TVarType> setTypes;
};

TEST_F(THostFixture, EveryDeclarationOfTheScriptHostCompilesAndIsCalled) {
  ASSERT_TRUE(engine.Compile(R"(program Script;
var h: HDataset; f: TFieldResult; p: TScriptParam; k: TRepDataType; c: Cardinal; n: Int64;
begin
  h := DS_Execute('select 1');
  while not DS_EOF(h) do DS_Next(h);
  if DS_BOF(h) then DS_Free(h);
  ShowMessage(ExecuteQuery('q'));
  if GetParamIsNull('A') and FindParam('A') and TableExist('T') then
    Write(GetParamAsString('A') + GetParamValue('B'));
  SetParamValue('A', 5); SetParamValue('B', 'x'); SetParamValue('C', Null);
  p := GetParam('X');
  f := DS_GetFieldByName(h, 'F');
  WriteLn(GetSelectedStores(3) + CreateTempTable('T', 'CODE VARCHAR(20)', '1,2'));
  Write(StrReplace('aAa', 'a', 'b', False, True) + GetTableFields('STORE', 'S') + Application + DataBaseType);
  c := crc('x'); n := GEN_ID('G', 1) + RowsAffected;
  k := rdLargeInt;
  Write(Translate('t') + IntToStr(n) + IntToStr(Ord(k)) + p.AsString + f.AsString + GetResult);
end.)"))
      << engine.Messages()[0].ToString();
  ASSERT_TRUE(engine.Execute()) << engine.LastError().Text;
  EXPECT_EQ(calls,
            "DS_Execute(select 1);DS_EOF(7);DS_Next(7);DS_EOF(7);DS_Next(7);DS_EOF(7);DS_BOF(7);"
            "DS_Free(7);ExecuteQuery(q);ShowMessage(v:q);GetParamIsNull(A);FindParam(A);"
            "TableExist(T);GetParamAsString(A);GetParamValue(B);Write(v:Av:B);"
            "SetParamValue(A,5);SetParamValue(B,x);SetParamValue(C,);GetParam(X);"
            "DS_GetFieldByName(7,F);GetSelectedStores(3);CreateTempTable(T,CODE VARCHAR(20),1,2);"
            "WriteLn(1,2TMP_1);StrReplace(aAa,a,b,False,True);GetTableFields(STORE,S);"
            "Application();DataBaseType();Write(aAaSTOREDBPostgreSQL);crc(x);GEN_ID(G,1);"
            "RowsAffected();Translate(t);GetResult();"
            "Write(t14104212.5v:Av:B1,2TMP_1\n\raAaSTOREDBPostgreSQL);");
  EXPECT_EQ(setTypes, (std::vector<TVarType>{varInteger, varUString, varNull}));
}

TEST_F(THostFixture, RecordResultsAreReadByFieldDirectly) {
  ASSERT_TRUE(engine.Compile(
      "begin Write(GetParam('X').AsString + IntToStr(GetParam('X').Value + 1) + "
      "FloatToStr(DS_GetFieldByName(1, 'F').AsFloat * 2) + IntToStr(DS_GetFieldByName(1, "
      "'F').AsInteger)); end."));
  ASSERT_TRUE(engine.Execute()) << engine.LastError().Text;
  EXPECT_EQ(output, "4243250");
}

TEST_F(THostFixture, HostExceptionBecomesARuntimeErrorWithItsMessage) {
  ASSERT_TRUE(engine.Compile("begin\n  Write('a');\n  Write(GetParam('CODE').AsString);\nend."));
  EXPECT_FALSE(engine.Execute());
  EXPECT_EQ(engine.LastError().Code, 6);
  EXPECT_EQ(engine.LastError().Row, 3);
  EXPECT_EQ(engine.LastError().Text, "Param \"CODE\" not found.");
  EXPECT_EQ(output, "a");
}

TEST_F(THostFixture, HostExceptionCanBeCaughtByTheScript) {
  ASSERT_TRUE(engine.Compile("begin try GetParam('CODE'); except Write('none'); end; end."));
  EXPECT_TRUE(engine.Execute());
  EXPECT_EQ(output, "none");
}

TEST_F(THostFixture, WrappedBlockRunsAndKeepsItsProgramName) {
  ASSERT_TRUE(engine.Compile("program Script; begin write('select 1'); end."));
  EXPECT_EQ(engine.ProgramName(), "Script");
  ASSERT_TRUE(engine.Execute());
  EXPECT_EQ(output, "select 1");
}

TEST(PascalScript, VarParametersOfHostRoutinesAreWrittenBack) {
  TPascalScript engine;
  std::string seen;
  engine.AddType("TPair", "record Key: String; Count: Integer; end");
  engine.AddRoutine("procedure Touch(var N: Integer; var S: String; var P: TPair; X: TPair)",
                    [&](TScriptCall& c) {
                      seen = c.Arg(0).AsString() + c.Arg(1).AsString() +
                             c.RecordArg(2)["key"].AsString() + c.RecordArg(3)["Count"].AsString();
                      c.Arg(0) = c.Arg(0).AsInteger() * 2;
                      c.Arg(1) = "out";
                      c.RecordArg(2)["Count"] = 9;
                      c.RecordArg(3)["Count"] = 100;  // a value parameter: not written back
                    });
  engine.AddRoutine("procedure Show(S: String)",
                    [&](TScriptCall& c) { seen += "|" + c.Arg(0).AsString(); });
  ASSERT_TRUE(engine.Compile(
      "var n: Integer; s: String; p, q: TPair; begin n := 21; s := 'in'; p.Key := 'k'; q.Count "
      ":= 3; Touch(n, s, p, q); Show(IntToStr(n) + s + p.Key + IntToStr(p.Count) + "
      "IntToStr(q.Count)); end."));
  ASSERT_TRUE(engine.Execute()) << engine.LastError().Text;
  EXPECT_EQ(seen, "21ink3|42outk93");
}

TEST(PascalScript, AFieldWithoutAValueRaisesWhereverTheScriptUsesIt) {
  TPascalScript engine;
  std::string seen;
  engine.AddType("TPair", "record Key: String; Count: Integer; end");
  engine.AddRoutine("function Get: TPair", [](TScriptCall& c) {
    c.ResultRecord()["Key"] = "k";
    c.ResultRecord().SetFault("count", "too large");
  });
  engine.AddRoutine("procedure Show(S: String)",
                    [&](TScriptCall& c) { seen += "|" + c.Arg(0).AsString(); });
  ASSERT_TRUE(
      engine.Compile("var p, q: TPair; begin\n"
                     "p := Get; q := p; Show(Get.Key + q.Key);\n"
                     "try Show(IntToStr(Get.Count)); except Show('caught'); end;\n"
                     "q.Count := 1;\n"
                     "end."));
  EXPECT_FALSE(engine.Execute());
  EXPECT_EQ(seen, "|kk|caught");
  EXPECT_EQ(engine.LastError().Code, 6);
  EXPECT_EQ(engine.LastError().Row, 4);
  EXPECT_EQ(engine.LastError().Text, "too large");
}

TEST(PascalScript, ConstantsAndEnumsReachTheScript) {
  TPascalScript engine;
  std::map<std::string, Variant> got;
  engine.AddType("TRepDataType", "(rdString, rdInteger, rdFloat)");
  engine.AddConstant("STORE", Variant("001"));
  engine.AddConstant("STORE", Variant("002"));  // registered again: the new value holds
  engine.AddConstant("LIMIT", Variant(10));
  engine.AddRoutine("procedure Put(Name: String; V: Variant)",
                    [&](TScriptCall& c) { got[c.Arg(0).AsString()] = c.Arg(1); });
  engine.AddRoutine("function Kind(K: TRepDataType): TRepDataType",
                    [&](TScriptCall& c) { c.SetResult(c.Arg(0).AsInteger() + 1); });
  ASSERT_TRUE(engine.Compile(
      "begin Put('store', STORE); Put('limit', LIMIT * 2); Put('kind', Ord(Kind(rdInteger))); "
      "if Kind(rdString) = rdInteger then Put('eq', True); end."));
  ASSERT_TRUE(engine.Execute()) << engine.LastError().Text;
  EXPECT_EQ(got["store"].AsString(), "002");
  EXPECT_EQ(got["limit"].AsInteger(), 20);
  EXPECT_EQ(got["kind"].AsInteger(), 2);
  EXPECT_TRUE(got["eq"].AsBoolean());
}

TEST(PascalScript, CurrencyCrossesAsTheVariantCurrencyKind) {
  TPascalScript engine;
  std::map<std::string, Variant> got;
  engine.AddConstant("PRICE", Variant::FromCurrency(12345));  // 1.2345
  engine.AddRoutine("procedure Put(Name: String; V: Variant)",
                    [&](TScriptCall& c) { got[c.Arg(0).AsString()] = c.Arg(1); });
  engine.AddRoutine("procedure Take(C: Currency)", [&](TScriptCall& c) { got["arg"] = c.Arg(0); });
  engine.AddRoutine("function Rate: Currency", [](TScriptCall& c) { c.SetResult(0.123456); });
  ASSERT_TRUE(engine.Compile(
      "var c: Currency; begin c := PRICE * 2; Put('const', c); Take(0.1 + 0.2); c := Rate; "
      "Put('result', c); end."));
  ASSERT_TRUE(engine.Execute()) << engine.LastError().Text;
  EXPECT_EQ(got["const"].VarType(), varCurrency);
  EXPECT_EQ(got["const"].RawInt(), 24690);
  EXPECT_EQ(got["arg"].VarType(), varCurrency);
  EXPECT_EQ(got["arg"].RawInt(), 3000);
  EXPECT_EQ(got["result"].RawInt(), 1235);
}

TEST(PascalScript, EnumResultOutOfRangeIsARangeError) {
  TPascalScript engine;
  engine.AddType("TE", "(eA, eB)");
  engine.AddRoutine("function Bad: TE", [](TScriptCall& c) { c.SetResult(5); });
  ASSERT_TRUE(engine.Compile("var e: TE; begin e := Bad; end."));
  EXPECT_FALSE(engine.Execute());
  EXPECT_EQ(engine.LastError().Code, 2);
  EXPECT_EQ(engine.LastError().Text, "Range check error");
}

TEST(PascalScript, OptionsAllowAProgramWithoutBeginOrEnd) {
  testing::TScriptRunner runner;
  EXPECT_FALSE(runner.Run("program P; var s: String; s := 'a'; Write(s);").Compiled);
  runner.Engine.Options.AllowNoBegin = true;
  runner.Engine.Options.AllowNoEnd = true;
  EXPECT_EQ(runner.Run("program P; var s: String; s := 'a'; Write(s);").Output, "a");
  EXPECT_EQ(runner.Run("program P; begin Write('b');").Output, "b");
  EXPECT_EQ(runner.Run("program P; const X = 1;").Output, "");
}

// The host's options, with texts as written and as the host wraps them ("program Script;
// begin " + text + "; end."): every form runs as it would with a header of its own.
TEST(PascalScript, HostOptionsRunHeaderlessProgramsAlsoWhenWrapped) {
  const struct {
    const char* name;
    const char* source;
    const char* output;    // when it compiles
    const char* messages;  // when it does not
  } cases[] = {
      {"headerless main block", "begin Write('a'); end.", "a", ""},
      {"headerless main block wrapped", "program Script; begin begin Write('a'); end.; end.", "a",
       ""},
      {"headerless declarations",
       "var i: Integer;\nprocedure P; begin Write('p'); end;\nbegin i := 2; P; Write(IntToStr(i)); "
       "end.",
       "p2", ""},
      {"headerless declarations wrapped",
       "program Script; begin var i: Integer;\nprocedure P; begin Write('p'); end;\nbegin i := 2; "
       "P; Write(IntToStr(i)); end.; end.",
       "p2", ""},
      {"bare statements", "Write('a'); Write('b')", "ab", ""},
      {"bare statements wrapped", "program Script; begin Write('a'); Write('b'); end.", "ab", ""},
      {"statements then a block wrapped",
       "program Script; begin Write('a'); begin Write('b') end.; end.", "ab", ""},
      {"error inside a wrapped main block", "program Script; begin begin\n  x := ;\nend.; end.", "",
       "[Error] (2:8): Expression expected but ';' found\n"},
      {"only a block's end. ends the program",
       "program Script; begin if True then begin Write('a') end.; end.", "",
       "[Error] (1:56): ';' expected but '.' found\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TScriptRunner runner;
    runner.Engine.Options.AllowNoBegin = true;
    runner.Engine.Options.AllowNoEnd = true;
    const testing::TRunResult r = runner.Run(c.source);
    EXPECT_EQ(r.MessageText(), c.messages);
    if (r.Compiled) {
      EXPECT_TRUE(r.Ran) << r.Error.Text;
      EXPECT_EQ(r.Output, c.output);
    }
  }
}

TEST(PascalScript, FullEvaluationWhenShortCircuitIsOff) {
  testing::TScriptRunner runner;
  runner.Engine.Options.ShortCircuit = false;
  const auto r = runner.Run(
      "function Loud: Boolean; begin Write('!'); Result := True; end; begin if False and Loud "
      "then Write('x'); end.");
  EXPECT_EQ(r.Output, "!");
}

TEST(PascalScript, BadDeclarationsAreRefused) {
  TPascalScript engine;
  engine.AddRoutine("procedure Write(Str : String);", [](TScriptCall&) {});
  const struct {
    const char* name;
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {"UnknownType", [&] { engine.AddRoutine("function F: TNothing", {}); },
       "Invalid declaration 'function F: TNothing': Unknown type 'TNothing'"},
      {"NotAHeading", [&] { engine.AddRoutine("begin end", {}); },
       "Invalid declaration 'begin end': 'procedure' or 'function' expected but 'begin' found"},
      {"TakenName", [&] { engine.AddRoutine("procedure write(S: String)", {}); },
       "Identifier redeclared: 'write'"},
      {"BadTypeText", [&] { engine.AddType("T", "record A: ; end"); },
       "Invalid declaration of type T: Type expected but ';' found"},
      {"KeywordAsName", [&] { engine.AddConstant("begin", Variant(1)); },
       "Invalid identifier 'begin'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
}

TEST(PascalScript, ExecuteWithoutACompiledProgramFails) {
  TPascalScript engine;
  EXPECT_FALSE(engine.Compile("begin x; end."));
  EXPECT_FALSE(engine.Execute());
  EXPECT_EQ(engine.LastError().Text, "The script is not compiled");
}

}  // namespace
}  // namespace imp
