#pragma once
// UParamDef: the report parameter declarations (data types and one parameter's description)
// that hosts of the parameter dialog may share. Plain data, no behaviour.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Variant.h"

class QObject;

namespace imp {

enum TRepDataType {
  rdString,
  rdInteger,
  rdFloat,
  rdMoney,
  rdDate,
  rdTime,
  rdSQL,
  rdFixed,
  rdMultiple,
  rdSingleSelect
};

inline constexpr std::array<std::string_view, 10> kRepDataTypeNames = {
    "rdString", "rdInteger", "rdFloat", "rdMoney",    "rdDate",
    "rdTime",   "rdSQL",     "rdFixed", "rdMultiple", "rdSingleSelect"};

struct TParamRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TParserParam {
  std::string Name;
  std::string Caption;
  std::string LabelCaption;
  TRepDataType DataType = rdString;
  Variant DefValue;
  std::string Options;
  Variant Value;
  std::string OwnerCmp;
  bool AllowNull = false;
  bool ChangeOrder = false;
  std::string TabName;
  TParamRect Position;
  std::string Group;
  bool SaveConf = false;
  std::string TextValues;
  std::string DataSource;
  QObject* Component = nullptr;  // not owned
  bool ReadOnly = false;
};

using TParserParams = std::vector<TParserParam>;

}  // namespace imp
