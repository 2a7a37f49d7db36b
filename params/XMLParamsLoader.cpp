#include "params/XMLParamsLoader.h"

#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

#include "common/Helpers.h"
#include "params/BaseParam.h"
#include "params/DateParam.h"
#include "params/MultiParam.h"
#include "params/ParamLayout.h"
#include "params/ScalarParams.h"
#include "params/SelectParams.h"
#include "params/TreeParam.h"
#include "rtl/AsciiCase.h"
#include "rtl/Clock.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace imp {

using xml::TXMLNode;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The first direct child element of that name (a..z case ignored), present or empty.
const TXMLNode* FindElement(const TXMLNode* node, std::string_view name) {
  for (int i = 0; node != nullptr && i < node->ChildCount(); ++i) {
    const TXMLNode* child = node->Child(i);
    if (child->NodeType == xml::ndIdent && AsciiSameText(child->text, name)) return child;
  }
  return nullptr;
}

// The element when it holds something; an empty element counts as absent.
const TXMLNode* Element(const TXMLNode* node, std::string_view name) {
  const TXMLNode* found = FindElement(node, name);
  return found != nullptr && found->ChildCount() > 0 ? found : nullptr;
}

// The text of an element: the text of its first child.
std::string TextOf(const TXMLNode* element) {
  return element != nullptr && element->ChildCount() > 0 ? element->Child(0)->text : std::string();
}

bool Has(const TXMLNode* node, std::string_view name) { return Element(node, name) != nullptr; }

std::string Text(const TXMLNode* node, std::string_view name) {
  return TextOf(Element(node, name));
}

bool IsText(const TXMLNode* node, std::string_view name, std::string_view value) {
  const TXMLNode* element = Element(node, name);
  return element != nullptr && AsciiSameText(TextOf(element), value);
}

// An integer element; 0 when it is not a number.
int IntText(const TXMLNode* node, std::string_view name) {
  return StrToIntDef(Text(node, name), 0);
}

std::string Replaced(std::string text, std::string_view chars, char by) {
  for (char& c : text)
    if (chars.find(c) != std::string_view::npos) c = by;
  return text;
}

// An item of a tree entry's comma text: quoted, so that blanks stay inside it (an id may be
// a time stamp or a text of words), with its quotes doubled; "," and ";" become blanks.
std::string TreeItem(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : Replaced(text, ",;", ' ')) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A page's caption as the description wrote it. A tab takes "&" for a shortcut mark, so its
// text holds every "&" of the caption doubled.
std::string PageCaption(const QTabWidget* pages, int index) {
  return pages->tabText(index).replace("&&", "&").toStdString();
}

// The page of a page control whose trimmed caption equals the name (the last such).
QWidget* FindPage(QTabWidget* pages, const std::string& name) {
  QWidget* found = nullptr;
  for (int i = 0; i < pages->count(); ++i)
    if (AsciiSameText(Trim(PageCaption(pages, i)), name)) found = pages->widget(i);
  return found;
}

QWidget* AddPage(QTabWidget* pages, const std::string& caption) {
  auto* page = new QWidget(pages);
  pages->addTab(page, Q(caption).replace('&', "&&"));
  return page;
}

QTabWidget* PageControlOf(const QWidget* page) {
  for (QWidget* w = page != nullptr ? page->parentWidget() : nullptr; w != nullptr;
       w = w->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs;
  return nullptr;
}

}  // namespace

TXMLParamsLoader::~TXMLParamsLoader() {
  ClearParams();
  if (FParentControl) FreeBaseParam(FParentControl);
}

void TXMLParamsLoader::SetXMLParams(std::string_view xml) {
  ClearParams();
  Params = xml::ParseXMLText(xml, true);
}

void TXMLParamsLoader::ClearParams() {
  FParamsList.clear();
  Params.reset();
}

void TXMLParamsLoader::DestroyControls() {
  if (FParentControl) FreeBaseParam(FParentControl);
}

void TXMLParamsLoader::FreeBaseParam(QObject* comp) {
  // An editor takes its box along, which may come later in the list: hold them weakly.
  std::vector<QPointer<QObject>> children;
  for (QObject* child : comp->children()) children.emplace_back(child);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (it->isNull()) continue;
    if (auto* param = dynamic_cast<TBaseParam*>(it->data()))
      delete param;
    else if (!(*it)->children().isEmpty())
      FreeBaseParam(it->data());
  }
}

void TXMLParamsLoader::Grow(int right, int bottom) {
  MaxSize.setWidth(std::max(MaxSize.width(), right));
  MaxSize.setHeight(std::max(MaxSize.height(), bottom));
}

void TXMLParamsLoader::CreateControls() {
  MaxSize = QSize(0, 0);
  const TXMLNode* params = FindElement(Params.get(), "PARAMS");
  if (params == nullptr) return;
  std::vector<const TXMLNode*> tabs;
  for (int i = 0; i < params->ChildCount(); ++i)
    if (AsciiSameText(params->Child(i)->text, "tab") && params->Child(i)->ChildCount() > 0)
      tabs.push_back(params->Child(i));
  if (!tabs.empty()) {
    auto* pages = new QTabWidget(FParentControl);
    pages->setObjectName("PageControl");
    PlaceControl(pages, 0, 0, FParentControl->width(), FParentControl->height(), kAnchorsAll);
    for (const TXMLNode* tab : tabs) {
      QWidget* page = AddPage(pages, DecodeXMLEntities(Text(tab, "label")));
      CreateComponents(tab, page);
    }
    // The pages sit below the tabs and inside the frame: the area must hold that too.
    const int frame = pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2 + 4;
    MaxSize += QSize(frame, pages->tabBar()->sizeHint().height() + frame);
  } else {
    CreateComponents(params, FParentControl);
  }
  FParamsCaption = Text(params, "label");
  if (const TXMLNode* size = Element(params, "size")) {
    TStringList items;
    items.SetCommaText(TextOf(size));
    const std::string w = items.Count() > 0 ? items[0] : "0";
    const std::string h = items.Count() > 1 ? items[1] : "0";
    if (w != "0") MaxSize.setWidth(StrToIntDef(w, MaxSize.width()));
    if (h != "0") MaxSize.setHeight(StrToIntDef(h, MaxSize.height()));
  }
}

QTabWidget* TXMLParamsLoader::CreateComponents(const TXMLNode* node, QWidget* parent) {
  QTabWidget* last = nullptr;
  for (int i = 0; i < node->ChildCount(); ++i) {
    const TXMLNode* child = node->Child(i);
    // An empty element counts as absent.
    if (child->NodeType != xml::ndIdent || child->ChildCount() == 0) continue;
    if (AsciiSameText(child->text, "group"))
      last = CreateGroup(child, parent);
    else if (AsciiSameText(child->text, "param"))
      CreateParam(child, parent);
  }
  return last;
}

QTabWidget* TXMLParamsLoader::CreateGroup(const TXMLNode* node, QWidget* parent) {
  const int x = IntText(node, "X");
  const int y = IntText(node, "Y");
  auto size = [&](std::string_view name) {
    if (!Has(node, name)) return 100;
    const int value = StrToIntDef(Text(node, name), 100);
    return value == 0 ? 200 : value;
  };
  const int w = size("W");
  const int h = size("H");
  QWidget* panel = NewPanel(parent, DarkenedButtonFace(1));
  panel->setObjectName("GroupPanel");
  panel->lower();
  PlaceControl(panel, x, y, w, h);
  new TFrameShape(panel, DarkenedButtonFace(20));
  auto* inner = new QWidget(panel);
  PlaceControl(inner, 5, 4, w - 10, h - 9, kAnchorsAll);
  auto* pages = new QTabWidget(inner);
  pages->setObjectName("GroupPages");
  PlaceControl(pages, 0, 0, inner->width() + 1, inner->height(), kAnchorsAll);
  const std::size_t first = FParamsList.size();
  for (int i = 0; i < node->ChildCount(); ++i) {
    const TXMLNode* child = node->Child(i);
    if (child->NodeType != xml::ndIdent || child->ChildCount() == 0) continue;
    if (AsciiSameText(child->text, "tab")) {
      QWidget* page = AddPage(pages, DecodeXMLEntities(Text(child, "label")));
      for (int j = 0; j < child->ChildCount(); ++j) {
        const TXMLNode* param = child->Child(j);
        if (param->ChildCount() == 0 || !AsciiSameText(param->text, "param")) continue;
        CreateParam(param, page);
        FParamsList.back().GroupTab = page;
      }
    } else if (AsciiSameText(child->text, "param")) {
      std::string name = Trim(Text(child, "groupname"));
      if (name.empty())
        name = Has(child, "label") ? Trim(Text(child, "label")) : TranslateString("Unknown");
      QWidget* page = FindPage(pages, name);
      if (page == nullptr) page = AddPage(pages, name);
      CreateParam(child, page);
      FParamsList.back().GroupTab = page;
    }
  }
  // Editors may be taller than the description's positions assume: the group grows to hold
  // them, the given size being the least it gets.
  int right = 0;
  int bottom = 0;
  for (std::size_t i = first; i < FParamsList.size(); ++i) {
    const TBaseParam& editor = *FParamsList[i].BaseParam;
    if (!editor.Visible()) continue;
    right = std::max(right, editor.Left() + editor.Width());
    bottom = std::max(bottom, editor.Top() + editor.Height());
  }
  const int frame = pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2 + 2;
  const int grown_w = std::max(w, right + frame + 10);
  const int grown_h = std::max(h, bottom + pages->tabBar()->sizeHint().height() + frame + 9);
  if (grown_w != w || grown_h != h) {
    panel->resize(grown_w, grown_h);
    UpdateAnchors(panel);
    RealignChildren(panel);
    RealignChildren(inner);
  }
  Grow(x + grown_w, y + grown_h);
  return pages;
}

TXMLParam TXMLParamsLoader::CreateParam(const TXMLNode* node, QWidget* parent) {
  if (!Has(node, "type")) throw Exception("\"type\" node not found.");
  const std::string type = AsciiLower(Text(node, "type"));
  TBaseParam* editor = nullptr;
  if (type == "multiple")
    editor = CreateMultiSelect(node, parent);
  else if (type == "single")
    editor = CreateSingleSelect(node, parent);
  else if (type == "date" || type == "time")
    editor = CreateDateTime(node, parent, type == "time");
  else if (type == "checkbox")
    editor = CreateCheckBox(node, parent);
  else if (type == "tree")
    editor = CreateTree(node, parent);
  else if (type == "combotree")
    editor = CreateDropDownTree(node, parent);
  else
    editor = CreateEdit(node, parent, type);

  bool transparent = false;
  const TXMLNode* owner = node->Parent();
  auto* tabs = PageControlOf(parent);
  if (owner != nullptr && AsciiSameText(owner->text, "group") && tabs != nullptr &&
      tabs->indexOf(parent) >= 0) {
    const std::string caption = Trim(PageCaption(tabs, tabs->indexOf(parent)));
    int count = 0;
    for (int i = 0; i < owner->ChildCount(); ++i) {
      const TXMLNode* sibling = owner->Child(i);
      if (Has(sibling, "groupname") && AsciiSameText(Trim(Text(sibling, "groupname")), caption) &&
          !IsText(sibling, "visible", "false"))
        ++count;
    }
    transparent = count == 1;
  }
  editor->SetTransparent(transparent);
  editor->SetVisible(!IsText(node, "visible", "false"));
  editor->SetEnabled(!IsText(node, "enabled", "false"));
  editor->SetSaveConf(IsText(node, "saveconf", "true"));

  TXMLParam record;
  record.name = Text(node, "name");
  editor->SetParamName(record.name);
  record.datatype = type;
  record.Node = node;
  record.BaseParam = editor;
  FParamsList.push_back(record);
  Grow(editor->Left() + editor->Width(), editor->Top() + editor->Height());
  return record;
}

void TXMLParamsLoader::ConfigureParam(const TXMLNode* node, TBaseParam& par) {
  if (Has(node, "label")) par.SetCaption(DecodeXMLEntities(Text(node, "label")));
  if (Has(node, "y")) par.SetTop(IntText(node, "y"));
  if (Has(node, "x")) par.SetLeft(IntText(node, "x"));
  if (Has(node, "w")) par.SetWidth(IntText(node, "w"));
  if (Has(node, "h")) par.SetHeight(IntText(node, "h"));
}

namespace {

// The zero-size fallbacks of a kind for a w or h of 0 (or not a number); a height of 0
// means the editor's own rule. The element is read, not the editor's size: an editor may
// hold a width of its own for a w of 0.
void ApplyFallbacks(const TXMLNode* node, TBaseParam& par, int width, int height) {
  if (Has(node, "w") && IntText(node, "w") == 0) par.SetWidth(width);
  if (height != 0 && Has(node, "h") && IntText(node, "h") == 0) par.SetHeight(height);
}

}  // namespace

TBaseParam* TXMLParamsLoader::CreateMultiSelect(const TXMLNode* node, QWidget* parent) {
  auto* par = new TDACParamMulti(FParentControl);
  par->SetParent(parent);
  ConfigureParam(node, *par);
  ApplyFallbacks(node, *par, 200, 200);
  par->SetValues(Variant(GetValues(node)));
  if (Has(node, "defaultvalue")) par->SetDefaultValue(Variant(Text(node, "defaultvalue")));
  par->SetShowSearch(!IsText(node, "showsearch", "false"));
  par->SetShowButtons(!IsText(node, "showbuttons", "false"));
  return par;
}

TBaseParam* TXMLParamsLoader::CreateSingleSelect(const TXMLNode* node, QWidget* parent) {
  auto* par = new TDACParamSingle(FParentControl);
  par->SetParent(parent);
  ConfigureParam(node, *par);
  ApplyFallbacks(node, *par, 200, 0);
  par->SetValues(Variant(GetValues(node)));
  if (Has(node, "defaultvalue")) par->SetDefaultValue(Variant(Text(node, "defaultvalue")));
  par->SetShowSearch(!IsText(node, "showsearch", "false"));
  return par;
}

TBaseParam* TXMLParamsLoader::CreateEdit(const TXMLNode* node, QWidget* parent,
                                         std::string_view type) {
  auto* par = new TDACParamEdit(FParentControl);
  par->SetParent(parent);
  ConfigureParam(node, *par);
  ApplyFallbacks(node, *par, 100, 0);
  par->SetDatatype(type == "integer"    ? eekInteger
                   : type == "largeint" ? eekInt64
                   : type == "float"    ? eekFloat
                                        : eekNone);
  if (Has(node, "defaultvalue")) par->SetDefaultValue(Variant(Text(node, "defaultvalue")));
  return par;
}

TBaseParam* TXMLParamsLoader::CreateDateTime(const TXMLNode* node, QWidget* parent, bool time) {
  auto* par = new TDACParamData(FParentControl);
  par->SetParent(parent);
  ConfigureParam(node, *par);
  ApplyFallbacks(node, *par, 100, 0);
  par->SetTimeKind(time);
  if (Has(node, "defaultvalue")) {
    const std::string text = Text(node, "defaultvalue");
    const TDateTime value = AsciiSameText(text, "now") ? Now() : ISOToDateTime(text);
    par->SetValues(Variant::FromDate(value));
  }
  return par;
}

TBaseParam* TXMLParamsLoader::CreateCheckBox(const TXMLNode* node, QWidget* parent) {
  auto* par = new TDACParamCheckBox(FParentControl);
  par->SetParent(parent);
  ConfigureParam(node, *par);
  ApplyFallbacks(node, *par, 130, 0);
  par->SetTrueValue(Variant(1));
  par->SetFalseValue(Variant(0));
  if (Has(node, "defaultvalue")) par->SetValues(Variant(Text(node, "defaultvalue")));
  return par;
}

TBaseParam* TXMLParamsLoader::CreateTree(const TXMLNode* node, QWidget* parent) {
  auto* par = new TDACParamTree(FParentControl);
  par->SetParent(parent);
  ConfigureParam(node, *par);
  ApplyFallbacks(node, *par, 100, 100);
  par->SetValues(Variant(GetTreeValues(node)));
  par->SetCurrentNodeToRoot();
  if (Has(node, "defaultvalue")) par->SetDefaultValue(Variant(Text(node, "defaultvalue")));
  par->SetShowButtons(!IsText(node, "showbuttons", "false"));
  return par;
}

TBaseParam* TXMLParamsLoader::CreateDropDownTree(const TXMLNode* node, QWidget* parent) {
  auto* par = new TDACParamDropDownTree(FParentControl);
  par->SetParent(parent);
  ConfigureParam(node, *par);
  ApplyFallbacks(node, *par, 100, 50);
  par->SetValues(Variant(GetTreeValues(node)));
  if (Has(node, "defaultvalue")) par->SetDefaultValue(Variant(Text(node, "defaultvalue")));
  return par;
}

std::string TXMLParamsLoader::GetValues(const TXMLNode* node) {
  const TXMLNode* values = Element(node, "values");
  std::string list;
  for (int i = 0; values != nullptr && i < values->ChildCount(); ++i) {
    const TXMLNode* item = values->Child(i);
    if (item->NodeType != xml::ndIdent || !Has(item, "TEXT")) continue;
    list += Replaced(Text(item, "TEXT"), "=;", '*') + "=";
    if (Has(item, "ID")) list += Replaced(Text(item, "ID"), "=;", '*');
    list += ";";
  }
  return list;
}

std::string TXMLParamsLoader::GetTreeValues(const TXMLNode* node) {
  const TXMLNode* values = Element(node, "values");
  std::string list;
  for (int i = 0; values != nullptr && i < values->ChildCount(); ++i) {
    const TXMLNode* item = values->Child(i);
    const TXMLNode* id = FindElement(item, "ID");
    const TXMLNode* parent = FindElement(item, "PARENT_ID");
    const TXMLNode* text = FindElement(item, "TEXT");
    if (item->NodeType != xml::ndIdent || id == nullptr || parent == nullptr || text == nullptr)
      continue;
    list +=
        TreeItem(TextOf(id)) + "," + TreeItem(TextOf(parent)) + "," + TreeItem(TextOf(text)) + ";";
  }
  return list;
}

}  // namespace imp
