#include "script/UAppUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "common/MessageUi.h"
#include "common/Settings.h"
#include "common/UTF8.h"
#include "dac/DACComponents.h"
#include "dac/DACTransaction.h"
#include "dac/ODBCBcdField.h"
#include "rtl/AsciiCase.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"
#include "rtl/Utf8.h"
#include "rtl/data/DataSet.h"
#include "script/HostText.h"
#include "script/UDBCommon.h"
#include "script/UpdateRowCount.h"

namespace imp {

namespace {

constexpr int kLogAttempts = 11;
constexpr std::chrono::milliseconds kLogRetryPause{1000};
// A slot of the 8-bit code page's short string holds at most 255 characters.
constexpr std::size_t kShortStringMax = 255;

std::function<void(std::chrono::milliseconds)>& RetrySleep() {
  static std::function<void(std::chrono::milliseconds)> sleep =
      [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
  return sleep;
}

// Set once an entry was dropped after all its attempts: the rest of the run writes each
// entry with one attempt and no pause. Window thread only.
bool g_log_unwritable = false;

std::string LogEntry(std::string_view text) {
  std::string entry = "(" + std::to_string(getpid()) + ") " + DateTimeToStr(Now()) + " - ";
  TStringList lines;
  lines.SetText(text);
  // Later lines line up under the first, keeping the text's own leading blanks.
  std::size_t indent = utf8::Length(entry);
  for (std::size_t i = 0; i + 1 < text.size() && text[i] == ' '; ++i) ++indent;
  if (lines.IsEmpty()) return entry + "\r\n";
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) entry.append(indent, ' ');
    entry += lines[i];
    entry += "\r\n";
  }
  return entry;
}

// One append of the whole entry; false on any failure.
bool AppendToFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return close(fd) == 0 && ok;
}

enum class TSlotKind { Text, Integer, Boolean, Float, Decimal, LargeInt, Unused };

// Each field type gets the slot of its value, so that no value reaches a template as 0.
TSlotKind SlotKind(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftWideMemo:
    case ftWideString: return TSlotKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftShortint:
    case ftByte: return TSlotKind::Integer;
    case ftBoolean: return TSlotKind::Boolean;
    case ftFloat:
    case ftCurrency:
    case ftExtended:
    case ftSingle:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return TSlotKind::Float;
    // The exact fields of NUMERIC and DECIMAL keep every digit, which a double would round
    // to 15 or so; a data set that holds such a column as a double gives the double.
    case ftBCD:
    case ftFMTBcd: return TSlotKind::Decimal;
    // An auto-increment column may be a bigint (PostgreSQL's bigserial).
    case ftAutoInc:
    case ftLongWord:
    case ftLargeint: return TSlotKind::LargeInt;
    default: return TSlotKind::Unused;
  }
}

// The text as the 8-bit code page holds it: characters it lacks become '?', then cut.
// Short ASCII text is its own result; other text is built in scratch.
std::string_view ShortString(std::string_view text, std::string& scratch) {
  if (text.size() <= kShortStringMax && std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      }))
    return text;
  Utf8ThroughAnsi(text, kShortStringMax, scratch);
  return scratch;
}

void WriteLogError(std::initializer_list<std::string_view> lines) {
  WriteLog("------------ Error --------------");
  WriteLog("Error saving the log to the Database!");
  for (const std::string_view line : lines) WriteLog(line);
}

struct TLogTarget {
  std::string table;
  std::string scriptName;
  bool updateFirst = false;
};

void SetLogParams(TDACSQL& statement, const TLogTarget& target, const std::string& scriptFile,
                  std::string_view logMsg, std::int32_t scriptDate) {
  statement.ParamByName("SCRIPTNAME").SetAsString(target.scriptName);
  statement.ParamByName("SCRIPTDATE").SetAsInteger(scriptDate);
  statement.ParamByName("SCRIPTFILE").SetAsString(scriptFile);
  statement.ParamByName("LOGMSG").SetAsString(logMsg);
  statement.ParamByName("LOGTIME").SetAsDateTime(Now());
}

// The text of a file with a byte-order mark (UTF-8, UTF-16) or in the 8-bit code page.
std::string DecodeScriptBytes(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  const bool little = bytes.starts_with("\xFF\xFE");
  if (!little && !bytes.starts_with("\xFE\xFF")) return AnsiToUtf8(bytes);
  std::u16string units;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
    units.push_back(static_cast<char16_t>(hi << 8 | lo));
  }
  return UTF16ToUTF8Unitwise(units);
}

}  // namespace

void WriteLog(std::string_view text) {
  try {
    const std::string path = ExtractFilePath(GetSettingsPath()) + "log.txt";
    const std::string bytes = Utf8ToAnsi(LogEntry(text));
    if (g_log_unwritable) {
      (void)AppendToFile(path, bytes);
      return;
    }
    for (int attempt = 0; attempt < kLogAttempts; ++attempt) {
      if (AppendToFile(path, bytes)) return;
      RetrySleep()(kLogRetryPause);
    }
    g_log_unwritable = true;
    ShowMessageBox(TMsgType::mtWarning, "",
                   LoadResString("The run log cannot be written: ") + path);
  } catch (const std::exception&) {
    // The run log must never disturb its caller.
  }
}

void BeginLogRun() { g_log_unwritable = false; }

TClockGuard SetLogRetrySleepForTesting(std::function<void(std::chrono::milliseconds)> sleep) {
  std::function<void(std::chrono::milliseconds)> previous = std::exchange(RetrySleep(), sleep);
  return TClockGuard([previous = std::move(previous)] { RetrySleep() = previous; });
}

void InitConstArray(const TDataSet& data_set, TConstArray& values) {
  values.clear();
  values.reserve(static_cast<std::size_t>(data_set.FieldCount()));
  values.Decimals.assign(static_cast<std::size_t>(data_set.FieldCount()), false);
  for (const TField* field : data_set.Fields()) {
    switch (SlotKind(field->DataType())) {
      case TSlotKind::Text: values.emplace_back(std::string()); break;
      case TSlotKind::Float: values.emplace_back(0.0); break;
      case TSlotKind::Decimal:
        if (dynamic_cast<const TODBCBcdField*>(field) == nullptr) {
          values.emplace_back(0.0);
          break;
        }
        values.Decimals[values.size()] = true;
        values.emplace_back("0");
        break;
      case TSlotKind::LargeInt: values.emplace_back(std::int64_t{0}); break;
      case TSlotKind::Integer:
      case TSlotKind::Boolean:
      case TSlotKind::Unused: values.emplace_back(0); break;
    }
  }
}

void FillConstArray(const TDataSet& data_set, TConstArray& values) {
  Assert(values.size() == static_cast<std::size_t>(data_set.FieldCount()),
         "Row array does not match the data set's fields");
  std::size_t i = 0;
  // Text slots are rewritten in place, so a walk over many rows reuses their storage.
  static thread_local std::string scratch;
  for (const TField* field : data_set.Fields()) {
    const bool exact = values.IsDecimal(i);
    Variant& slot = values[i++];
    switch (SlotKind(field->DataType())) {
      case TSlotKind::Text: {
        // The field's text as TField::AsString gives it.
        const Variant& value = data_set.CurrentValue(*field);
        if (value.IsNull()) {
          slot.AssignText({});
        } else if (value.IsString()) {
          slot.AssignText(ShortString(value.RawString(), scratch));
        } else {
          const std::string text = value.AsString();
          slot.AssignText(ShortString(text, scratch));
        }
        break;
      }
      case TSlotKind::Integer: slot = Variant(field->AsInteger()); break;
      case TSlotKind::Boolean: slot = Variant(field->AsBoolean() ? 1 : 0); break;
      case TSlotKind::Float: slot = Variant(field->AsFloat()); break;
      case TSlotKind::Decimal: {
        if (!exact) {
          slot = Variant(field->AsFloat());
          break;
        }
        const Variant& value = data_set.CurrentValue(*field);
        slot.AssignText(value.IsNull() ? std::string_view("0") : value.RawString());
        break;
      }
      case TSlotKind::LargeInt: slot = Variant(field->AsLargeInt()); break;
      case TSlotKind::Unused: break;
    }
  }
}

void WriteScriptLog(std::string_view scriptFile, std::string_view logConfig,
                    std::string_view logMsg, std::int32_t scriptDate) {
  const std::string config = hosttext::Trim(logConfig);
  if (config.empty()) return;
  const std::string fileName = ExtractFileName(scriptFile);
  TLogTarget target;
  target.scriptName = fileName;
  try {
    TStringList items;
    items.SetDelimiter(';');
    items.SetQuoteChar('"');
    items.SetStrictDelimiter(false);
    items.SetDelimitedText(config);
    if (items.Count() == 0 || items.Count() > 3) {
      WriteLogError({"Bad script configuration! (incorrect field count)"});
      return;
    }
    target.table = hosttext::Trim(items[0]);
    if (items.Count() > 1) target.scriptName = hosttext::Trim(items[1]);
    target.updateFirst = items.Count() > 2 && AsciiUpper(hosttext::Trim(items[2])) == "FALSE";
  } catch (const std::exception& e) {
    WriteLogError({"Bad script configuration!", e.what()});
  }
  try {
    // The statement goes before the transaction it runs in.
    const std::unique_ptr<TDACTransaction> transaction(
        NewAppTransaction("read_committed,rec_version,nowait"));
    TDACSQL statement;
    statement.SetDatabase(AppDatabase());
    statement.SetTransaction(transaction.get());
    bool done = false;
    if (target.updateFirst) {
      statement.SetSQL(" Update " + target.table +
                       "\n Set script_file = :SCRIPTFILE, \n     logmsg = :LOGMSG, \n"
                       "     logtime = :LOGTIME \n Where script_name = :SCRIPTNAME \n"
                       "   and script_date = :SCRIPTDATE ");
      SetLogParams(statement, target, fileName, logMsg, scriptDate);
      const TUpdateRowCount updated(statement, "update of the log table");
      statement.ExecQuery();
      done = updated.Read() > 0;
    }
    if (!done) {
      statement.SetSQL(" Insert Into " + target.table +
                       "\n (script_name, script_date, script_file, logmsg, logtime) \n"
                       " Values (:SCRIPTNAME, :SCRIPTDATE, :SCRIPTFILE, :LOGMSG, :LOGTIME) ");
      SetLogParams(statement, target, fileName, logMsg, scriptDate);
      statement.ExecQuery();
    }
    transaction->Commit();
    transaction->SetActive(false);
  } catch (const std::exception& e) {
    WriteLogError({e.what()});
  }
}

std::string LoadScriptFile(const std::string& fileName) {
  errno = 0;
  std::ifstream in(fileName, std::ios::binary);
  std::error_code ec;
  if (!in || std::filesystem::is_directory(fileName, ec)) {
    const int err = errno != 0 ? errno : EISDIR;
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(err));
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(EIO));
  TStringList lines;
  lines.SetText(DecodeScriptBytes(bytes));
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) text += lines[i] + "\r\n";
  return text;
}

}  // namespace imp
