#pragma once
#include <mutex>

namespace platform {

// SDL's subsystems are started and stopped under this lock, whichever thread does it: SDL's own
// start and stop calls are not safe against each other, and the sound device may be opened on
// another thread while the window is made.
std::mutex& sdlSubsystems();

}  // namespace platform
