#pragma once
#include <mutex>

namespace platform {

// SDL's subsystems are started and stopped under this lock, whichever thread does it: SDL's own
// start and stop calls are not safe against each other, and the sound device may be opened on
// another thread while the window is made.
std::mutex& sdlSubsystems();

// The program is about to end: from now on the window, its renderer and SDL's video subsystems
// are left for the system to close when the process goes (tearing down the GL context and the
// display connection is only waited for). Our own objects are still freed as ever.
void leaveSdlToExit();
bool sdlLeftToExit();

}  // namespace platform
