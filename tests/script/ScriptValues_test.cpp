// Ordinary script expressions on run parameters of every column kind a script meets, read
// from the private PostgreSQL cluster as GetParam(..).Value, then stored with SetParamValue
// and read again, under '.' and ',' as decimal separator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dac/DACComponentsQuery.h"
#include "dac/DACTransaction.h"
#include "rtl/FormatSettings.h"
#include "script/Script.h"
#include "tests/script/ScriptHostSupport.h"

namespace imp::script {
namespace {

using pgtest::TPgDatabase;

// One value of each kind; the numeric and the float hold the same number.
constexpr const char* kKinds =
    "select cast(12 as integer) as int, cast(1234567890123 as bigint) as big, "
    "cast(12.50 as numeric(10,2)) as num, cast(12.5 as float8) as flt, "
    "cast(12.5 as money) as mon, cast('12' as varchar(10)) as txt, "
    "cast('2026-03-01' as date) as dat, cast('2026-03-01 10:00:00' as timestamp) as ts, "
    "true as bool";
const char* const kKindNames[] = {"INT", "BIG", "NUM", "FLT", "MON", "TXT", "DAT", "TS", "BOOL"};

// Each expression on the Variant v.
const char* const kExpressions[] = {
    "Format('%.2f', [v])",
    "Format('%n', [v])",
    "Format('%m', [v])",
    "Format('%e', [v])",
    "Format('%g', [v])",
    "Format('%d', [v])",
    "Format('%.2f', [v * 1.1])",
    "Format('%.1f', [v + 1])",
    "VarToStr(v + v)",
    "VarToStr(v - 1)",
    "VarToStr(v * 2)",
    "VarToStr(v / 4)",
    "VarToStr(v div 5)",
    "VarToStr(v mod 5)",
    "VarToStr(-v)",
    "VarToStr(v > 10)",
    "VarToStr(v < 12.5)",
    "VarToStr(v = 12.5)",
    "VarToStr(v >= v)",
    "IntToStr(v)",
    "FloatToStr(v)",
    "IntToStr(Round(v))",
    "IntToStr(Trunc(v))",
    "FormatFloat('0.000', v)",
    "VarToStr(v)",
    "'x' + v",
    "IntToStr(i)",
    "IntToStr(g)",
    "FloatToStr(d)",
    "FloatToStr(c)",
    "VarToStr(b)",
    "s",
};

class ScriptValues : public ::testing::Test {
 protected:
  void Connect(const testenv::PgAddress& pg) {
    db_ = std::make_unique<TPgDatabase>(pg);
    (*db_)->Open();
    transaction_.SetDefaultDatabase(&**db_);
    host_.Database = &**db_;
    host_.Transaction = &transaction_;
  }
  void TearDown() override {
    if (transaction_.Active()) transaction_.Commit();
  }

  // The run's parameters, one per column of kKinds, as a group row hands them on.
  void LoadParams(TDACParams& params) {
    TDACQuery values;
    values.Setup(&**db_, &transaction_, kKinds);
    values.Open();
    for (const char* name : kKindNames) {
      const TField& field = *values.FieldByName(name);
      params.CreateParam(field.DataType(), name, ptInput).AssignField(field);
    }
  }

  // expression on the kind's value, read directly (stored false) or after SetParamValue;
  // a failure as "!" and its text.
  std::string Eval(TDACParams& params, const std::string& kind, const std::string& expression,
                   bool stored) {
    const std::string read = "GetParam('" + kind + "').Value";
    const std::string source =
        "program E; var v: Variant; i: Integer; g: Int64; d: Double; c: Currency; b: Boolean; "
        "s: String; begin " +
        (stored ? "SetParamValue('S_" + kind + "', " + read + "); v := GetParam('S_" + kind +
                      "').Value;"
                : "v := " + read + ";") +
        "try i := v; except end; try g := v; except end; try d := v; except end; "
        "try c := v; except end; try b := v; except end; try s := v; except end; "
        "write(" +
        expression + ") end.";
    const TScriptResult r = host_.ExecuteScript(source, &params);
    if (r.ResultCode != 0) {
      const std::size_t cut = r.ResultString.rfind('\r');
      return "!" + r.ResultString.substr(cut == std::string::npos ? 0 : cut + 1);
    }
    return r.ResultString;
  }

  std::unique_ptr<TPgDatabase> db_;
  TDACTransaction transaction_;
  TScript host_;
};

// Each expression gives the same on a value stored with SetParamValue (a new text parameter)
// and read again as on the value itself, and on a NUMERIC the same as on a float of its value,
// under either separator.
TEST_F(ScriptValues, StoredValuesAndExactDecimalsActAsTheValuesAndFloatsTheyHold) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  for (const char separator : {'.', ','}) {
    const TFormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = separator;
    FormatSettings().ThousandSeparator = separator == ',' ? '.' : ',';
    TDACParams params;
    LoadParams(params);
    for (const char* expression : kExpressions) {
      for (const char* kind : kKindNames) {
        SCOPED_TRACE(std::string(1, separator) + " " + kind + " " + expression);
        EXPECT_EQ(Eval(params, kind, expression, true), Eval(params, kind, expression, false));
      }
      SCOPED_TRACE(std::string(1, separator) + " " + expression);
      EXPECT_EQ(Eval(params, "NUM", expression, false), Eval(params, "FLT", expression, false));
    }
    // The float's results, which the rows above hold the decimal to, pinned where they matter.
    const std::string sep(1, separator);
    const struct {
      const char* expression;
      std::string expected;
    } pinned[] = {
        {"Format('%.2f', [v])", "12" + sep + "50"},
        {"Format('%.2f', [v * 1.1])", "13" + sep + "75"},
        {"Format('%m', [v])", "12" + sep + "50 \xE2\x82\xAC"},
        {"VarToStr(v + v)", "25"},
        {"VarToStr(v > 10)", "True"},
        {"FloatToStr(v)", "12" + sep + "5"},
        {"IntToStr(v)", "12"},
        {"'x' + v", "x12" + sep + "5"},
        {"FloatToStr(c)", "12" + sep + "5"},
    };
    for (const auto& p : pinned) {
      SCOPED_TRACE(std::string(1, separator) + " " + p.expression);
      EXPECT_EQ(Eval(params, "NUM", p.expression, true), p.expected);
    }
  }
}

// Digits beyond a double's stay whole through arithmetic, Format and a stored parameter, and
// stored decimals compare as numbers: the larger of 10 and 9.5 is 10.
TEST_F(ScriptValues, ExactDecimalsKeepTheirDigitsAndOrderWhenStored) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  TDACQuery values;
  values.Setup(&**db_, &transaction_,
               "select cast(12345678901234567.89 as numeric(20,2)) as n, cast(10 as numeric) as "
               "ten, cast(9.5 as numeric(4,1)) as nine5");
  values.Open();
  TDACParams params;
  for (const char* name : {"N", "TEN", "NINE5"})
    params.CreateParam(ftFMTBcd, name, ptInput).AssignField(*values.FieldByName(name));
  const TScriptResult r = host_.ExecuteScript(
      "program P; var m: Variant; begin "
      "SetParamValue('A', GetParam('TEN').Value); SetParamValue('B', GetParam('NINE5').Value);"
      "SetParamValue('M', GetParam('NINE5').Value);"
      "if GetParam('A').Value > GetParam('M').Value then SetParamValue('M', GetParam('A').Value);"
      "SetParamValue('S', GetParam('N').Value + 0.01);"
      "write(VarToStr(GetParam('A').Value + GetParam('B').Value) + ' ' + "
      "VarToStr(GetParam('M').Value) + ' ' + Format('%.2f', [GetParam('S').Value]) + ' ' + "
      "VarToStr(GetParam('S').Value * 10) + ' ' + "
      "ExecuteQuery('select cast(:S as varchar(30)) || ''/'' || cast(:B as varchar(10))')) end.",
      &params);
  ASSERT_EQ(r.ResultCode, 0) << r.ResultString;
  EXPECT_EQ(r.ResultString,
            "19,5 10 12345678901234567,90 123456789012345679 12345678901234567.9/9.5");
}

// A float or decimal set on a NUMERIC run parameter under ',' is held as its exact text with
// '.': the script and the statements' markers read the number, not 0.
TEST_F(ScriptValues, NumbersSetOnANumericParameterReadBackUnderACommaSeparator) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  TDACParams params;
  params.CreateParam(ftFMTBcd, "F", ptInput);
  params.CreateParam(ftFMTBcd, "D", ptInput);
  const TScriptResult r = host_.ExecuteScript(
      "program P; begin SetParamValue('F', 1.5); SetParamValue('D', GetParam('F').Value * 3);"
      "write(VarToStr(GetParam('F').Value) + ' ' + VarToStr(GetParam('D').Value) + ' ' + "
      "ExecuteQuery('select cast(cast(:F as numeric) + cast(:D as numeric) as varchar(10))')) end.",
      &params);
  ASSERT_EQ(r.ResultCode, 0) << r.ResultString;
  EXPECT_EQ(r.ResultString, "1,5 4,5 6.0");
}

// A currency given to a new (text) parameter, and a float given to a wide-text one, read back
// as the numbers they were, whatever separator the text was written with; the parameter's
// text stays as it was.
TEST_F(ScriptValues, NumbersGivenToTextParametersReadBackAsNumbers) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  TDACParams params;
  params.CreateParam(ftWideString, "W", ptInput);
  const TScriptResult r = host_.ExecuteScript(
      "program P; var c: Currency; begin c := 12.5; SetParamValue('C', c);"
      "SetParamValue('W', 1.5); write(VarToStr(GetParam('C').Value + 1) + ' ' + "
      "VarToStr(GetParam('W').Value * 2) + ' ' + GetParamValue('C')) end.",
      &params);
  ASSERT_EQ(r.ResultCode, 0) << r.ResultString;
  EXPECT_EQ(r.ResultString, "13,5 3 12.5");
}

// Floats given to run parameters reach a statement's text markers as their shortest text with
// '.', under the ',' that a script's DECIMALSEPARATOR sets: a double, a sum off its decimal,
// and the money and real values that a data set reads.
TEST_F(ScriptValues, FloatsReachTextMarkersAsTheirShortestText) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  TDACParams params;
  const TScriptResult r = host_.ExecuteScript(
      "program P; var h: Integer; begin "
      "h := DS_Execute('select cast(19.99 as money) as m, cast(0.1 as real) as r');"
      "SetParamValue('D', 1234.56); SetParamValue('S', 0.7 + 0.1);"
      "SetParamValue('M', DS_GetFieldByName(h, 'm').AsFloat);"
      "SetParamValue('R', DS_GetFieldByName(h, 'r').AsFloat);"
      "h := DS_Execute('select cast(cast(:D as text) || '' '' || cast(:S as text) || '' '' || "
      "cast(:M as varchar(20)) || '' '' || cast(:R as char(10)) as varchar(80)) as v');"
      "write(DS_GetFieldByName(h, 'v').AsString) end.",
      &params);
  ASSERT_EQ(r.ResultCode, 0) << r.ResultString;
  EXPECT_EQ(r.ResultString, "1234.56 0.7999999999999999 19.99 0.1");
}

// A bigint or NUMERIC run parameter beyond an integer variable, assigned or passed to it,
// stops the script with an error naming the conversion instead of wrapping to 32 bits; a
// variable that holds the number gets it exactly.
TEST_F(ScriptValues, WholeNumbersBeyondAnIntegerVariableRaiseInsteadOfWrapping) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  TDACQuery values;
  values.Setup(&**db_, &transaction_,
               "select cast(1234567890123456789 as bigint) as bi, cast(2147483647 as bigint) as "
               "fits, cast(12345678901234567.89 as numeric(20,2)) as num");
  values.Open();
  TDACParams params;
  for (const char* name : {"BI", "FITS", "NUM"}) {
    const TField& field = *values.FieldByName(name);
    params.CreateParam(field.DataType(), name, ptInput).AssignField(field);
  }
  const std::string bigint = "Could not convert variant of type (Int64) into type (Integer)";
  const struct {
    const char* name;
    const char* code;
    std::string result;  // the output, or the error's text
  } cases[] = {
      {"a bigint into Integer",
       "var i: Integer; begin i := GetParam('BI').Value; write(IntToStr(i))", bigint},
      {"a bigint as an Integer argument",
       "procedure P(i: Integer); begin write(IntToStr(i)) end; begin P(GetParam('BI').Value)",
       bigint},
      {"a bigint into Int64", "var i: Int64; begin i := GetParam('BI').Value; write(IntToStr(i))",
       "1234567890123456789"},
      {"a bigint Integer holds",
       "var i: Integer; begin i := GetParam('FITS').Value; write(IntToStr(i))", "2147483647"},
      {"a NUMERIC into Integer",
       "var i: Integer; begin i := GetParam('NUM').Value; write(IntToStr(i))",
       "Could not convert variant of type (FMTBcdVariantType) into type (Integer)"},
      {"a NUMERIC into Int64", "var i: Int64; begin i := GetParam('NUM').Value; write(IntToStr(i))",
       "12345678901234568"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TScriptResult r =
        host_.ExecuteScript(std::string("program P; ") + c.code + " end.", &params);
    if (r.ResultCode == 0) {
      EXPECT_EQ(r.ResultString, c.result);
    } else {
      EXPECT_EQ(r.ResultCode, 3);
      EXPECT_EQ(r.ResultString, "Error in P Line 1\n\r" + c.result);
    }
  }
}

}  // namespace
}  // namespace imp::script
