// The standard functions, each through a script, with the run-time layer's formatting.
#include <gtest/gtest.h>

#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "tests/pascal/ScriptRunner.h"

namespace imp {
namespace {

struct TStdCase {
  const char* name;
  const char* body;  // statements between 'begin' and 'end.', with s: String and i, y, m, d, h, n,
                     // z, ms: Word/Integer
  const char* output;
};

const TStdCase kFunctions[] = {
    {"IntToStrAndBack",
     "Write(IntToStr(-42) + IntToStr(StrToInt('-17')) + IntToStr(StrToInt('$1F')))", "-42-1731"},
    {"StrToIntDefFallsBack", "Write(IntToStr(StrToIntDef('x', 7)) + IntToStr(StrToIntDef('8', 7)))",
     "78"},
    {"FloatTextBothWays", "Write(FloatToStr(2.5) + ' ' + FloatToStr(StrToFloat('1.25') * 2))",
     "2.5 2.5"},
    {"FormatTakesAnArgumentList", "Write(Format('%s-%d-%.2f-%5s|', ['a', 5, 1.5, 'xy']))",
     "a-5-1.50-   xy|"},
    {"LengthCountsCharacters", "Write(IntToStr(Length('h\xC3\xA9llo')) + IntToStr(Length('')))",
     "50"},
    {"CopyClampsItsBounds",
     "Write(Copy('abcdef', 2, 3) + '|' + Copy('abc', 0, 2) + '|' + Copy('abc', 3, 10) + '|' + "
     "Copy('abc', 5, 1) + '|' + Copy('h\xC3\xA9llo', 2, 2))",
     "bcd|ab|c||\xC3\xA9l"},
    {"PosCountsCharacters",
     "Write(IntToStr(Pos('cd', 'abcdcd')) + IntToStr(Pos('x', 'abc')) + IntToStr(Pos('l', "
     "'h\xC3\xA9llo')) + IntToStr(Pos('', 'abc')))",
     "3030"},
    {"DeleteAndInsert",
     "s := 'abcdef'; Delete(s, 2, 3); Write(s); s := 'abc'; Insert('XY', s, 2); Write(s); "
     "Delete(s, 9, 1); Insert('!', s, 99); Write(s)",
     "aefaXYbcaXYbc!"},
    {"TrimFamily",
     "Write('[' + Trim('  a b '#9) + '][' + TrimLeft('  a ') + '][' + TrimRight('  a ') + ']')",
     "[a b][a ][  a]"},
    {"CaseMappingIsAsciiOnly", "Write(UpperCase('abc\xC3\xA9') + LowerCase('ABC'))",
     "ABC\xC3\xA9"
     "abc"},
    {"StringOfCharAndChr", "Write(StringOfChar('-', 3) + Chr(65) + Chr(233) + IntToStr(Ord('A')))",
     "---A\xC3\xA9"
     "65"},
    {"QuotedStrDoublesQuotes", "Write(QuotedStr('it''s'))", "'it''s'"},
    {"SetLengthCutsAndPadsText",
     "s := 'abcdef'; SetLength(s, 3); Write(s + '|'); SetLength(s, 5); Write(s + '|')",
     "abc|abc  |"},
    {"HighAndLowOfTextAndTypes",
     "Write(IntToStr(High('abc')) + IntToStr(Low('abc')) + IntToStr(High(Byte)) + "
     "IntToStr(Low(ShortInt)))",
     "31255-128"},
    {"AbsRoundTruncIntFrac",
     "Write(IntToStr(Abs(-5)) + FloatToStr(Abs(-2.5)) + ' ' + IntToStr(Round(2.5)) + "
     "IntToStr(Round(3.5)) + "
     "IntToStr(Trunc(-2.7)) + ' ' + FloatToStr(Int(2.7)) + ' ' + FloatToStr(Frac(2.75)))",
     "52.5 24-2 2 0.75"},
    {"IncAndDecWithSteps", "i := 5; Inc(i); Inc(i, 10); Dec(i, 3); Dec(i); Write(IntToStr(i))",
     "12"},
    {"EncodeAndDecodeDate",
     "DecodeDate(EncodeDate(2024, 2, 29) + 1, y, m, d); Write(IntToStr(y) + '-' + IntToStr(m) + "
     "'-' + "
     "IntToStr(d) + ' ' + IntToStr(DayOfWeek(EncodeDate(2024, 3, 3))))",
     "2024-3-1 1"},
    {"EncodeAndDecodeTime",
     "DecodeTime(EncodeTime(13, 45, 30, 250), h, n, z, ms); Write(IntToStr(h) + ':' + IntToStr(n) "
     "+ ':' + "
     "IntToStr(z) + '.' + IntToStr(ms))",
     "13:45:30.250"},
    {"DateTexts",
     "Write(DateToStr(EncodeDate(2024, 3, 1)) + ' ' + TimeToStr(EncodeTime(8, 5, 0, 0)) + ' ' + "
     "DateTimeToStr(EncodeDate(2024, 3, 1) + EncodeTime(8, 5, 0, 0)) + ' ' + "
     "FormatDateTime('yyyy.mm.dd', StrToDate('29/02/2024')))",
     "01/03/2024 08:05:00 01/03/2024 08:05:00 2024.02.29"},
    {"ClockFunctions",
     "Write(FormatDateTime('yyyy-mm-dd hh:nn', Now) + ' ' + DateTimeToStr(Date) + ' ' + "
     "FormatDateTime('hh:nn', Time))",
     "2024-05-06 07:08 06/05/2024 07:08"},
    {"StringReplaceWithFlags",
     "Write(StringReplace('aAa', 'a', 'b', []) + ' ' + StringReplace('aAa', 'a', 'b', "
     "[rfReplaceAll]) + ' ' + StringReplace('aAa', 'a', 'b', [rfReplaceAll, rfIgnoreCase]) + ' ' + "
     "StringReplace('xAx', 'a', '', [rfIgnoreCase]))",
     "bAa bAb bbb xx"},
    {"TextComparisons",
     "Write(BoolToStr(SameText('abc', 'ABC'), True) + ' ' + IntToStr(CompareText('a', 'B')) + ' ' "
     "+ IntToStr(CompareText('B', 'a')) + ' ' + IntToStr(CompareText('x', 'X')))",
     "True -1 1 0"},
    {"AnsiCaseMapsLatinLetters",
     "Write(AnsiUpperCase('a\xC3\xA7\xC3\xA3o\xC3\xBF') + AnsiLowerCase(' \xC3\x89X\xC3\x97'))",
     "A\xC3\x87\xC3\x83O\xC5\xB8 \xC3\xA9x\xC3\x97"},
    {"NumberTexts",
     "Write(IntToHex(255, 4) + ' ' + FormatFloat('#,##0.00', 1234.5) + ' ' + "
     "FloatToStrF(2.345, ffFixed, 15, 1) + ' ' + FloatToStr(StrToFloatDef('x', 1.5)) + ' ' + "
     "FloatToStr(StrToFloatDef('2.5', 0)))",
     "00FF 1,234.50 2.3 1.5 2.5"},
    {"NumberRoutines",
     "Write(IntToStr(Max(3, 7)) + IntToStr(Min(3, 7)) + ' ' + FloatToStr(Max(1, 2.5)) + ' ' + "
     "BoolToStr(Odd(3)) + BoolToStr(Odd(4)) + ' ' + IntToStr(Succ(4)) + IntToStr(Pred(4)) + ' ' + "
     "IntToStr(Sqr(-3)) + ' ' + FloatToStr(Sqr(1.5)) + ' ' + FloatToStr(Sqrt(2.25)) + ' ' + "
     "IntToStr(MaxInt))",
     "73 2.5 -10 53 9 2.25 1.5 2147483647"},
    {"DateParts",
     "Write(DateTimeToStr(IncMonth(StrToDateTime('31/01/2024 10:30:00'), 1)) + ' ' + "
     "DateToStr(IncMonth(EncodeDate(2024, 3, 15), -3)) + ' ' + IntToStr(YearOf(EncodeDate(2023, "
     "4, 5))) + IntToStr(MonthOf(EncodeDate(2023, 4, 5))) + IntToStr(DayOf(EncodeDate(2023, 4, "
     "5))))",
     "29/02/2024 10:30:00 15/12/2023 202345"},
    {"ExtractFileNameTakesTheLastPart",
     "Write(ExtractFileName('C:\\a\\b.etl') + ' ' + ExtractFileName('/x/y.txt') + ' ' + "
     "ExtractFileName('z'))",
     "b.etl y.txt z"},
    {"VariantFunctions", "Write(VarToStr(Null) + VarToStr(3)); if VarIsNull(Null) then Write('n')",
     "3n"},
};

std::string Program(const char* body) {
  return std::string("var s: String; i: Integer; y, m, d, h, n, z, ms: Word;\nbegin\n") + body +
         ";\nend.";
}

TEST(StdLib, EveryFunctionGivesDelphisResult) {
  const TFormatSettingsGuard keep;
  const TClockGuard clock =
      SetClockForTesting([] { return EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 0); });
  for (const auto& c : kFunctions) {
    SCOPED_TRACE(c.name);
    testing::TScriptRunner runner;
    const auto r = runner.Run(Program(c.body));
    ASSERT_TRUE(r.Compiled) << r.MessageText();
    EXPECT_TRUE(r.Ran) << r.Error.Text;
    EXPECT_EQ(r.Output, c.output);
  }
}

struct TStdErrorCase {
  const char* name;
  const char* body;
  const char* text;
};

const TStdErrorCase kFailures[] = {
    {"FormatWithAWrongArgument", "Write(Format('%d', ['x']))",
     "Format '%d' invalid or incompatible with argument"},
    {"FormatWithTooFewArguments", "Write(Format('%s %s', ['x']))",
     "No argument for format '%s %s'"},
    {"InvalidDate", "Write(DateToStr(EncodeDate(2024, 13, 1)))", "Invalid argument to date encode"},
    {"InvalidDateText", "Write(DateToStr(StrToDate('31/31/2024')))",
     "'31/31/2024' is not a valid date"},
    {"InvalidFloatText", "Write(FloatToStr(StrToFloat('1,5')))",
     "'1,5' is not a valid floating point value"},
    {"SqrtOfANegativeNumber", "Write(FloatToStr(Sqrt(-1)))", "Invalid floating point operation"},
    {"RoundOfAnHugeNumber", "Write(IntToStr(Round(1e300)))", "Invalid floating point operation"},
};

TEST(StdLib, LibraryErrorsBecomeRuntimeErrors) {
  const TFormatSettingsGuard keep;
  for (const auto& c : kFailures) {
    SCOPED_TRACE(c.name);
    testing::TScriptRunner runner;
    const auto r = runner.Run(Program(c.body));
    ASSERT_TRUE(r.Compiled) << r.MessageText();
    EXPECT_FALSE(r.Ran);
    EXPECT_EQ(r.Error.Row, 3);
    EXPECT_EQ(r.Error.Text, c.text);
  }
}

}  // namespace
}  // namespace imp
