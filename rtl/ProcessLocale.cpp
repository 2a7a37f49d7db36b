#include "rtl/ProcessLocale.h"

#include <clocale>

namespace imp {

void SetProgramCLocale() {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace imp
