#pragma once
// The second program's own data for the shared main window: title, source kinds with
// SQL Server forced, its connection sections, the "Source type" choice between the two
// embedded script lists (Lumbora, Lumbex) and its two differences in a script's run.
#include "app/ProgramProfile.h"

namespace imp::lumbo {

const TProgramProfile& LumboProfile();

}  // namespace imp::lumbo
