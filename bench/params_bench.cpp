// Fills the selection editors of the parameter dialog from PostgreSQL queries of growing size
// and prints, per size, how long the user waits: a single-select and a drop-down tree loaded
// from the query and dropped down, an arrow key on the closed single-select (one press, the
// mean of 20 Down and 20 Up from the middle row), a multi-select loaded, its All button and a
// default that lists every second code, a check tree built from it, a tick on a parent of every
// row, the tree's answer and a tree default that lists every child's id. Widgets run offscreen. The
// database address comes from IMP_PG_HOST, IMP_PG_PORT, IMP_PG_USER and IMP_PG_DATABASE
// (scripts/with-pg sets them); the sizes from the arguments (default 10000 50000 100000).
#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidgetItem>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dac/DACDatabase.h"
#include "params/MultiParam.h"
#include "params/SelectParams.h"
#include "params/TreeParam.h"
#include "rtl/ProcessLocale.h"

namespace {

std::string Env(const char* name) {
  const char* const value = std::getenv(name);
  return value != nullptr ? value : "";
}

double Milliseconds(const std::function<void()>& work) {
  const auto started = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
      .count();
}

// Code and text of n rows.
std::string ListQuery(int rows) {
  return "select g, 'Item ' || g from generate_series(1, " + std::to_string(rows) + ") g";
}

// Id, parent and text: node 0 at the top and n children under it.
std::string TreeQuery(int children) {
  return "select cast(g as varchar(12)), case when g = 0 then null else '0' end, "
         "'Node ' || g from generate_series(0, " +
         std::to_string(children) + ") g";
}

// The ids of the n children of TreeQuery, as a default lists them.
std::string ChildIds(int children) {
  std::string ids;
  for (int g = 1; g <= children; ++g) ids += (g > 1 ? "," : "") + std::to_string(g);
  return ids;
}

// Every second code of ListQuery, as a multi-select default lists them.
std::string EvenCodes(int rows) {
  std::string codes;
  for (int g = 2; g <= rows; g += 2) codes += (g > 2 ? "," : "") + std::to_string(g);
  return codes;
}

// The codes of a comma list, in order (the multi-select answers in the order of its texts).
std::set<std::string> CodeSet(const std::string& list) {
  std::set<std::string> codes;
  std::size_t start = 0;
  for (std::size_t end = list.find(','); start <= list.size(); end = list.find(',', start)) {
    if (end == std::string::npos) end = list.size();
    codes.insert(list.substr(start, end - start));
    start = end + 1;
  }
  return codes;
}

}  // namespace

int main(int argc, char** argv) {
  if (Env("IMP_PG_HOST").empty()) {
    std::fprintf(stderr, "IMP_PG_* not set: run through scripts/with-pg\n");
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 50000, 100000};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  // As the main block: the drivers need UTF-8 and C numbers, not the desktop's locale.
  imp::SetProgramCLocale();
  try {
    imp::TDACDatabase db;
    db.LoginPrompt = false;
    db.SetParams({"Driver=PostgreSQL ANSI", "Port=" + Env("IMP_PG_PORT")});
    db.ServerName = Env("IMP_PG_HOST");
    db.DatabaseName = Env("IMP_PG_DATABASE");
    db.UserName = Env("IMP_PG_USER");
    db.Open();
    std::printf("%8s %11s %11s %11s %11s %11s %11s %11s %11s %11s %11s %11s %11s\n", "rows",
                "list load", "list drop", "list arrow", "combotree", "tree drop", "multi load",
                "multi all", "multi dflt", "tree load", "tick parent", "tree value", "tree dflt");
    for (const int rows : sizes) {
      QWidget host;
      host.resize(400, 400);
      host.show();
      double list_load = 0, list_drop = 0, list_arrow = 0, drop_tree_load = 0, drop_tree_drop = 0;
      double multi_load = 0, multi_all = 0, multi_default = 0, tree_load = 0, tick = 0, value = 0,
             tree_default = 0;

      auto* single = new imp::TDACParamSingle(&host);
      single->SetDatabase(&db);
      list_load = Milliseconds([&] { single->SetValues(imp::Variant(ListQuery(rows))); });
      list_drop = Milliseconds([&] { single->ComboBox()->DropDown(); });
      single->ComboBox()->CloseUp(false);
      // What a held arrow key does on the closed control, from the middle row.
      single->SetDefaultValue(imp::Variant(std::to_string(rows / 2)));
      const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(single->ComboBox(), &event);
      };
      list_arrow = Milliseconds([&] {
                     for (int i = 0; i < 20; ++i) press(Qt::Key_Down);
                     for (int i = 0; i < 20; ++i) press(Qt::Key_Up);
                   }) /
                   40;
      if (imp::VarToStr(single->GetValue()) != std::to_string(rows / 2))
        throw std::runtime_error("the arrow keys did not come back to the middle row");

      auto* drop_tree = new imp::TDACParamDropDownTree(&host);
      drop_tree->SetDatabase(&db);
      drop_tree_load = Milliseconds([&] { drop_tree->SetValues(imp::Variant(TreeQuery(rows))); });
      drop_tree_drop = Milliseconds([&] { drop_tree->LookupTree()->DropDown(); });
      drop_tree->LookupTree()->CloseUp(false);

      auto* multi = new imp::TDACParamMulti(&host);
      multi->SetDatabase(&db);
      multi_load = Milliseconds([&] { multi->SetValues(imp::Variant(ListQuery(rows))); });
      multi_all = Milliseconds([&] { multi->AllButton()->click(); });
      if (imp::VarToStr(multi->GetValue()).empty())
        throw std::runtime_error("the multi-select's All ticked nothing");
      // What the dialog does with a default (or a saved set) that lists half the codes.
      const imp::Variant even(EvenCodes(rows));
      multi_default = Milliseconds([&] { multi->SetDefaultValue(even); });
      if (CodeSet(imp::VarToStr(multi->GetValue())) != CodeSet(even.AsString()))
        throw std::runtime_error("the multi-select default ticked other rows");

      auto* tree = new imp::TDACParamTree(&host);
      tree->SetParent(&host);
      tree->SetDatabase(&db);
      tree_load = Milliseconds([&] { tree->SetValues(imp::Variant(TreeQuery(rows))); });
      QTreeWidgetItem* const parent = tree->Tree()->GetFirst();
      // What the view does when the user clicks the parent's check box.
      tick = Milliseconds([&] { parent->setData(0, Qt::CheckStateRole, Qt::Checked); });
      std::size_t answer = 0;
      value = Milliseconds([&] { answer = imp::VarToStr(tree->GetValue()).size(); });
      if (answer == 0) throw std::runtime_error("the ticked tree answered nothing");

      // What the dialog does with a default (or a saved set) that lists the children's ids.
      auto* listed = new imp::TDACParamTree(&host);
      listed->SetParent(&host);
      listed->SetDatabase(&db);
      listed->SetValues(imp::Variant(TreeQuery(rows)));
      listed->SetCurrentNodeToRoot();
      const imp::Variant ids(ChildIds(rows));
      tree_default = Milliseconds([&] { listed->SetDefaultValue(ids); });
      if (listed->Tree()->GetFirst()->checkState(0) != Qt::Checked)
        throw std::runtime_error("the tree default left the parent unticked");

      std::printf(
          "%8d %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f "
          "%11.1f\n",
          rows, list_load, list_drop, list_arrow, drop_tree_load, drop_tree_drop, multi_load,
          multi_all, multi_default, tree_load, tick, value, tree_default);
      std::fflush(stdout);
      delete listed;
      delete tree;
      delete multi;
      delete drop_tree;
      delete single;
    }
    std::printf("(milliseconds)\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
