#pragma once
// The parameter dialog as the script list's IParamPrompt: each call makes a TXMLParams
// without owner in report mode, runs it and frees it. Window thread only.
#include "export/ParamPrompt.h"

namespace imp {

class TXMLParamsPrompt : public IParamPrompt {
 public:
  std::string Execute(TStringList& params, std::string_view defValues) override;
};

}  // namespace imp
