#include "common/ui/ZulTranslator.h"

#include <QComboBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>

#include "common/Dictionary.h"
#include "common/ui/ElidedCaption.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ResFmt.h"

namespace imp {

struct TZulTranslator::TTarget {
  std::pair<const void*, int> identity;
  QString class_name;
  QString name;
  QObject* object = nullptr;  // nullptr for an item of a collection
  // A collection item's Caption.
  std::function<QString()> get_caption;
  std::function<void(const QString&)> set_caption;
};

struct TZulTranslator::TProperty {
  enum TKind { kString, kStringList, kCollection };
  QString name;
  TKind kind = kString;
  std::function<QString()> get;
  std::function<void(const QString&)> set;
  std::function<QStringList()> get_lines;
  // Replaces the lines; a list control keeps its selected item.
  std::function<void(const QStringList&)> set_lines;
  std::function<std::vector<TTarget>()> items;
};

namespace {

// Original text property -> Qt property, by class; the first class the object inherits wins.
struct TPropertyMap {
  const char* qt_class;
  const char* original;
  const char* qt_property;
};
constexpr TPropertyMap kTextProperties[] = {
    {"QAbstractButton", "Caption", "text"}, {"QLabel", "Caption", "text"},
    {"QGroupBox", "Caption", "title"},      {"QMenu", "Caption", "title"},
    {"QAction", "Caption", "text"},         {"QAction", "Hint", "toolTip"},
    {"QLineEdit", "Text", "text"},          {"QWidget", "Caption", "windowTitle"},
    {"QWidget", "Hint", "toolTip"},
};

// A page of a tab widget: its Caption is the tab's text.
QTabWidget* TabOfPage(QObject* object) {
  // The stacked widget also owns its layout, which is no page.
  if (!object->isWidgetType()) return nullptr;
  QObject* stack = object->parent();
  if (stack == nullptr || qobject_cast<QStackedWidget*>(stack) == nullptr) return nullptr;
  return qobject_cast<QTabWidget*>(stack->parent());
}

}  // namespace

TZulTranslator::TZulTranslator(QObject* owner)
    : QObject(owner), settings_{";Hint;0;", ";Caption;0;"} {}

TZulTranslator::~TZulTranslator() { SetDictionary(nullptr); }

void TZulTranslator::SetDictionary(TZulDictionary* dictionary) {
  if (dictionary_ != nullptr) dictionary_->RemoveFreeNotification(this);
  dictionary_ = dictionary;
  if (dictionary_ != nullptr) {
    dictionary_->AddFreeNotification(this, [this] { dictionary_ = nullptr; });
  }
}

void TZulTranslator::SetSettings(const QStringList& lines) {
  settings_ = lines;
  settings_list_.clear();
  for (const QString& line : settings_) settings_list_.push_back(ParseSettings(line));
}

TSettingsObj TZulTranslator::ParseSettings(const QString& line) {
  TSettingsObj setting;
  if (line.trimmed().isEmpty()) return setting;
  const QStringList parts = (line.endsWith(';') ? line : line + ';').split(';');
  setting.TargetClassName = parts.value(0);
  setting.TargetPropertyName = parts.value(1);
  setting.TargetType = StrToIntDef(parts.value(2).toStdString(), 0);
  return setting;
}

QString TZulTranslator::Translate(const QString& text) const {
  QString result = text;
  GetTranslated(result);
  return result;
}

bool TZulTranslator::GetTranslated(QString& text) const {
  if (dictionary_ == nullptr || !dictionary_->Active()) return false;
  std::string s = text.toStdString();
  if (!dictionary_->GetTranslated(s, "")) return false;
  text = QString::fromStdString(s);
  return true;
}

bool TZulTranslator::IsPropertySelected(const QString& class_name, const QString& name,
                                        const QString& property) const {
  bool selected = false;
  for (const TSettingsObj& s : settings_list_) {
    if (s.TargetPropertyName != property) continue;
    const bool named = s.TargetClassName == name || s.TargetClassName == class_name;
    if (s.TargetType == 1 && named) return false;
    if (s.TargetType == 0 && (s.TargetClassName.isEmpty() || named)) selected = true;
  }
  return selected;
}

std::vector<TZulTranslator::TProperty> TZulTranslator::ListTargetProperties(
    const TTarget& target) const {
  std::vector<TProperty> all;
  if (QObject* o = target.object) {
    for (const char* original : {"Caption", "Hint", "Text"}) {
      if (QTabWidget* tabs = TabOfPage(o);
          tabs != nullptr && std::string_view(original) == "Caption") {
        auto* page = static_cast<QWidget*>(o);
        all.push_back({original,
                       TProperty::kString,
                       [tabs, page] { return tabs->tabText(tabs->indexOf(page)); },
                       [tabs, page](const QString& v) { tabs->setTabText(tabs->indexOf(page), v); },
                       {},
                       {},
                       {}});
        continue;
      }
      // An elided caption is translated whole; its tool tip follows the caption.
      if (o->isWidgetType() && HasElidedCaption(o)) {
        if (std::string_view(original) != "Caption") continue;
        auto* control = static_cast<QWidget*>(o);
        all.push_back({original,
                       TProperty::kString,
                       [control] { return ElidedCaptionText(control); },
                       [control](const QString& v) { SetElidedCaption(control, v); },
                       {},
                       {},
                       {}});
        continue;
      }
      const auto it = std::find_if(
          std::begin(kTextProperties), std::end(kTextProperties), [&](const TPropertyMap& m) {
            return std::string_view(m.original) == original && o->inherits(m.qt_class);
          });
      if (it == std::end(kTextProperties)) continue;
      const char* qt_property = it->qt_property;
      all.push_back({original,
                     TProperty::kString,
                     [o, qt_property] { return o->property(qt_property).toString(); },
                     [o, qt_property](const QString& v) { o->setProperty(qt_property, v); },
                     {},
                     {},
                     {}});
    }
    if (auto* list = qobject_cast<QListWidget*>(o)) {
      all.push_back({"Items",
                     TProperty::kStringList,
                     {},
                     {},
                     [list] {
                       QStringList lines;
                       for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
                       return lines;
                     },
                     [list](const QStringList& lines) {
                       const int selected = list->currentRow();
                       for (int i = 0; i < list->count(); ++i)
                         list->item(i)->setText(lines.value(i));
                       if (selected >= 0) list->setCurrentRow(selected);
                     },
                     {}});
    } else if (auto* combo = qobject_cast<QComboBox*>(o)) {
      all.push_back({"Items",
                     TProperty::kStringList,
                     {},
                     {},
                     [combo] {
                       QStringList lines;
                       for (int i = 0; i < combo->count(); ++i) lines << combo->itemText(i);
                       return lines;
                     },
                     [combo](const QStringList& lines) {
                       const int selected = combo->currentIndex();
                       for (int i = 0; i < combo->count(); ++i)
                         combo->setItemText(i, lines.value(i));
                       if (selected >= 0) combo->setCurrentIndex(selected);
                     },
                     {}});
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(o)) {
      all.push_back({"Columns", TProperty::kCollection, {}, {}, {}, {}, [tree] {
                       std::vector<TTarget> items;
                       QTreeWidgetItem* header = tree->headerItem();
                       for (int c = 0; c < tree->columnCount(); ++c) {
                         items.push_back(
                             {{header, c},
                              "QTreeWidgetItem",
                              "",
                              nullptr,
                              [header, c] { return header->text(c); },
                              [header, c](const QString& v) { header->setText(c, v); }});
                       }
                       return items;
                     }});
    } else if (auto* table = qobject_cast<QTableWidget*>(o)) {
      all.push_back({"Columns", TProperty::kCollection, {}, {}, {}, {}, [table] {
                       std::vector<TTarget> items;
                       for (int c = 0; c < table->columnCount(); ++c) {
                         QTableWidgetItem* item = table->horizontalHeaderItem(c);
                         if (item == nullptr) continue;
                         items.push_back({{item, 0},
                                          "QTableWidgetItem",
                                          "",
                                          nullptr,
                                          [item] { return item->text(); },
                                          [item](const QString& v) { item->setText(v); }});
                       }
                       return items;
                     }});
    }
  } else if (target.get_caption) {
    all.push_back(
        {"Caption", TProperty::kString, target.get_caption, target.set_caption, {}, {}, {}});
  }
  std::sort(all.begin(), all.end(),
            [](const TProperty& a, const TProperty& b) { return a.name < b.name; });
  std::vector<TProperty> listed;
  for (TProperty& p : all) {
    // Objects that are not string lists are always followed; their items decide for themselves.
    if (p.kind == TProperty::kCollection ||
        IsPropertySelected(target.class_name, target.name, p.name)) {
      listed.push_back(std::move(p));
    }
  }
  return listed;
}

QString TZulTranslator::TranslateValue(const QString& text) {
  if (text.isEmpty() || dictionary_ == nullptr) return text;
  if (OnBeforeTranslate) OnBeforeTranslate(*this);
  std::string s = text.toStdString();
  if (!dictionary_->GetTranslated(s, "")) s = TranslateTextExcept(s, dictionary_);
  if (OnAfterTranslate) OnAfterTranslate(*this);
  return QString::fromStdString(s);
}

void TZulTranslator::SetTranslatedValue(const TTarget&, const TProperty& property) {
  switch (property.kind) {
    case TProperty::kString: property.set(TranslateValue(property.get())); break;
    case TProperty::kStringList: {
      QStringList lines = property.get_lines();
      for (QString& line : lines) line = TranslateValue(line);
      property.set_lines(lines);
      break;
    }
    case TProperty::kCollection:
      for (const TTarget& item : property.items()) TranslateObject(item);
      break;
  }
}

void TZulTranslator::TranslateObject(const TTarget& target) {
  if (!object_tree_.insert(target.identity).second) return;
  try {
    for (const TProperty& property : ListTargetProperties(target)) {
      SetTranslatedValue(target, property);
    }
  } catch (const std::exception& e) {
    throw Exception(std::string(e.what()) + "\n\ron object :" + target.name.toStdString() +
                    "  Instance :" + target.class_name.toStdString());
  }
}

void TZulTranslator::TranslateOwned(QObject* owner) {
  object_tree_.clear();
  const QObjectList children = owner->children();
  for (QObject* child : children) {
    try {
      if (!child->children().isEmpty()) TranslateOwned(child);
      if (qobject_cast<TZulTranslator*>(child) == nullptr) {
        TranslateObject(
            {{child, 0}, child->metaObject()->className(), child->objectName(), child, {}, {}});
      }
    } catch (const std::exception& e) {
      const std::string where =
          LoadResFmt("on component : %s.%s (%s.%s)",
                     {owner->objectName().toStdString(), child->objectName().toStdString(),
                      owner->metaObject()->className(), child->metaObject()->className()});
      throw Exception(std::string(e.what()) + "\n\r" + where);
    }
  }
}

void TZulTranslator::Translate() {
  if (parent() != nullptr) TranslateOwned(parent());
}

void TZulTranslator::TranslateComponent(QObject* component) {
  if (component == nullptr) return;
  TranslateObject({{component, 0},
                   component->metaObject()->className(),
                   component->objectName(),
                   component,
                   {},
                   {}});
  TranslateOwned(component);
}

void TZulTranslator::Loaded() {
  SetSettings(settings_);
  if (dictionary_ == nullptr || !dictionary_->Active() || parent() == nullptr) return;
  translated_ = true;
  if (parent()->isWidgetType() && static_cast<QWidget*>(parent())->isWindow()) {
    TranslateForm(parent());
  } else {
    TranslateOwned(parent());
  }
}

}  // namespace imp
