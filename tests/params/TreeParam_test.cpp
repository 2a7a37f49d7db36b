// The check tree's defaults that list ids: each id ticks its nodes, and parents, children and
// nodes of the same id follow as a tick of each node in turn would make them.
#include "params/TreeParam.h"

#include <gtest/gtest.h>

#include <QTreeWidgetItem>
#include <QWidget>
#include <string>

#include "params/ZULTreeView.h"

namespace imp {
namespace {

// R > A > a1 a2 a3, R > B > b1 b2, R > "twin a2" (the id of a2), S > s1 (disabled) s2.
TDACParamTree* NewTree(QWidget& host) {
  auto* editor = new TDACParamTree(&host);
  editor->SetParent(&host);
  editor->SetValues(
      Variant("1,,R;2,1,A;3,1,B;4,2,a1;5,2,a2;6,2,a3;7,3,b1;8,3,b2;5,1,\"twin a2\";"
              "9,,S;10,9,s1;11,9,s2;"));
  editor->SetCurrentNodeToRoot();
  TZULTreeView* tree = editor->Tree();
  for (QTreeWidgetItem* n = tree->GetFirst(); n != nullptr; n = tree->GetNextNode(n))
    if (n->text(0) == "s1") TZULTreeView::GetNode(n)->SetReadOnly(true);
  return editor;
}

std::string Checked(TZULTreeView& tree) {
  std::string out;
  for (QTreeWidgetItem* n = tree.GetFirst(); n != nullptr; n = tree.GetNextNode(n))
    if (n->checkState(0) == Qt::Checked) out += n->text(0).toStdString() + " ";
  return out;
}

TEST(TreeParam, ADefaultOfIdsTicksTheirNodesAndTheParentsTheyComplete) {
  struct Case {
    const char* name;
    const char* ids;
    const char* checked;
  };
  const Case cases[] = {
      {"every child of A, with the twin", "4,5,6", "A a1 a2 a3 twin a2 "},
      {"every leaf under R", "4,5,6,7,8", "R A a1 a2 a3 B b1 b2 twin a2 "},
      {"the same leaves backwards", "8,7,6,5,4", "R A a1 a2 a3 B b1 b2 twin a2 "},
      {"a parent ticks its children", "2", "A a1 a2 a3 twin a2 "},
      {"a parent listed before its children", "3,7", "B b1 b2 "},
      {"a saved set: R ticked, b1 cleared", "2,4,5,6,8,5", "A a1 a2 a3 b2 twin a2 "},
      {"one id twice", "7,7", "b1 "},
      {"a disabled child does not hold its parent back", "11", "S s2 "},
      {"a disabled child ticks alone", "10", "s1 "},
      {"ids that name no node", "0,x,99", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    TDACParamTree* editor = NewTree(host);
    editor->SetDefaultValue(Variant(c.ids));
    EXPECT_EQ(Checked(*editor->Tree()), c.checked);
  }
}

}  // namespace
}  // namespace imp
