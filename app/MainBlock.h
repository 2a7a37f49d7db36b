#pragma once
// The program's main block, shared by both programs: ignores SIGXFSZ (a write past a file-size
// limit fails instead), starts the application with the profile's title, installs the window
// implementations of the core interfaces, shows the main window and runs the message loop.
// Command-line arguments are not interpreted.
#include "app/ProgramProfile.h"

namespace imp {

// The exit code of the message loop; 1 after a failure, which is logged to log.txt as
// "Exception: " + message.
int RunMainBlock(int argc, char** argv, const TProgramProfile& profile);

}  // namespace imp
