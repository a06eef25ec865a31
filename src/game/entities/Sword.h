#pragma once
#include <string>

#include "game/entities/Arm.h"

namespace velmoor {

// The guard's blade. It hurts nobody by itself; it only spins while its guard chases.
class Sword : public Arm {
  public:
    Sword();

    std::string spinDir;  // "right", "left" or "none"

    void update(double elapsed) override;
    // Held above the holder's shoulder: 5 px right of and 8 px above its corner.
    void setPosition(double px = 0, double py = 0) override;
    void setSpinDir(const std::string& dir);
};

}  // namespace velmoor
