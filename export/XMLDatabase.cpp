// TXMLDatabase's tables and its file operations; the layout is in XMLDatabaseWrite.cpp,
// the reader in XMLDatabaseRead.cpp.
#include "export/XMLDatabase.h"

#include <array>
#include <chrono>

#include "common/UTF8.h"
#include "dac/ZULMemTable.h"
#include "export/Gzip.h"
#include "export/XMLDataFormat.h"
#include "rtl/AsciiCase.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/Paths.h"
#include "rtl/StrUtils.h"
#include "rtl/Utf8.h"

namespace imp {

namespace xmldata {

std::string ToUtf8Bytes(std::string_view text) {
  return UTF16ToUTF8Unitwise(UTF8ToUTF16Unchecked(text));
}

std::string FromUtf8Bytes(std::string_view bytes) {
  const std::u16string units = UTF8ToUTF16Unchecked(bytes);
  std::u32string points;
  points.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      points.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      points.push_back(0xFFFD);  // a lone surrogate has no UTF-8 form
    } else {
      points.push_back(unit);
    }
  }
  return utf8::FromCodePoints(points);
}

}  // namespace xmldata

std::string_view TableActionText(TTableAction action) {
  static constexpr std::array<std::string_view, 9> kTexts{"INSERT_UPDATE", "REPLACE", "DELETE",
                                                          "DELETE_NOT_IN", "OP_SUM",  "OP_MULTIPLY",
                                                          "OP_AND",        "OP_OR",   ""};
  return kTexts.at(action);
}

TXMLTable::TXMLTable(bool create_data_set) : scripts_(std::make_unique<TActionScript>()) {
  FormatSettings().DecimalSeparator = '.';
  if (create_data_set) {
    owned_ = std::make_unique<TZULMemTable>();
    owned_->DisableControls();
    data_set_ = owned_.get();
  }
}

TXMLTable::~TXMLTable() = default;

TXMLTable& TXMLTable::Add(std::string_view name, TDataSet* data_set, std::string_view dest_table,
                          TTableAction action) {
  if (data_set == nullptr && !owned_) throw Exception("DataSet not defined.");
  if (data_set != nullptr) {
    if (owned_) {
      owned_->LoadFromDataSet(data_set, 0, lmCopy);
    } else {
      data_set_ = data_set;
    }
  }
  TableName = std::string(name);
  scripts_->TableName = TableName;
  DestTableName = std::string(dest_table);
  Action = action;
  return *this;
}

TXMLTable* TXMLTables::GetTable(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

TXMLTable* TXMLTables::FindTable(std::string_view name) const {
  for (const auto& table : items_) {
    if (AsciiSameText(table->TableName, name)) return table.get();
  }
  return nullptr;
}

void TXMLTables::Remove(std::string_view name) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (AsciiSameText((*it)->TableName, name)) {
      items_.erase(it);
      return;
    }
  }
}

TXMLTable& TXMLTables::CreateTable(std::string_view name, TDataSet* data_set,
                                   std::string_view dest_table, TTableAction action,
                                   bool create_data_set) {
  if (FindTable(name) != nullptr)
    throw Exception("Table \"" + std::string(name) + "\" already exists.");
  auto table = std::make_unique<TXMLTable>(create_data_set);
  table->Add(name, data_set, dest_table, action);
  items_.push_back(std::move(table));
  return *items_.back();
}

TXMLDatabase::TXMLDatabase(TComponent* owner)
    : TComponent(owner), scripts_(std::make_unique<TActionScript>()) {}

TXMLDatabase::~TXMLDatabase() = default;

TXMLTable& TXMLDatabase::AddTable(std::string_view name, TDataSet* data_set,
                                  std::string_view dest_table, TTableAction action,
                                  bool create_data_set) {
  return tables_.CreateTable(name, data_set, dest_table, action, create_data_set);
}

TXMLTable* TXMLDatabase::GetTable(std::string_view name) {
  if (TXMLTable* table = tables_.FindTable(name)) return table;
  if (tables_node_ == nullptr) return nullptr;
  return BuildTableFromFile(name);
}

void TXMLDatabase::SaveToXML(const std::string& file_name) {
  const std::string bytes = BuildXML();
  if (!SaveCompressed) {
    WriteFileAtomically(file_name, bytes);
    return;
  }
  // The header names the uncompressed file, as gzip itself would.
  std::string inner_name = ExtractFileName(file_name);
  if (AsciiLower(ExtractFileExt(inner_name)) == ".gz") inner_name.resize(inner_name.size() - 3);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto mtime =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
  WriteFileAtomically(file_name, GzipCompress(bytes, Utf8ToAnsi(inner_name), mtime));
}

}  // namespace imp
