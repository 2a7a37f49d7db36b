#include "rtl/FormatSettings.h"

namespace imp {

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

const TFormatSettings& PointFormatSettings() {
  static const TFormatSettings point;
  return point;
}

}  // namespace imp
