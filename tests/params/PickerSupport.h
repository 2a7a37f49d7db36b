#pragma once
// Drops a date picker's calendar down as a user does: a click on its arrow; types keys into
// a widget as a user does.
#include <gtest/gtest.h>

#include <string_view>

#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include "params/ZULDateTimePicker.h"

namespace imp::pickertest {

// The middle of the arrow, which belongs to the picker itself, not to its text.
inline QPoint ArrowOf(const TZULDateTimePicker& picker) {
  QStyleOptionComboBox option;
  option.initFrom(&picker);
  option.editable = true;
  option.subControls = QStyle::SC_All;
  return picker.style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &picker)
      .center();
}

inline void ClickArrow(TZULDateTimePicker* picker) {
  EXPECT_EQ(picker->childAt(ArrowOf(*picker)), nullptr);
  QTest::mouseClick(picker, Qt::LeftButton, {}, ArrowOf(*picker));
}

// Types text into the widget, one key at a time; a key without text is written by its name
// in braces: {Right}, {Left}, {Tab}, {Backspace}, {Delete}, {Home}, {End}, {Enter}.
inline void TypeKeys(QWidget* widget, std::string_view keys) {
  static const struct {
    std::string_view name;
    Qt::Key key;
  } kNamed[] = {{"Right", Qt::Key_Right},   {"Left", Qt::Key_Left},
                {"Tab", Qt::Key_Tab},       {"Backspace", Qt::Key_Backspace},
                {"Delete", Qt::Key_Delete}, {"Home", Qt::Key_Home},
                {"End", Qt::Key_End},       {"Enter", Qt::Key_Return}};
  while (!keys.empty()) {
    const std::size_t brace = keys.find('{');
    const std::string_view text = keys.substr(0, brace);
    QTest::keyClicks(widget, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (brace == std::string_view::npos) return;
    const std::size_t end = keys.find('}', brace);
    const std::string_view name = keys.substr(brace + 1, end - brace - 1);
    bool known = false;
    for (const auto& named : kNamed) {
      if (named.name != name) continue;
      QTest::keyClick(widget, named.key);
      known = true;
    }
    EXPECT_TRUE(known) << name;
    keys.remove_prefix(end + 1);
  }
}

}  // namespace imp::pickertest
