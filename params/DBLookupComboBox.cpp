/*
 * Implements a data-aware lookup combo box as a painted QFrame with its own popup table. Two data
 * links call UpdateText: one watches the edited record whose field holds the key, the other
 * watches the list data set, and UpdateText turns the key into the shown text that paintEvent
 * draws. Every choice, whether from the popup, the arrow keys or typed search, goes through
 * SelectKeyValue, which writes the key into the data field (editing its record) or into
 * key_value_, then fires OnClick. DropDown reloads the model and places the popup; CloseUp, or the
 * popup hiding itself, ends it, and list_visible_ records which state holds.
 */
#include "params/DBLookupComboBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTableView>
#include <QVBoxLayout>
#include <chrono>

#include "common/MessageUi.h"
#include "params/DataSetTableModel.h"
#include "rtl/StrUtils.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/DataSource.h"

namespace imp {
namespace {

// Typing after a pause longer than this starts a new search instead of extending the old one; e.g.
// "ab" then "c" typed 2.5 s later searches for "c" alone.
constexpr std::int64_t kSearchPauseMs = 2000;
// A search text of this many characters takes no further keys, so it never grows past 32.
constexpr int kMaxSearchLength = 32;

// The first of the names, separated by ";" when there is one, else by ",".
std::string FirstName(const std::string& names) {
  // E.g. "Name;Code" gives "Name" and "Name, Code" gives "Name"; with no separator find returns
  // npos and substr keeps the whole string.
  const char separator = names.find(';') != std::string::npos ? ';' : ',';
  return Trim(names.substr(0, names.find(separator)));
}

// Keys are compared by clear state and by string form, so two set keys whose string forms are
// equal count as the same key even if their variant types differ.
bool SameKey(const Variant& a, const Variant& b) {
  return a.IsClear() == b.IsClear() && VarToStr(a) == VarToStr(b);
}

// Steady clock milliseconds are not moved by wall-clock changes, so the pause test in
// ProcessSearchKey measures real elapsed time.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The edited record: its field's value is the key.
class TDBLookupComboBox::TFieldLink : public TDataLink {
 public:
  explicit TFieldLink(TDBLookupComboBox* control) : control_(control) {}

 protected:
  // Opening, closing or changing the edited record re-reads the key from the data field and
  // refreshes the text.
  void ActiveChanged() override { control_->UpdateText(); }
  void RecordChanged(TField* /*field*/) override { control_->UpdateText(); }

 private:
  TDBLookupComboBox* control_;
};

// The list rows: their change may change the shown text.
class TDBLookupComboBox::TListLink : public TDataLink {
 public:
  explicit TListLink(TDBLookupComboBox* control) : control_(control) {}

 protected:
  // Opening, closing or reloading the list can change which text the key maps to.
  void ActiveChanged() override { control_->UpdateText(); }
  void DataSetChanged() override { control_->UpdateText(); }
  // Moving through the list or editing single list rows does not refresh the text; the arrow keys
  // and search move the list row but change the text through SelectKeyValue.
  void DataSetScrolled(int /*distance*/) override {}
  void RecordChanged(TField* /*field*/) override {}

 private:
  TDBLookupComboBox* control_;
};

// Builds the popup once: a frameless popup frame owned by this control, holding a read-only,
// single-row-selection table over a TDataSetTableModel. Event filters on both the table and the
// popup let eventFilter see keys typed in the table and the popup hiding.
TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : QFrame(parent),
      data_link_(std::make_unique<TFieldLink>(this)),
      list_link_(std::make_unique<TListLink>(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  // A Qt::Popup window closes itself on a click outside it; eventFilter catches the resulting
  // Hide.
  list_popup_ = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
  list_popup_->setObjectName("DataList");
  list_popup_->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(list_popup_);
  layout->setContentsMargins(1, 1, 1, 1);
  list_view_ = new QTableView(list_popup_);
  list_model_ = new TDataSetTableModel(list_view_);
  list_view_->setModel(list_model_);
  list_view_->horizontalHeader()->hide();
  list_view_->horizontalHeader()->setStretchLastSection(true);
  list_view_->verticalHeader()->hide();
  list_view_->setShowGrid(false);
  list_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_view_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(list_view_);
  list_view_->installEventFilter(this);
  list_popup_->installEventFilter(this);
  // A click chooses the clicked row and closes with accept; errors from writing the key are shown
  // as a message instead of leaving the Qt slot.
  connect(list_view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    try {
      ListChosen(index.row());
    } catch (const std::exception& e) {
      ShowCVMessage(TMsgType::mtError, "", "", "", &e);
    }
  });
}

// Defined here, where TFieldLink and TListLink are complete types, because unique_ptr must see
// them to delete them.
TDBLookupComboBox::~TDBLookupComboBox() = default;

TDataSource* TDBLookupComboBox::DataSource() const { return data_link_->DataSource(); }

// Each setter calls UpdateText so the shown text follows the new binding at once.
void TDBLookupComboBox::SetDataSource(TDataSource* value) {
  data_link_->SetDataSource(value);
  UpdateText();
}

void TDBLookupComboBox::SetDataField(const std::string& value) {
  data_field_ = value;
  UpdateText();
}

TField* TDBLookupComboBox::Field() const {
  TDataSet* const data_set = data_link_->DataSet();
  // Returns nullptr until the data set is open and a field name is set; FindField can still return
  // nullptr for an unknown name.
  if (data_set == nullptr || !data_set->Active() || data_field_.empty()) return nullptr;
  return data_set->FindField(data_field_);
}

TDataSet* TDBLookupComboBox::EditDataSet() const {
  TDataSource* const source = DataSource();
  TDataSet* const data_set = source != nullptr ? source->DataSet() : nullptr;
  if (data_set == nullptr || !data_set->CanModify()) return nullptr;
  // A browsing data set is put into Append when it is empty, else into Edit; one already in edit
  // or insert is returned unchanged.
  if (data_set->State() == dsBrowse) {
    if (data_set->IsEmpty())
      data_set->Append();
    else
      data_set->Edit();
  }
  return data_set;
}

TDataSource* TDBLookupComboBox::ListSource() const { return list_link_->DataSource(); }

void TDBLookupComboBox::SetListSource(TDataSource* value) {
  list_link_->SetDataSource(value);
  // The link and the popup model share one source, so text lookups and popup rows read the same
  // data set.
  list_model_->SetDataSource(value);
  UpdateText();
}

TDataSet* TDBLookupComboBox::ListDataSet() const { return list_link_->DataSet(); }

void TDBLookupComboBox::SetKeyField(const std::string& value) {
  key_field_ = value;
  UpdateText();
}

void TDBLookupComboBox::SetListField(const std::string& value) {
  list_field_ = value;
  // The popup shows only the first list field, as its single column.
  list_model_->SetFieldNames({FirstName(value)});
  UpdateText();
}

bool TDBLookupComboBox::ListActive() const {
  TDataSet* const data_set = ListDataSet();
  return data_set != nullptr && data_set->Active() && !key_field_.empty() &&
         data_set->FindField(key_field_) != nullptr;
}

void TDBLookupComboBox::SetKeyValue(const Variant& value) {
  key_value_ = value;
  UpdateText();
}

void TDBLookupComboBox::SetReadOnly(bool value) {
  read_only_ = value;
  data_link_->SetReadOnly(value);
}

void TDBLookupComboBox::UpdateText() {
  // When bound to a data field, that field's value replaces key_value_; unbound, the key set
  // through SetKeyValue stays.
  if (const TField* field = Field(); field != nullptr) key_value_ = field->Value();
  QString text;
  TDataSet* const list = ListDataSet();
  const std::string shown = FirstName(list_field_);
  // A lookup runs only when the list is usable, the key is set and the list has the shown field;
  // otherwise the text becomes empty.
  if (ListActive() && !key_value_.IsClear() && list->FindField(shown) != nullptr) {
    try {
      text = QString::fromStdString(VarToStr(list->Lookup(key_field_, key_value_, shown)));
    } catch (const std::exception&) {
      // A key that the list cannot compare shows no text.
    }
  }
  // A filtered list (the user searching in the drop-down) may hide the chosen row; the
  // closed control keeps showing its text.
  if (text.isEmpty() && ListActive() && list->Filtered() && SameKey(key_value_, text_key_)) return;
  // text_key_ records which key the text belongs to, for the filtered-list check above.
  text_ = text;
  text_key_ = key_value_;
  update();
}

bool TDBLookupComboBox::CanModify() const {
  if (!ListActive() || read_only_) return false;
  // An unbound control needs only an active list and no read-only flag.
  if (DataSource() == nullptr) return true;
  const TField* field = Field();
  // A bound control also needs a writable field whose data set can be modified.
  return field != nullptr && !field->ReadOnly && field->DataSet()->CanModify();
}

void TDBLookupComboBox::SelectKeyValue(const Variant& value) {
  if (TField* field = Field(); field != nullptr) {
    // The field is written only if the link could put its record into edit; if not, the value is
    // not stored, yet update and OnClick still run.
    if (data_link_->Edit()) field->SetValue(value);
  } else {
    // Unbound, SetKeyValue stores the key and looks up the new text at once.
    SetKeyValue(value);
  }
  update();
  if (OnClick) OnClick(this);
}

void TDBLookupComboBox::DropDown() {
  // Does nothing while already open or while the list is not active.
  if (list_visible_ || !ListActive()) return;
  // Reloads first, so the popup shows current rows and the row count below is right.
  list_model_->Reload();
  // Height fits between 1 and drop_down_rows_ rows: with the default 7, a 3-row list gets 3, a
  // 20-row list gets 7, and an empty list still gets room for 1.
  const int rows = std::max(1, std::min(drop_down_rows_, list_model_->rowCount()));
  const int row_height = list_view_->verticalHeader()->defaultSectionSize();
  const int width = drop_down_width_ > 0 ? drop_down_width_ : this->width();
  // The extra 2 pixels are the popup layout's 1-pixel top and bottom margins.
  const int height = rows * row_height + 2 * list_view_->frameWidth() + 2;
  QPoint anchor = mapToGlobal(QPoint(0, this->height()));
  const QScreen* screen = this->screen();
  // Opens below the control, or above it when it would pass the screen's available bottom; e.g.
  // control top at 900 with height 24 and popup height 150 on a screen whose available bottom is
  // 1039: 924 + 150 > 1039, so the popup starts at 750.
  if (screen != nullptr && anchor.y() + height > screen->availableGeometry().bottom())
    anchor.setY(mapToGlobal(QPoint(0, 0)).y() - height);
  list_popup_->setGeometry(anchor.x(), anchor.y(), width, height);
  // Preselects the row holding the current key, so accepting without moving keeps the same key.
  // The test uses Variant ==, not SameKey.
  for (int row = 0; row < list_model_->rowCount(); ++row) {
    if (list_model_->Value(row, key_field_) == key_value_) {
      list_view_->selectRow(row);
      break;
    }
  }
  list_popup_->show();
  // Focus moves into the table so its Enter and Escape reach eventFilter.
  list_view_->setFocus();
  list_visible_ = true;
  if (OnDropDown) OnDropDown(this);
}

void TDBLookupComboBox::CloseUp(bool accept) {
  if (!list_visible_) return;
  // list_visible_ is cleared before hide, so the Hide that eventFilter sees does not fire
  // OnCloseUp a second time.
  list_visible_ = false;
  list_popup_->hide();
  if (accept) {
    const QModelIndex current = list_view_->currentIndex();
    // Accepting takes the key of the table's current row; with no current row nothing is chosen,
    // but OnCloseUp still fires.
    if (current.isValid()) SelectKeyValue(list_model_->Value(current.row(), key_field_));
  }
  if (OnCloseUp) OnCloseUp(this);
}

void TDBLookupComboBox::ListChosen(int row) {
  list_view_->selectRow(row);
  CloseUp(true);
}

void TDBLookupComboBox::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Alt+Up or Alt+Down toggles the popup and accepts the selected row when it closes it.
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && (modifiers & Qt::AltModifier)) {
    if (list_visible_)
      CloseUp(true);
    else
      DropDown();
    return;
  }
  // F4 toggles the popup and cancels when it closes it.
  if (key == Qt::Key_F4) {
    if (list_visible_)
      CloseUp(false);
    else
      DropDown();
    return;
  }
  // Plain arrows on the closed control step through the list data set itself and choose the row
  // they land on.
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && !list_visible_ && ListActive() && CanModify()) {
    TDataSet* const list = ListDataSet();
    // The list's current row is the key's as a rule: the step goes from there, and only a
    // list moved elsewhere is searched for the key.
    const bool on_key = !key_value_.IsClear() && !list->IsEmpty() &&
                        list->FieldByName(key_field_)->Value() == key_value_;
    // Steps from the key's row; a clear key or one not found in the list chooses the first row
    // instead. E.g. with rows A, B, C and key B, Down chooses C.
    if (on_key || (!key_value_.IsClear() && list->Locate(key_field_, key_value_, 0))) {
      if (key == Qt::Key_Up)
        list->Prior();
      else
        list->Next();
    } else {
      list->First();
    }
    // An empty list chooses nothing.
    if (!list->IsEmpty()) SelectKeyValue(list->FieldByName(key_field_)->Value());
  }
}

void TDBLookupComboBox::KeyPress(QChar key) {
  if (list_visible_) {
    // While the popup is open, only Enter (accept) and Escape (cancel) act here; other characters
    // do not search.
    if (key == '\r' || key == QChar(27)) CloseUp(key == '\r');
    return;
  }
  ProcessSearchKey(key);
}

void TDBLookupComboBox::ProcessSearchKey(QChar key) {
  TDataSet* const list = ListDataSet();
  if (list == nullptr) return;
  const std::string shown = FirstName(list_field_);
  // Backspace and Escape reset the whole search text instead of removing one character.
  if (key == '\b' || key == QChar(27)) {
    search_text_.clear();
    return;
  }
  // Control characters, and keys typed into a control that cannot change, are ignored.
  if (key.unicode() < 32 || !CanModify()) return;
  const std::int64_t now = NowMs();
  if (now - search_tick_ > kSearchPauseMs) search_text_.clear();
  search_tick_ = now;
  if (search_text_.size() >= kMaxSearchLength) return;
  const QString text = search_text_ + key;
  // Case-insensitive prefix search on the shown field. search_text_ grows only on a match, so a
  // key that matches nothing is dropped and the next key extends the old text; e.g. "ap" then "x"
  // with no match keeps "ap".
  if (list->Locate(shown, Variant(text.toStdString()), loCaseInsensitive | loPartialKey)) {
    SelectKeyValue(list->FieldByName(key_field_)->Value());
    search_text_ = text;
  }
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape on the closed control go on to the window, as from every other editor
  // (Enter prints, Escape cancels).
  const bool to_window = !list_visible_ && !(event->modifiers() & ~Qt::KeypadModifier) &&
                         (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                          event->key() == Qt::Key_Escape);
  try {
    // KeyDown runs for every key and KeyPress only when the event carries exactly one character;
    // errors are shown as messages.
    KeyDown(event->key(), event->modifiers());
    const QString text = event->text();
    if (text.size() == 1) KeyPress(text[0]);
  } catch (const std::exception& e) {
    ShowCVMessage(TMsgType::mtError, "", "", "", &e);
  }
  // Left unaccepted when to_window is set, so Enter and Escape on the closed control propagate to
  // the parent widget.
  event->setAccepted(!to_window);
}

void TDBLookupComboBox::mousePressEvent(QMouseEvent* event) {
  // A left click takes focus and toggles the popup; closing it this way cancels.
  if (event->button() != Qt::LeftButton) return;
  setFocus();
  try {
    if (ListVisible())
      CloseUp(false);
    else
      DropDown();
  } catch (const std::exception& e) {
    ShowCVMessage(TMsgType::mtError, "", "", "", &e);
  }
}

bool TDBLookupComboBox::eventFilter(QObject* watched, QEvent* event) {
  // list_visible_ is still true only when CloseUp did not run, so a click outside fires OnCloseUp
  // once and chooses no key.
  if (watched == list_popup_ && event->type() == QEvent::Hide && list_visible_) {
    // Closed by a click outside.
    list_visible_ = false;
    if (OnCloseUp) OnCloseUp(this);
  }
  if (watched == list_view_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter accepts and Escape cancels keys typed in the table; returning true keeps the table
    // from handling them itself.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Escape) {
      try {
        CloseUp(key->key() != Qt::Key_Escape);
      } catch (const std::exception& e) {
        ShowCVMessage(TMsgType::mtError, "", "", "", &e);
      }
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void TDBLookupComboBox::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  // Drawn by the style as a non-editable combo box whose label is text_.
  option.initFrom(this);
  option.editable = false;
  option.frame = true;
  option.currentText = text_;
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QSize TDBLookupComboBox::sizeHint() const {
  QStyleOptionComboBox option;
  option.initFrom(this);
  // Content room for 12 "x" characters on one line, which the style then enlarges by the combo
  // frame and arrow.
  const QSize text(fontMetrics().horizontalAdvance(QString(12, 'x')), fontMetrics().height());
  return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
}

// The minimum equals the hint, so layouts never make the control narrower than that content room.
QSize TDBLookupComboBox::minimumSizeHint() const { return sizeHint(); }

}  // namespace imp
