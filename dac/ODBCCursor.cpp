// TODBCCursor and TODBCColumns: describing, binding and fetching result columns.
#include <algorithm>
#include <cstring>

#include "dac/ODBCFunctions.h"
#include "dac/ODBCStatement.h"
#include "dac/SQLMonitor.h"
#include "rtl/AsciiCase.h"
#include "rtl/ResFmt.h"

namespace imp {

// Column indicators are 64-bit fields passed to the driver as SQLLEN pointers, which requires the
// two types to match in size.
static_assert(sizeof(SQLLEN) == sizeof(std::int64_t), "lengths and indicators are 64-bit SQLLEN");

namespace {

// Column names: 128 characters of up to four UTF-8 bytes.
constexpr SQLSMALLINT kNameBytes = 513;
// Piece size when the driver cannot tell a value's length.
constexpr SQLLEN kPieceBytes = 32768;

// Bytes the driver appends after character data: 2 for wide, 1 for narrow, none for binary and
// other types.
std::size_t TerminatorBytes(SQLSMALLINT cType) {
  return cType == SQL_C_WCHAR ? 2 : cType == SQL_C_CHAR ? 1 : 0;
}

// True when the statement's diagnostics hold SQLSTATE 01004 (data truncated).
bool HasTruncation(SQLHSTMT handle) {
  // Diagnostic records are read from number 1 until SQLGetDiagRec stops succeeding; the text
  // buffer is small because only the state is compared.
  for (SQLSMALLINT n = 1;; ++n) {
    SQLCHAR state[8] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[8] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = ODBC().SQLGetDiagRec(SQL_HANDLE_STMT, handle, n, state, &native, text,
                                              sizeof text, &length);
    if (!SQLSucceeded(rc)) return false;
    if (std::strcmp(reinterpret_cast<char*>(state), "01004") == 0) return true;
  }
}

}  // namespace

TODBCColumn& TODBCColumns::Add() {
  items_.push_back(std::make_unique<TODBCColumn>());
  // The column keeps a link to its collection.
  items_.back()->SetCollection(this);
  return *items_.back();
}

std::int64_t TODBCColumns::RecordSize() const {
  std::int64_t size = 0;
  for (const auto& c : items_) size += c->DataLength();
  return size;
}

TODBCColumn* TODBCColumns::FindColumn(std::string_view name) const {
  for (const auto& c : items_) {
    // The first column whose name matches, ignoring ASCII case, is returned.
    if (AsciiSameText(c->Name(), name)) return c.get();
  }
  return nullptr;
}

TODBCColumn& TODBCColumns::ColumnByName(std::string_view name) const {
  TODBCColumn* column = FindColumn(name);
  if (column == nullptr) {
    throw CreateResFmt<EDatabaseError>("Cannot find SQLVar with name (%s)", {name});
  }
  return *column;
}

TODBCDrvType TODBCColumns::GetDriver() {
  return owner_ != nullptr ? owner_->GetDriver() : drvtUnspecified;
}

TODBCCursor::TODBCCursor(TODBCCustomStatement* owner) : TComponent(owner), statement_(owner) {}

TODBCDrvType TODBCCursor::GetDriver() {
  // The driver type is looked up once per cursor and cached.
  if (!driverKnown_) {
    driver_ = GetODBCDriverType(statement_->GetConnectionHandle());
    driverKnown_ = true;
  }
  return driver_;
}

void TODBCCursor::Clear() {
  columns_.Clear();
  blobColumns_.clear();
  columnCount_ = 0;
}

void TODBCCursor::Init(void* statementHandle) {
  Clear();
  handle_ = statementHandle;
  SQLSMALLINT count = 0;
  Check(ODBC().SQLNumResultCols(handle_, &count), SQL_HANDLE_STMT, handle_);
  columnCount_ = count;
  // A statement with no result columns gets no columns at all, not even the bookmark.
  if (columnCount_ <= 0) return;
  // Index 0 is a bookmark slot, so columns_[n] matches ODBC column number n in every loop below.
  TODBCColumn& bookmark = columns_.Add();
  bookmark.SetName("ODBC_BOOKMARK");
  bookmark.CType = SQL_C_BINARY;
  for (int n = 1; n <= columnCount_; ++n) columns_.Add();
  DescribeColumns();
  BindColumns();
}

void TODBCCursor::DescribeColumns() {
  const TODBCDrvType driver = GetDriver();
  for (int n = 1; n <= columnCount_; ++n) {
    TODBCColumn& column = columns_[n];
    SQLCHAR name[kNameBytes] = {};
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    const auto number = static_cast<SQLUSMALLINT>(n);
    Check(ODBC().SQLDescribeCol(handle_, number, name, kNameBytes, &nameLength, &sqlType, &size,
                                &digits, &nullable),
          SQL_HANDLE_STMT, handle_);
    SQLLEN autoUnique = 0;
    Check(ODBC().SQLColAttribute(handle_, number, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr,
                                 &autoUnique),
          SQL_HANDLE_STMT, handle_);
    column.SetName(reinterpret_cast<char*>(name));
    // Sizes beyond 32 bits are clamped to UINT32_MAX.
    auto columnSize = static_cast<std::uint32_t>(std::min<SQLULEN>(size, UINT32_MAX));
    AdjustDriverSQLType(driver, sqlType, columnSize);
    // psqlODBC describes an oid as a signed INTEGER and reports it unsigned here.
    if (IsIntegerSQLType(sqlType)) {
      SQLLEN isUnsigned = SQL_FALSE;
      Check(ODBC().SQLColAttribute(handle_, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr,
                                   &isUnsigned),
            SQL_HANDLE_STMT, handle_);
      if (isUnsigned == SQL_TRUE) WidenUnsignedSQLType(sqlType, columnSize);
    }
    column.SQLType = sqlType;
    column.CType = DefaultCType(sqlType);
    column.ColumnSize = columnSize;
    // Negative digits become 0 and digits are capped at the column size, e.g. 4 digits on a column
    // of size 2 give 2.
    column.DecimalDigits = static_cast<std::int16_t>(std::min<std::uint32_t>(
        static_cast<std::uint32_t>(std::max<SQLSMALLINT>(digits, 0)), columnSize));
    // A size of 0 means the driver gives no size: the column gets no buffer and is marked dynamic.
    column.SetDataLength(columnSize != 0 ? SQLTypeBufferSize(sqlType, columnSize) : 0);
    column.SetDynamicLength(columnSize == 0);
    // The TIME structure has no fraction: a time is read through the TIMESTAMP structure,
    // whose date part the readers leave out.
    if (sqlType == SQL_TYPE_TIME) {
      column.CType = SQL_C_TYPE_TIMESTAMP;
      column.SetDataLength(sizeof(SQL_TIMESTAMP_STRUCT));
      column.SetDynamicLength(false);
    }
    // MySQL VARCHAR columns get a 256-byte buffer; longer values go through ReadTruncated after
    // the fetch.
    if (driver == drvtMySql && sqlType == SQL_VARCHAR) column.SetDataLength(256);
    column.Nullable = nullable == SQL_NULLABLE;
    column.IsAutoInc = autoUnique == 1;
    // Every column starts as NULL until a fetch fills its indicator.
    column.StrLen_Or_Ind = kNullData;
    // Long values, and values whose size the driver does not give, are read in full after
    // each fetch instead of through a bound buffer that would cut them.
    if ((column.IsBlob() || column.DataLength() == 0) && column.CType != 0)
      blobColumns_.push_back(n);
  }
}

void TODBCCursor::BindColumns() {
  // Bookmark column 0 is never bound.
  for (int n = 1; n <= columnCount_; ++n) {
    TODBCColumn& column = columns_[n];
    // A type without a C type cannot be bound and reads as NULL.
    if (column.CType == 0 ||
        std::find(blobColumns_.begin(), blobColumns_.end(), n) != blobColumns_.end()) {
      continue;
    }
    Check(ODBC().SQLBindCol(handle_, static_cast<SQLUSMALLINT>(n), column.CType, column.Data(),
                            column.DataLength(), reinterpret_cast<SQLLEN*>(&column.StrLen_Or_Ind)),
          SQL_HANDLE_STMT, handle_);
  }
}

void TODBCCursor::Open() {
  // GoToFirstRecord fetches the first row at once; otherwise the cursor stays before the first row
  // until Next.
  active_ = true;
  bof_ = true;
  eof_ = false;
  recordCount_ = 0;
  if (GoToFirstRecord) Next();
}

void TODBCCursor::Next() {
  if (!active_) throw EDatabaseError("Cannot perform this operation on a closed cursor");
  const SQLRETURN rc = ODBC().SQLFetch(handle_);
  // End of data sets eof and returns without an error; the record count stays as it was.
  if (rc == SQL_NO_DATA) {
    eof_ = true;
    return;
  }
  Check(rc, SQL_HANDLE_STMT, handle_);
  // A value longer than its bound buffer: only the cut columns of this row take the slow path.
  if (rc == SQL_SUCCESS_WITH_INFO && HasTruncation(handle_) && !ReadTruncated())
    RaiseODBCError(SQL_HANDLE_STMT, handle_, rc);
  // Unbound long columns are read after each fetch, because SQLGetData only reaches the row just
  // fetched.
  FetchBlobs();
  ++recordCount_;
  bof_ = false;
  // The monitor is called only when some hook is registered.
  if (SQLMonitor().HooksRegistered() > 0) SQLMonitor().LogSQL(this, mFetch, "", "");
}

void TODBCCursor::Close() {
  const bool active = active_;
  // Inactive even when the driver refuses: no later fetch may reach the bound buffers.
  MarkClosed();
  // The driver is called only for a cursor that was active, so a second Close makes no driver
  // call.
  if (active) Check(ODBC().SQLCloseCursor(handle_), SQL_HANDLE_STMT, handle_);
}

void TODBCCursor::MarkClosed() {
  eof_ = false;
  bof_ = false;
  recordCount_ = 0;
  active_ = false;
}

void TODBCCursor::FetchBlobs() {
  for (const int n : blobColumns_) ReadColumn(columns_[n], n);
}

void TODBCCursor::ReadColumn(TODBCColumn& column, int number) {
  std::vector<std::uint8_t> bytes;
  // Length and indicator are reset first, so a NULL value leaves the column empty and NULL.
  column.SetDataLength(0);
  column.StrLen_Or_Ind = kNullData;
  if (ReadValue(number, column.CType, bytes)) column.SetFetched(std::move(bytes), 2);
}

bool TODBCCursor::ReadValue(int number, SQLSMALLINT cType, std::vector<std::uint8_t>& bytes) {
  const auto n = static_cast<SQLUSMALLINT>(number);
  const std::size_t terminator = TerminatorBytes(cType);
  bytes.clear();
  SQLLEN length = 0;
  std::uint8_t probe[2] = {};
  // A zero-length buffer asks only for the value's total length, or SQL_NO_TOTAL when the driver
  // cannot tell.
  const SQLRETURN rc = ODBC().SQLGetData(handle_, n, cType, probe, 0, &length);
  if (rc == SQL_NO_DATA) return false;
  Check(rc, SQL_HANDLE_STMT, handle_);
  if (length == SQL_NULL_DATA) return false;
  if (length >= 0) {
    // Two extra bytes leave room for a terminator of up to two bytes; the resize below drops it,
    // e.g. a 10-byte CHAR value is read into 12 bytes and kept as 10.
    bytes.assign(static_cast<std::size_t>(length) + 2, 0);
    if (length > 0) {
      SQLLEN read = 0;
      Check(ODBC().SQLGetData(handle_, n, cType, bytes.data(), static_cast<SQLLEN>(bytes.size()),
                              &read),
            SQL_HANDLE_STMT, handle_);
    }
    bytes.resize(static_cast<std::size_t>(length));
    return true;
  }
  // SQL_NO_TOTAL: read pieces until the driver says the value is complete.
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(kPieceBytes));
  for (;;) {
    SQLLEN pieceLength = 0;
    const SQLRETURN r =
        ODBC().SQLGetData(handle_, n, cType, piece.data(), kPieceBytes, &pieceLength);
    if (r == SQL_NO_DATA) break;
    Check(r, SQL_HANDLE_STMT, handle_);
    // Each piece that is not the last is full except for the terminator the driver writes: 32767
    // bytes for CHAR, 32766 for WCHAR, 32768 for binary.
    const std::size_t room = piece.size() - terminator;
    const bool more = r == SQL_SUCCESS_WITH_INFO &&
                      (pieceLength == SQL_NO_TOTAL || pieceLength > static_cast<SQLLEN>(room));
    const std::size_t got =
        more ? room : std::min(room, static_cast<std::size_t>(std::max<SQLLEN>(pieceLength, 0)));
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    if (!more) break;
  }
  return true;
}

bool TODBCCursor::ReadTruncated() {
  bool found = false;
  for (int n = 1; n <= columnCount_; ++n) {
    TODBCColumn& column = columns_[n];
    const std::size_t terminator = TerminatorBytes(column.CType);
    // Only character columns can be cut; binary ones, NULL values and columns read after each
    // fetch are skipped.
    if (terminator == 0 || column.StrLen_Or_Ind == SQL_NULL_DATA ||
        std::find(blobColumns_.begin(), blobColumns_.end(), n) != blobColumns_.end()) {
      continue;
    }
    const auto room =
        static_cast<std::int64_t>(column.DataLength()) - static_cast<std::int64_t>(terminator);
    // Cut means the indicator is SQL_NO_TOTAL or exceeds the buffer minus its terminator.
    if (column.StrLen_Or_Ind != SQL_NO_TOTAL && column.StrLen_Or_Ind <= room) continue;
    found = true;
    std::vector<std::uint8_t> bytes;
    if (!ReadValue(n, column.CType, bytes)) {
      column.StrLen_Or_Ind = kNullData;
      continue;
    }
    // Grown with room to spare, so that the next rows of similar length fit the bound buffer.
    const std::size_t needed = bytes.size() + terminator;
    // The buffer at least doubles, e.g. a 256-byte CHAR buffer and a 300-byte value give max(301,
    // 512) = 512.
    const std::size_t grown = std::max(needed, static_cast<std::size_t>(column.DataLength()) * 2);
    // Buffer lengths are 32-bit, so a value that would need more than INT32_MAX bytes throws.
    if (grown > static_cast<std::size_t>(INT32_MAX))
      throw CreateResFmt<EDatabaseError>("Value too long in column %s", {column.Name()});
    column.SetDataLength(static_cast<std::int32_t>(grown));
    std::copy(bytes.begin(), bytes.end(), column.Data());
    std::fill(column.Data() + bytes.size(), column.Data() + grown, std::uint8_t{0});
    column.StrLen_Or_Ind = static_cast<std::int64_t>(bytes.size());
    // Rebound so that later fetches write into the grown buffer at its new length.
    Check(ODBC().SQLBindCol(handle_, static_cast<SQLUSMALLINT>(n), column.CType, column.Data(),
                            column.DataLength(), reinterpret_cast<SQLLEN*>(&column.StrLen_Or_Ind)),
          SQL_HANDLE_STMT, handle_);
  }
  // False means no character column was cut, and Next then raises the truncation warning as an
  // error.
  return found;
}

}  // namespace imp
