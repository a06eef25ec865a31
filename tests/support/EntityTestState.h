#pragma once
#include <functional>

#include "flixel/FlxState.h"

// A bare state for driving entities frame by frame. `beforeMembers` runs at the start of every
// update, before the members update: the place where the play state applies its rules (collide,
// overlap and the calls that follow), so tests put the same kind of calls there.
class EntityTestState : public flixel::FlxState {
  public:
    std::function<void()> beforeMembers;
    std::function<void()> afterMembers;

    void update(double elapsed) override;
};
