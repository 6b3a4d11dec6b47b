#pragma once

#include "app/CommandLine.h"

namespace app {

// Sets the run up (data folder, save store, log file), loads the scene and runs the frame loop
// until the window closes or SIGINT/SIGTERM arrives; the quit hooks run before it returns.
int RunProgram(const Options& options);

} // namespace app
