#include "script/SQLParser.h"

#include <algorithm>
#include <array>

#include "common/Helpers.h"
#include "common/TagSections.h"
#include "rtl/AsciiCase.h"
#include "rtl/Clock.h"
#include "rtl/Exception.h"
#include "rtl/data/KeyText.h"

namespace imp::sqlparser {
namespace {

using xml::FindXMLPath;
using xml::ndIdent;
using xml::ndValue;
using xml::TXMLNode;

// A value list stops reading its query after this many rows.
constexpr int kMaxListItems = 20000;

// Drops the characters up to the blank (code 32 or below) at both ends.
std::string Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return std::string(text);
}

bool StartsWithSelect(std::string_view text) {
  return text.size() >= 6 && AsciiSameText(text.substr(0, 6), "select");
}

// The tolerant reader keeps the text of a text node in xml as well, and no content for an
// element read empty, so an empty element is told from a text by its empty xml.
bool IsElement(const TXMLNode& node) {
  return node.NodeType == ndIdent || (node.ChildCount() == 0 && node.xml.empty());
}

bool IsElementNamed(const TXMLNode& node, std::string_view name) {
  return IsElement(node) && AsciiSameText(node.text, name);
}

// The text of the element's first child; "" for a missing element or one without a value.
std::string ValueOf(const TXMLNode* element) {
  if (element == nullptr || element->ChildCount() == 0) return {};
  return element->Child(0)->text;
}

std::string ValueOf(const TXMLNode& parent, std::string_view name) {
  return ValueOf(FindXMLPath(name, &parent));
}

// Values that the processing adds are escaped once more than AddChild does, so that the
// written description holds them escaped and a value with <, & or > cannot break it.
void AddValue(TXMLNode& parent, std::string_view value) {
  parent.AddChild(xml::XMLEscape(value), ndValue);
}

void SetValue(TXMLNode& element, std::string_view value) {
  element.DeleteChilds();
  element.NodeType = ndIdent;
  AddValue(element, value);
}

void AddField(TXMLNode& item, std::string_view name, std::string_view value) {
  AddValue(*item.AddChild(name, ndIdent), value);
}

// A label or groupname shows its translation; the dialog decodes the escaping.
void TranslateCaption(TXMLNode* element) {
  if (element == nullptr || element->ChildCount() == 0) return;
  TXMLNode& text = *element->Child(0);
  text.text = xml::XMLEscape(TranslateString(text.text));
}

// Appends x, y, w and h from the comma list of the node's position, padded with "0".
void AppendPosition(TXMLNode& node) {
  TStringList items;
  const std::string position = ValueOf(node, "position");
  if (!position.empty()) items.SetCommaText(position);
  static constexpr std::array<std::string_view, 4> kNames = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i) {
    TXMLNode& element = *node.AddChild(kNames[static_cast<std::size_t>(i)], ndIdent);
    element.AddChild(i < items.Count() ? items[i] : "0", ndValue);
  }
}

bool IsListKind(std::string_view type) {
  return AsciiSameText(type, "single") || AsciiSameText(type, "multiple") ||
         AsciiSameText(type, "tree") || AsciiSameText(type, "combotree");
}

bool IsTreeKind(std::string_view type) {
  return AsciiSameText(type, "tree") || AsciiSameText(type, "combotree");
}

// A known value as a default's text: a float that names a list's key in the keys' text
// (ExactText, with '.'), also one a text parameter holds, anything else as the parameter's
// text.
std::string KnownText(const TODBCParam& known, std::string_view type) {
  if (!IsListKind(type)) return known.AsString();
  if (known.DataType() == ftFloat) return ExactText(Variant(known.AsFloat()));
  const Variant value = known.AsVariant();
  return value.VarType() == varDouble ? ExactText(value) : known.AsString();
}

std::unique_ptr<TParamsSession> StartSession(TParamsDatabase* database) {
  Assert(database != nullptr, "TSQLParser: DataBase not assigned");
  return database->StartSession();
}

// The script host of a value list, made when a block or query needs it.
class TLazySession {
 public:
  explicit TLazySession(TParamsDatabase* database) : database_(database) {}
  TParamsSession& Get() {
    if (!session_) session_ = StartSession(database_);
    return *session_;
  }

 private:
  TParamsDatabase* database_;
  std::unique_ptr<TParamsSession> session_;
};

// The value list text of node's children, each preceded by a blank: texts decoded,
// SCRIPT and CODE elements replaced by the output of their blocks.
std::string ListText(const TXMLNode& node, TLazySession& session, const TDACParams& params) {
  std::string text;
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TXMLNode& child = *node.Child(i);
    text += ' ';
    if (!IsElement(child)) {
      text += xml::XMLUnescape(child.text);
    } else if (child.ChildCount() > 0 &&
               (IsElementNamed(child, "SCRIPT") || IsElementNamed(child, "CODE"))) {
      TParamsSession& host = session.Get();
      const std::string block = Trim(xml::NodeToXML(&child, false));
      text += host.ExecuteScripts(host.ExecuteScripts(block, "SCRIPT", params), "CODE", params);
    } else {
      text += ListText(child, session, params);
    }
  }
  return text;
}

// Items from the rows of a value query: id, parent_id and text for the tree kinds, id and
// text for two or more columns, bare values for one.
void ReadQueryItems(TParamsQuery& query, bool tree, bool translate, TXMLNode& values) {
  const int columns = query.FieldCount();
  if (tree && columns < 3) throw Exception("Invalid sintax for tree params.");
  const auto caption = [translate](const std::string& text) {
    return translate ? TranslateString(text) : text;
  };
  std::vector<std::string> row;
  int rows = 0;
  // Ids and parent ids are keys that the answer hands back to the script's queries.
  while (query.Fetch(row, tree ? 2 : 1)) {
    row.resize(std::max<std::size_t>(row.size(), 3));
    if (tree) {
      TXMLNode& item = *values.AddChild("item", ndIdent);
      AddField(item, "id", row[0]);
      AddField(item, "parent_id", row[1]);
      AddField(item, "text", caption(row[2]));
    } else if (columns == 1) {
      AddValue(values, row[0]);
    } else {
      TXMLNode& item = *values.AddChild("item", ndIdent);
      AddField(item, "id", row[0]);
      AddField(item, "text", caption(row[1]));
    }
    if (++rows == kMaxListItems) {
      TXMLNode& item = *values.AddChild("item", ndIdent);
      AddField(item, "id", "NULL");
      AddField(item, "text", TranslateString("Limit of 20000 items reached..."));
      break;
    }
  }
}

// Items from "text=id;text=id"; the texts are always translated.
void AddPairItems(std::string text, TXMLNode& values) {
  text += ';';
  std::size_t begin = 0;
  for (std::size_t end = text.find(';'); end != std::string::npos;
       begin = end + 1, end = text.find(';', begin)) {
    const std::string part = Trim(std::string_view(text).substr(begin, end - begin));
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    TXMLNode& item = *values.AddChild("item", ndIdent);
    AddField(item, "id", eq == std::string::npos ? "" : part.substr(eq + 1));
    AddField(item, "text", TranslateString(part.substr(0, eq)));
  }
}

}  // namespace

TSQLParser::TSQLParser() = default;
TSQLParser::~TSQLParser() = default;

void TSQLParser::SetUserParams(const TODBCParams& params) {
  if (&params == &user_params_) return;
  user_params_.Clear();
  user_params_.ODBCDrvType = params.ODBCDrvType;
  for (int i = 0; i < params.Count(); ++i) {
    const TODBCParam& source = params[i];
    user_params_.Add(source.Name(), source.ParamType).AssignODBCParam(source);
  }
}

std::string TSQLParser::Parse(std::string_view sql) {
  std::string text(sql);
  if (Trim(text).empty()) return {};
  param_count_ = 0;
  if (!TagExists(text, "PARAMS")) return text;
  const std::string body = GetSectionText(text, "PARAMS");
  DeleteTagSection(text, "PARAMS");
  xml_.reset();
  xml_ = xml::ParseXMLText(body, false);
  if (xml_) ProcessNode(*xml_);
  return text;
}

void TSQLParser::ProcessNode(TXMLNode& node) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    TXMLNode& child = *node.Child(i);
    if (IsElementNamed(child, "label") || IsElementNamed(child, "groupname")) {
      TranslateCaption(&child);
    }
    const bool is_param = IsElementNamed(child, "param");
    if (is_param) {
      ProcessParam(child);
    } else if (child.ChildCount() > 0) {
      ProcessNode(child);
    }
    // A group's label and groupname were translated with its children already, so they
    // end escaped twice; the dialog does not show them.
    if (is_param || IsElementNamed(child, "group")) {
      TranslateCaption(FindXMLPath("label", &child));
      TranslateCaption(FindXMLPath("groupname", &child));
      AppendPosition(child);
    }
  }
}

void TSQLParser::ProcessParam(TXMLNode& param) {
  ++param_count_;
  const std::string name = ValueOf(param, "name");
  if (name.empty()) throw Exception("Parameter without name");
  if (param_names_.IndexOf(name) >= 0) throw Exception("Duplicated parameter :" + name);
  param_names_.Add(name);

  const std::string enabled = ValueOf(param, "enabled");
  if (!enabled.empty()) param.AddChild("enabled", ndIdent)->AddChild(enabled, ndValue);

  const std::string type = ValueOf(param, "type");
  if (IsListKind(type)) {
    FillValueList(type, FindXMLPath("values", &param),
                  AsciiSameText(ValueOf(param, "translate"), "true"));
  }
  FillDefault(param, name, type);
}

void TSQLParser::FillDefault(TXMLNode& param, std::string_view name, std::string_view type) {
  TXMLNode* value = FindXMLPath("defaultvalue", &param);
  const auto ensure = [&]() -> TXMLNode& {
    if (value == nullptr) value = param.AddChild("defaultvalue", ndIdent);
    return *value;
  };
  const bool is_date = AsciiSameText(type, "date");
  const TODBCParam* known = type.empty() ? nullptr : user_params_.FindParam(name);
  if (known != nullptr && !known->IsNull()) {
    SetValue(ensure(),
             is_date ? DateTimeToISO('\0', known->AsDateTime()) : KnownText(*known, type));
    return;
  }
  if (is_date) {
    const std::string current = ValueOf(&ensure());
    if (current.empty() || AsciiSameText(current, "now")) {
      SetValue(*value, DateTimeToISO('\0', Now()));
    }
    return;
  }
  if (value == nullptr || value->ChildCount() == 0 || IsElement(*value->Child(0))) return;
  const std::string text = Trim(xml::XMLUnescape(value->Child(0)->text));
  if (text.empty()) return;
  if (!StartsWithSelect(text)) {
    SetValue(*value, text);
    return;
  }
  std::string joined;
  {
    const std::unique_ptr<TParamsSession> session = StartSession(database_);
    const std::unique_ptr<TParamsQuery> query = session->OpenQuery(text, user_params_);
    std::vector<std::string> row;
    // The default names a key of the value list, or is a value of the parameter's own.
    for (bool first = true; query->Fetch(row, 1); first = false) {
      if (!first) joined += ',';
      if (!row.empty()) joined += row[0];
    }
  }
  SetValue(*value, joined);
}

void TSQLParser::FillValueList(std::string_view kind, TXMLNode* values, bool translate) {
  if (values == nullptr) return;
  TLazySession session(database_);
  const std::string text = Trim(ListText(*values, session, user_params_));
  if (text.empty()) return;
  if (StartsWithSelect(text)) {
    values->DeleteChilds();
    values->NodeType = ndIdent;
    const std::unique_ptr<TParamsQuery> query = session.Get().OpenQuery(text, user_params_);
    ReadQueryItems(*query, IsTreeKind(kind), translate, *values);
  } else if (text.find('=') != std::string::npos) {
    values->DeleteChilds();
    values->NodeType = ndIdent;
    AddPairItems(text, *values);
  }
}

void TSQLParser::GetParamsAsXML(TStringList& list) const {
  if (!xml_) return;
  list.Add("<params>");
  for (int i = 0; i < xml_->ChildCount(); ++i) list.Add(xml::NodeToXML(xml_->Child(i), true));
  list.Add("</params>");
}

void TSQLParser::GetParamsAsJSON(TStringList& list) const {
  TStringList lines;
  GetParamsAsXML(lines);
  list.SetText(XMLToJSON(lines.Text()));
}

void TSQLParser::GetParams(TStringList& list, std::string_view format) const {
  if (format == "json") {
    GetParamsAsJSON(list);
  } else if (format == "xml") {
    GetParamsAsXML(list);
  } else {
    throw Exception("invalid params format " + std::string(format));
  }
}

}  // namespace imp::sqlparser
