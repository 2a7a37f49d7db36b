#pragma once
// TField: one column of a data set as seen through its current record. The field holds
// no value of its own: reads and writes go to the data set's record buffer for the
// current state. Typed getters and setters convert as the classes of FieldTypes.h say.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Component.h"
#include "rtl/FieldType.h"
#include "rtl/Variant.h"
#include "rtl/data/DataSetTypes.h"

namespace imp {

class TDataSet;

enum TFieldKind { fkData, fkCalculated, fkLookup };

// Key to value pairs cached for a lookup field; a data set may supply a faster kind
// through TDataSet::CreateLookupList.
class TLookupList {
 public:
  virtual ~TLookupList() = default;
  virtual void Add(const Variant& key, const Variant& value);
  virtual void Clear();
  // Null when the key is missing.
  virtual Variant ValueOfKey(const Variant& key);

 protected:
  struct TEntry {
    Variant Key, Value;
  };
  std::vector<TEntry> entries_;
};

class TField : public TComponent {
 public:
  TField(TComponent* owner, TFieldType type);
  ~TField() override;

  TDataSet* DataSet() const { return data_set_; }
  // Joins the data set's field list at its end (leaving any earlier one); the data set
  // must be closed.
  void SetDataSet(TDataSet* data_set);

  const std::string& FieldName() const { return field_name_; }
  void SetFieldName(std::string_view name);
  TFieldType DataType() const { return data_type_; }
  TFieldKind FieldKind = fkData;
  bool Calculated() const { return FieldKind == fkCalculated; }
  bool Lookup() const { return FieldKind == fkLookup; }
  int Size() const { return size_; }
  void SetSize(int size);
  int Precision = 0;
  bool Required = false;
  bool ReadOnly = false;
  bool Visible = true;
  // The display label, or the field name while none is set.
  std::string DisplayLabel() const { return display_label_.empty() ? field_name_ : display_label_; }
  void SetDisplayLabel(std::string_view label) { display_label_ = label; }
  std::string DisplayName() const { return DisplayLabel(); }
  // Characters a view gives the field; the size of a text field, else 10, unless set.
  int DisplayWidth() const;
  void SetDisplayWidth(int width) { display_width_ = width; }
  // 1-based position of the field's definition; 0 for calculated and lookup fields and
  // while unbound.
  int FieldNo() const { return field_no_; }
  // Position in the data set's field list, -1 without a data set.
  int Index() const;
  virtual bool IsBlob() const { return false; }

  bool IsNull() const { return Value().IsNull(); }
  void Clear() { SetValue(Variant::Null()); }
  // The value in its stored kind; Null when there is none.
  Variant Value() const;
  // Value without a copy: valid until the data set moves or a value changes.
  const Variant& CurrentValue() const;
  void SetValue(const Variant& value);
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& value) { SetValue(value); }
  // The value as it was before editing began (the current value outside edit mode).
  Variant OldValue() const;

  virtual std::string AsString() const;
  virtual void SetAsString(std::string_view value);
  virtual int AsInteger() const;
  virtual void SetAsInteger(int value);
  virtual std::int64_t AsLargeInt() const;
  virtual void SetAsLargeInt(std::int64_t value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  // Currency scaled by 10000.
  virtual std::int64_t AsCurrency() const;
  virtual void SetAsCurrency(std::int64_t value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  virtual TBlob AsBytes() const;
  virtual void SetAsBytes(TBlob value);

  TFieldNotifyEvent OnChange;
  TFieldGetTextEvent OnGetText;
  // The value as views show it (DisplayText) and edit it (Text): OnGetText's text when it
  // is set, else AsString. Writers read AsString and are not affected.
  std::string DisplayText() const { return OnGetText ? OnGetText(*this, true) : AsString(); }
  std::string Text() const { return OnGetText ? OnGetText(*this, false) : AsString(); }

  // Lookup fields: KeyFields of this data set looked up in LookupKeyFields of
  // LookupDataSet, giving LookupResultField; with LookupCache through LookupList.
  TDataSet* LookupDataSet() const { return lookup_data_set_; }
  void SetLookupDataSet(TDataSet* data_set);
  std::string KeyFields, LookupKeyFields, LookupResultField;
  bool LookupCache = false;
  TLookupList* LookupList();
  void RefreshLookupList();

 protected:
  // Converts a non-null value into the stored kind; classes raise EConvertError or
  // EDatabaseError for values they cannot hold.
  virtual Variant Normalize(const Variant& value) const { return value; }
  // EDatabaseError "Cannot access field '%s' as type %s".
  [[noreturn]] void AccessError(const char* type_name) const;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TDataSet;
  friend class TFields;
  TDataSet* data_set_ = nullptr;
  TFieldType data_type_;
  std::string field_name_;
  std::string display_label_;
  int size_ = 0;
  int display_width_ = 0;
  int field_no_ = 0;
  int calc_slot_ = -1;
  TDataSet* lookup_data_set_ = nullptr;
  std::unique_ptr<TLookupList> lookup_list_;
};

}  // namespace imp
