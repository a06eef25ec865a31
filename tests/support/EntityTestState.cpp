/*
 * Wraps the members' update in two optional hooks; unset ones are skipped.
 */
#include "support/EntityTestState.h"

void EntityTestState::update(double elapsed) {
    if (beforeMembers) {
        beforeMembers();
    }
    FlxState::update(elapsed);
    if (afterMembers) {
        afterMembers();
    }
}
