#pragma once
// Shared types of the data-set framework: states, data events, record buffers and opaque
// bookmarks. A record is a vector of Variant, one per field definition; blobs inside it
// are shared immutable byte buffers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/Variant.h"

namespace imp {

class TDataSet;
class TField;

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue
};

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  deFocusControl
};

// How a descendant's GetRecord moves its cursor.
enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

// Where a buffer stands: on a stored record, at a crack, or a new record (bfEOF on a new
// record means it is appended, bfInserted that it goes before the cursor's record).
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

enum TDataAction { daFail, daAbort, daRetry };

// An opaque position that a descendant hands out; empty means "no bookmark".
class TBookmark {
 public:
  TBookmark() = default;
  explicit TBookmark(std::int64_t value) : value_(value), present_(true) {}
  bool IsEmpty() const { return !present_; }
  std::int64_t Value() const { return value_; }
  bool operator==(const TBookmark&) const = default;

 private:
  std::int64_t value_ = 0;
  bool present_ = false;
};

struct TRecordBuffer {
  std::vector<Variant> Values;      // data fields, by field number - 1
  std::vector<Variant> CalcValues;  // calculated and lookup fields, by calc slot
  TBookmark Bookmark;
  TBookmarkFlag BookmarkFlag = bfCurrent;
};

using TDataSetNotifyEvent = std::function<void(TDataSet*)>;
using TFilterRecordEvent = std::function<void(TDataSet*, bool& accept)>;
class EDatabaseError;
using TDataSetErrorEvent = std::function<void(TDataSet*, EDatabaseError& error, TDataAction&)>;
using TFieldNotifyEvent = std::function<void(TField*)>;
// The text a field shows (display_text) or edits; replaces AsString there when set.
using TFieldGetTextEvent = std::function<std::string(const TField& sender, bool display_text)>;

}  // namespace imp
