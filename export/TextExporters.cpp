#include "export/TextExporters.h"

#include <functional>
#include <memory>
#include <vector>

#include "export/OutputFiles.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"
#include "rtl/Utf8.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/DataSource.h"
#include "rtl/data/Field.h"
#include "script/ReportDataModuleEx.h"

namespace imp {

namespace {

bool IsTopLevel(const TComponent* component) {
  return static_cast<const TDataSet*>(component)->GetDataSource() == nullptr;
}

// Where the lines go: straight to the output file (named when the first line comes), or
// into a list for the upload.
struct TLineSink {
  TStringList* list = nullptr;
  std::function<TLineFileWriter&()> file;
  void Add(const std::string& line) const {
    if (file) {
      file().Add(line);
    } else {
      list->Add(line);
    }
  }
};

// Appends a line per record of the component at index, each followed by the lines of the
// later exported datasets whose master is this one's data source ("D" + key). A detail
// placed before its master is never reached.
void AppendTableLines(const TBaseExporter& writer, const TLineSink& lines,
                      const TReportDataModuleEx& module, int index) {
  TDataSet& data_set = *static_cast<TDataSet*>(module.Components(index));
  const std::string detail_key = "D" + data_set.Name().substr(1);
  const TCompiledTemplate line_template =
      writer.CompileTemplate(writer.GetLineTemplate(data_set), &data_set);
  std::vector<int> details;
  for (int j = index + 1; j < module.ComponentCount(); ++j) {
    const TComponent* component = module.Components(j);
    if (!TBaseExporter::IsExportedDataSet(component)) continue;
    const TDataSource* master = static_cast<const TDataSet*>(component)->GetDataSource();
    if (master != nullptr && AsciiSameText(master->Name(), detail_key)) details.push_back(j);
  }
  TConstArray row;
  InitConstArray(data_set, row);
  std::string line;
  data_set.First();
  while (!data_set.Eof()) {
    FillConstArray(data_set, row);
    writer.ExpandTemplate(line_template, row, line);
    lines.Add(line);
    for (const int j : details) AppendTableLines(writer, lines, module, j);
    data_set.Next();
  }
}

// The walk and output step that both text writers share: the top-level datasets in
// component order, to a file or upload each, or all to the single output. Files are
// written as the lines come; the upload takes them from a list.
void ExportTextData(const TBaseExporter& writer) {
  Assert(writer.RepDataSets() != nullptr, "The writer has no report module");
  const TReportDataModuleEx& module = *writer.RepDataSets();
  TStringList lines;
  THttpLineRange range;
  const bool one_file = !writer.FileByDataSet() && !writer.Http();
  std::unique_ptr<TLineFileWriter> single;
  const auto open_single = [&]() -> TLineFileWriter& {
    if (single == nullptr)
      single = std::make_unique<TLineFileWriter>(writer.GetOutputFileName(writer.FileNames()[0]),
                                                 writer.UnixFormatOutput(), writer.RecordMarks());
    return *single;
  };
  for (int i = 0; i < module.ComponentCount(); ++i) {
    const TComponent* component = module.Components(i);
    if (!TBaseExporter::IsExportedDataSet(component) || !IsTopLevel(component)) continue;
    if (one_file) {
      AppendTableLines(writer, {nullptr, open_single}, module, i);
    } else if (writer.FileByDataSet() && !writer.Http()) {
      std::unique_ptr<TLineFileWriter> file;
      const auto open_file = [&]() -> TLineFileWriter& {
        if (file == nullptr)
          file = std::make_unique<TLineFileWriter>(writer.GetOutputFileName(component->Name()),
                                                   writer.UnixFormatOutput(), writer.RecordMarks());
        return *file;
      };
      AppendTableLines(writer, {nullptr, open_file}, module, i);
      open_file().Commit();
    } else {
      AppendTableLines(writer, {&lines, nullptr}, module, i);
      if (!writer.FileByDataSet()) continue;
      writer.UploadLines(lines, component->Name().substr(1), range);
      lines.Clear();
    }
  }
  if (one_file) {
    open_single().Commit();
    return;
  }
  if (writer.FileByDataSet()) return;
  const std::string path = writer.GetOutputFileName(writer.FileNames()[0]);
  if (!path.empty()) writer.UploadLines(lines, ExtractFileName(path), range);
}

// SEPARATOR and STRING_DELIMITER: "TAB" in any case, exactly one character, or "#" and a
// decimal code (";" above 255); any other text gives other.
char16_t CharOption(std::string_view text, char16_t other) {
  if (AsciiSameText(text, "TAB")) return u'\t';
  const std::u32string chars = utf8::ToCodePoints(text, utf8::TDecode::Loose);
  if (chars.size() == 1) return chars[0] <= 0xFFFF ? static_cast<char16_t>(chars[0]) : other;
  if (chars.size() >= 2 && text.front() == '#') {
    const int code = StrToIntDef(text.substr(1), 0);
    if (code > 255) return u';';
    return code < 0 ? 0 : static_cast<char16_t>(code);
  }
  return other;
}

bool ReadFileFormat(const std::string& section, bool current) {
  if (!TagExists(section, "FILEFORMAT")) return current;
  return TBaseExporter::ReadTag(section, "FILEFORMAT") == "unix";
}

std::string CharText(char16_t c) { return utf8::Encode(c); }

// A C1 control shows as its code.
std::string ShownMark(char16_t mark) {
  return mark >= 0x80 && mark < 0xA0 ? "#" + std::to_string(mark) : CharText(mark);
}

std::string FileBytesName(TLineForm form) {
  return form == TLineForm::CodePage ? "Windows-1252 code page" : "output character table";
}

// A mark that the file cannot write as a byte of its own would be read as another
// character, or as none: the writer stops before any file is written.
void RefuseUnwritableMark(TLineForm form, std::string_view option, char16_t mark) {
  if (mark == 0 || TLineBytes::CanWriteMark(form, mark)) return;
  throw Exception("The " + std::string(option) + " \"" + ShownMark(mark) +
                  "\" cannot be written as one byte of the " + FileBytesName(form));
}

// A separator and a delimiter written alike could not be told apart when the file is read:
// the writer stops before any file is written.
void RefuseMarksWrittenAlike(TLineForm form, char16_t separator, char16_t delimiter) {
  const TLineBytes bytes(form);
  if (bytes.MarkBytes(separator) != bytes.MarkBytes(delimiter)) return;
  const std::string marks = "The SEPARATOR \"" + ShownMark(separator) +
                            "\" and the STRING_DELIMITER \"" + ShownMark(delimiter) + "\"";
  if (form == TLineForm::Utf8) throw Exception(marks + " are the same character");
  throw Exception(marks + " are written as the same byte of the " + FileBytesName(form));
}

}  // namespace

TSectionPos TFixedExporter::ReadConfiguration() {
  conf = TBaseExporter::ReadConfiguration();
  UnixFormat = ReadFileFormat(conf.Section, UnixFormat);
  return conf;
}

void TFixedExporter::Execute() {
  TBaseExporter::Execute();
  ExportData();
}

void TFixedExporter::ExportData() { ExportTextData(*this); }

TSepExporter::TSepExporter() { Separator = u';'; }

TSectionPos TSepExporter::ReadConfiguration() {
  conf = TBaseExporter::ReadConfiguration();
  const std::string& section = conf.Section;
  UnixFormat = ReadFileFormat(section, UnixFormat);
  Separator = u';';
  if (TagExists(section, "SEPARATOR")) Separator = CharOption(ReadTag(section, "SEPARATOR"), u';');
  StringDelimiter = u'"';
  if (TagExists(section, "STRING_DELIMITER"))
    StringDelimiter = CharOption(ReadTag(section, "STRING_DELIMITER"), u'"');
  WriteFieldNames = AsciiSameText(ReadTagDef(section, "FIELDS_NAME", "false"), "true");
  RefuseUnwritableMark(LineForm(), "SEPARATOR", Separator);
  // Without a separator values render fixed and no delimiter is written.
  if (Separator != 0) RefuseUnwritableMark(LineForm(), "STRING_DELIMITER", StringDelimiter);
  if (Separator != 0 && StringDelimiter != 0)
    RefuseMarksWrittenAlike(LineForm(), Separator, StringDelimiter);
  return conf;
}

void TSepExporter::Execute() {
  TBaseExporter::Execute();
  ExportData();
}

void TSepExporter::ExportData() { ExportTextData(*this); }

void TSepExporter::ExportTable(TStringList& lines, TDataSet& data_set) const {
  const std::string separator = CharText(Separator);
  const auto join = [&](auto text_of) {
    std::string line;
    for (int i = 0; i < data_set.FieldCount(); ++i) {
      if (i > 0) line += separator;
      line += text_of(*data_set.Fields()[i]);
    }
    return line;
  };
  if (WriteFieldNames) lines.Add(join([](const TField& field) { return field.FieldName(); }));
  data_set.First();
  while (!data_set.Eof()) {
    lines.Add(join(GetFieldText));
    data_set.Next();
  }
}

std::string TSepExporter::GetFieldText(const TField& field) { return field.AsString(); }

}  // namespace imp
