#include "platform/Subsystems.h"

namespace platform {

std::mutex& sdlSubsystems() {
    // Never destroyed: the sound may be closed during static destruction.
    static std::mutex& lock = *new std::mutex;
    return lock;
}

}  // namespace platform
