#pragma once
// What the lookup control tests share: a CODE/TEXT list table with its data source, and a
// shown window that holds a control, so that pop-ups open under it.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "dac/ZULMemTable.h"
#include "rtl/data/DataSource.h"

namespace imp::lookuptest {

// CODE and TEXT, wide strings of 100 as the single-select editor keeps them.
inline std::unique_ptr<TZULMemTable> CodeTextTable(const std::vector<std::string>& texts) {
  auto table = std::make_unique<TZULMemTable>();
  table->FieldDefs().Add("CODE", ftWideString, 100);
  table->FieldDefs().Add("TEXT", ftWideString, 100);
  table->Open();
  int code = 1;
  for (const std::string& text : texts) {
    table->Append();
    table->FieldByName("CODE")->SetAsString("C" + std::to_string(code++));
    table->FieldByName("TEXT")->SetAsString(text);
    table->Post();
  }
  table->First();
  return table;
}

inline std::vector<std::string> Numbered(int count) {
  std::vector<std::string> texts;
  for (int i = 1; i <= count; ++i) texts.push_back("Row " + std::to_string(i));
  return texts;
}

// A top-level window at a given place holding one control.
class THost {
 public:
  explicit THost(QPoint at = {100, 100}) {
    window.setGeometry(at.x(), at.y(), 300, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);
  }
  template <class T>
  T* Add(T* control) {
    control->setParent(&window);
    control->setGeometry(10, 10, 200, 22);
    control->show();
    return control;
  }
  QWidget window;
};

}  // namespace imp::lookuptest
