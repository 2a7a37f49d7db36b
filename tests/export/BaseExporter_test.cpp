#include "export/BaseExporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ReportModule.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "tests/support/VectorDataSet.h"
#include "tests/script/SettingsSandbox.h"

namespace imp {
namespace {

using test::ExpectError;
using test::SetConfig;
using test::TVectorDataSet;

std::vector<std::string> Items(const TStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

// A report module and a one-row group query (CODE, VALUE) for the file-name templates.
class BaseExporter : public ::testing::Test {
 protected:
  void SetUp() override {
    group_.FieldDefs().Add("CODE", ftString);
    group_.FieldDefs().Add("VALUE", ftFloat);
    group_.AddRow({"S1", 2.5});
    group_.Open();
  }

  // A writer with the export directory "out" after Execute over the given <CONFIG> body.
  std::unique_ptr<TBaseExporter> Run(const std::string& config) {
    SetConfig(module_, config);
    auto writer = std::make_unique<TBaseExporter>();
    writer->SetRepDataSets(&module_);
    writer->SetGroupDataSet(&group_);
    writer->SetScriptName("Script");
    writer->SetOutputDir("out");
    writer->Execute();
    return writer;
  }

  TFormatSettingsGuard format_;
  TReportDataModuleEx module_;
  TVectorDataSet group_;
};

TEST_F(BaseExporter, FileNameListFollowsTheDelimitedTextRules) {
  const struct {
    const char* name;
    const char* config;
    std::vector<std::string> names;
    const char* single_output;
  } cases[] = {
      {"no FILENAME", "", {"++++++++"}, "out/++++++++"},
      {"two names give no single output",
       "<FILENAME>a.txt;b.txt</FILENAME>",
       {"a.txt", "b.txt"},
       ""},
      {"a blank separates", "<FILENAME>my file.txt</FILENAME>", {"my", "file.txt"}, ""},
      {"quotes keep the blank",
       "<FILENAME>\"my file.txt\"</FILENAME>",
       {"my file.txt"},
       "out/my file.txt"},
      {"empty FILENAME", "<FILENAME></FILENAME>", {}, ""},
      {"fields of the group row, formatted before the options",
       "<FILENAME>exp_[sCODE:1]_[fVALUE:1.1].txt</FILENAME>"
       "<DECIMALSEPARATOR>,</DECIMALSEPARATOR>",
       {"exp_S1_2.5.txt"},
       "out/exp_S1_2.5.txt"},
      {"OUTPUTDIR replaces the folder, untrimmed",
       "<OUTPUTDIR>other </OUTPUTDIR><FILENAME>f.txt</FILENAME>",
       {"f.txt"},
       "other /f.txt"},
      {"empty OUTPUTDIR gives the bare name",
       "<OUTPUTDIR></OUTPUTDIR><FILENAME>f.txt</FILENAME>",
       {"f.txt"},
       "f.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TBaseExporter> writer = Run(c.config);
    EXPECT_EQ(Items(writer->FileNames()), c.names);
    EXPECT_FALSE(writer->FileByDataSet());
    EXPECT_EQ(writer->GetOutputFileName("QANY"), c.single_output);
  }
}

TEST_F(BaseExporter, PerDatasetNamesArePairsOfKeyAndFile) {
  const std::unique_ptr<TBaseExporter> writer =
      Run("<SEPARATE_BY_DATASET>True </SEPARATE_BY_DATASET>"
          "<FILENAME>PRODUCT;prod.txt;FAMILY;fam.txt;LAST</FILENAME>");
  ASSERT_TRUE(writer->FileByDataSet());
  const struct {
    const char* component;
    const char* path;
  } cases[] = {
      {"QPRODUCT", "out/prod.txt"},
      {"Qproduct", "out/prod.txt"},
      {"QFAMILY", "out/fam.txt"},
      {"QOTHER", ""},
      {"Qprod.txt", ""},
      {"QLAST", ""},
      {" ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(writer->GetOutputFileName(c.component), c.path);
  }
}

TEST_F(BaseExporter, ScriptWithoutConfigChangesNothing) {
  module_.DataSets().SetText("<SQL>select 1</SQL>");
  TBaseExporter writer;
  writer.SetRepDataSets(&module_);
  writer.SetFileByDataSet(true);
  writer.SetHttp(true);
  const TSectionPos section = writer.ReadConfiguration();
  EXPECT_EQ(section.LeftPos, 0);
  EXPECT_EQ(section.Section, "");
  EXPECT_TRUE(writer.FileNames().IsEmpty());
  EXPECT_TRUE(writer.FileByDataSet());
  EXPECT_TRUE(writer.Http());
}

TEST_F(BaseExporter, UploadOnlyForExactlyTRUE) {
  const struct {
    const char* text;
    bool http;
  } cases[] = {{"TRUE", true}, {"true", false}, {" TRUE", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Run(std::string("<HTTP>") + c.text + "</HTTP>")->Http(), c.http);
  }
}

TEST_F(BaseExporter, SetsTheProcessWideFormats) {
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  FormatSettings().CurrencyString = "EUR";
  {
    const TBaseExporter writer;
    EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
    EXPECT_EQ(FormatSettings().ThousandSeparator, ',');
    EXPECT_EQ(FormatSettings().CurrencyString, "");
  }
  Run("<DECIMALSEPARATOR>,x</DECIMALSEPARATOR><THOUSANDSEPARATOR> </THOUSANDSEPARATOR>"
      "<SHORTDATEFORMAT> yyyy-mm-dd </SHORTDATEFORMAT>");
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',') << "the first character";
  EXPECT_EQ(FormatSettings().ThousandSeparator, ',') << "a blank option changes nothing";
  EXPECT_EQ(FormatSettings().ShortDateFormat, "yyyy-mm-dd");
  // The options outlive the writer; a later writer's constructor resets the separators only.
  Run("");
  EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
  EXPECT_EQ(FormatSettings().ShortDateFormat, "yyyy-mm-dd");
}

TEST_F(BaseExporter, CountersInTheFileNameAdvanceOncePerSpec) {
  const test::TSettingsSandbox sandbox;
  const std::unique_ptr<TBaseExporter> writer = Run("<FILENAME>f[+]_[+].txt</FILENAME>");
  EXPECT_EQ(Items(writer->FileNames()), std::vector<std::string>{"f1_2.txt"});
  EXPECT_EQ(writer->ReadGeneratorValue("GENERATOR_ID"), 3);
  EXPECT_EQ(Items(Run("<FILENAME>f[+]_[+].txt</FILENAME>")->FileNames()),
            std::vector<std::string>{"f3_4.txt"});
}

TEST_F(BaseExporter, OptionWithoutClosingTagRaises) {
  ExpectError<Exception>([&] { Run("<FILENAME>a.txt"); }, "Tag \"</FILENAME>\" not found.");
}

TEST_F(BaseExporter, NamesFromFieldValuesStayInsideTheExportDirectory) {
  const struct {
    const char* name;
    const char* code;
    const char* config;
    const char* path;  // nullptr: raises
  } cases[] = {
      {"plain value", "ok", "", "out/ok.txt"},
      {"value stepping out", "../evil", "", nullptr},
      {"value stepping out and back", "sub/../ok", "", "out/sub/../ok.txt"},
      {"absolute value without a folder", "/tmp/evil", "<OUTPUTDIR></OUTPUTDIR>", nullptr},
      {"value stepping out of the working folder", "../evil", "<OUTPUTDIR></OUTPUTDIR>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    group_.Edit();
    group_.FieldByName("CODE")->SetAsString(c.code);
    group_.Post();
    const std::unique_ptr<TBaseExporter> writer =
        Run(std::string(c.config) + "<FILENAME>[sCODE:1].txt</FILENAME>");
    if (c.path != nullptr) {
      EXPECT_EQ(writer->GetOutputFileName(""), c.path);
    } else {
      const std::string shown = writer->OutputDir().empty() ? "" : "out/";
      ExpectError<EFCreateError>([&] { (void)writer->GetOutputFileName(""); },
                                 "Cannot create file \"" + shown + c.code +
                                     ".txt\". The name leaves the export directory");
    }
  }
  // A name the script itself gives is its author's choice.
  EXPECT_EQ(Run("<FILENAME>../shared.txt</FILENAME>")->GetOutputFileName(""), "out/../shared.txt");
}

// The name list reads blanks, ";" and double quotes in the template as it is written; a name
// from the data is used as written or raises, never split into other names.
TEST_F(BaseExporter, NamesFromFieldValuesAreUsedAsWrittenOrRaise) {
  const struct {
    const char* name;
    const char* code;
    const char* file_name;
    std::vector<std::string> names;  // empty: raises, naming error_name
    const char* error_name;
  } cases[] = {
      {"blank", "my shop", "[sCODE:1].txt", {}, "my shop.txt"},
      {"blank between quotes", "my shop", "\"[sCODE:1].txt\"", {"my shop.txt"}, ""},
      {"semicolon", "a;b", "x_[sCODE:1].txt", {}, "x_a;b.txt"},
      {"semicolon between quotes", "a;b", "\"x_[sCODE:1].txt\"", {"x_a;b.txt"}, ""},
      {"tab (a blank in a name)", "a\tb", "[sCODE:1].txt", {}, "a b.txt"},
      {"double quote between quotes", "a\"b", "\"[sCODE:1].txt\"", {}, "a\"b.txt"},
      {"padding of the spec", "ab", "[sCODE:-4].txt", {}, "ab  .txt"},
      {"a padded char(n) code inside", "L1  ", "[sCODE:1].txt", {}, "L1  .txt"},
      {"a semicolon at the end", "L1;", "vendas_[sCODE:1]", {}, "vendas_L1;"},
      // Blanks at either end of a name are skipped by the list, from the data too.
      {"a leading blank", " x", "[sCODE:1].txt", {"x.txt"}, ""},
      {"a padded char(n) code at the end", "L1  ", "vendas_[sCODE:1]", {"vendas_L1"}, ""},
      {"width at the end", "L1", "vendas_[sCODE:-6]", {"vendas_L1"}, ""},
      {"width at the start", "7", "[sCODE:4].txt", {"7.txt"}, ""},
      {"a number's width at the start", "x", "[fVALUE:5.1]_vendas.txt", {"2.5_vendas.txt"}, ""},
      {"blanks around a name of the pairs",
       "L1  ",
       "PRODUCT; [sCODE:1];FAMILY;vendas_[sCODE:1]",
       {"PRODUCT", "L1", "FAMILY", "vendas_L1"},
       ""},
      {"pair by dataset", "my shop", "PRODUCT;[sCODE:1].txt", {}, "my shop.txt"},
      {"blanks of the template still separate",
       "ab",
       "[sCODE:1].txt  b.txt",
       {"ab.txt", "b.txt"},
       ""},
      {"a double quote inside a name", "a\"b", "[sCODE:1].txt", {"a\"b.txt"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    group_.Edit();
    group_.FieldByName("CODE")->SetAsString(c.code);
    group_.Post();
    const std::string config = std::string("<FILENAME>") + c.file_name + "</FILENAME>";
    if (c.names.empty()) {
      ExpectError<EFCreateError>(
          [&] { (void)Run(config); },
          std::string("Cannot create file \"") + c.error_name +
              "\". The FILENAME list splits the name at a blank, \";\" or double quote of the "
              "data (a name between double quotes may hold blanks and \";\")");
    } else {
      EXPECT_EQ(Items(Run(config)->FileNames()), c.names);
    }
  }
}

TEST(ExportedDataSet, IsANamedDataSetNotMadeForAnUnnamedDefinition) {
  TReportDataModuleEx module;
  const struct {
    const char* name;
    bool data_set;
    bool exported;
  } cases[] = {{"QA", true, true},
               {"Q", true, false},
               {"NONE_12", true, false},
               {"QNONE_1", true, true},
               {"DA", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TComponent* component = c.data_set ? static_cast<TComponent*>(new TVectorDataSet(&module))
                                       : new TDataSource(&module);
    component->SetName(c.name);
    EXPECT_EQ(TBaseExporter::IsExportedDataSet(component), c.exported);
  }
}

}  // namespace
}  // namespace imp
