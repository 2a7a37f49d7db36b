#pragma once
// TXMLParamsLoader builds the parameter editors of the dialog from the parameter-description
// XML (tabs, groups whose pages are alternatives, editors), reads their values into the
// values struct and saves and applies named parameter sets. It owns the parsed description;
// the editors and pages belong to the ParentControl. Window thread only.
#include <QPointer>
#include <QSize>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/XML.h"
#include "rtl/Variant.h"

#include <QWidget>
class QTabWidget;

namespace imp {

class TBaseParam;
class TStringList;
class TZulDictionary;

struct TXMLParam {
  std::string name;
  std::string datatype;  // lower-cased
  const xml::TXMLNode* Node = nullptr;
  Variant Value;
  TBaseParam* BaseParam = nullptr;
  QPointer<QWidget> GroupTab;  // the group page that holds the editor, or none
};

class TXMLParamsLoader {
 public:
  TXMLParamsLoader() = default;
  ~TXMLParamsLoader();
  TXMLParamsLoader(const TXMLParamsLoader&) = delete;
  TXMLParamsLoader& operator=(const TXMLParamsLoader&) = delete;

  // The furthest right and bottom edge of everything placed.
  QSize Size() const { return MaxSize; }
  const std::string& ParamsCaption() const { return FParamsCaption; }
  QWidget* ParentControl() const { return FParentControl; }
  void SetParentControl(QWidget* value) { FParentControl = value; }
  TZulDictionary* Dictionary() const { return FDictionary; }
  void SetDictionary(TZulDictionary* value) { FDictionary = value; }
  const std::vector<TXMLParam>& ParamsList() const { return FParamsList; }

  // Parses the description with the strict reader (its errors propagate).
  void SetXMLParams(std::string_view xml);
  void ClearParams();
  void CreateControls();
  void DestroyControls();

  QTabWidget* CreateComponents(const xml::TXMLNode* node, QWidget* parent);
  QTabWidget* CreateGroup(const xml::TXMLNode* node, QWidget* parent);
  TXMLParam CreateParam(const xml::TXMLNode* node, QWidget* parent);
  TBaseParam* CreateMultiSelect(const xml::TXMLNode* node, QWidget* parent);
  TBaseParam* CreateSingleSelect(const xml::TXMLNode* node, QWidget* parent);
  TBaseParam* CreateEdit(const xml::TXMLNode* node, QWidget* parent, std::string_view type);
  TBaseParam* CreateDateTime(const xml::TXMLNode* node, QWidget* parent, bool time);
  TBaseParam* CreateCheckBox(const xml::TXMLNode* node, QWidget* parent);
  TBaseParam* CreateTree(const xml::TXMLNode* node, QWidget* parent);
  TBaseParam* CreateDropDownTree(const xml::TXMLNode* node, QWidget* parent);
  void ConfigureParam(const xml::TXMLNode* node, TBaseParam& par);

  // "text=id;" per item (every '=' and ';' inside made '*'); empty without values.
  static std::string GetValues(const xml::TXMLNode* node);
  // id,parent,"text"; per item with all three elements (',' and ';' inside made blanks).
  static std::string GetTreeValues(const xml::TXMLNode* node);

  void GetParamsValues();
  // Replaces the lines by the values struct.
  void ReadParams(TStringList& paramsStrLst);
  std::string GetParamsConf();
  void SetParamsConf(std::string_view newcontent);
  bool HasParamsToSaveConf() const;
  // Deletes every editor among the objects under comp, last to first.
  static void FreeBaseParam(QObject* comp);

 private:
  bool IsSaveable(const TXMLParam& param) const;
  std::string ValueText(const TXMLParam& param) const;
  void Grow(int right, int bottom);

  QSize MaxSize{0, 0};
  std::string FParamsCaption;
  std::unique_ptr<xml::TXMLNode> Params;
  std::vector<TXMLParam> FParamsList;
  QPointer<QWidget> FParentControl;
  TZulDictionary* FDictionary = nullptr;
};

// The element names and value texts of the values struct by parameter type.
const char* ValuesStructElement(std::string_view datatype);

}  // namespace imp
