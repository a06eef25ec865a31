#include "game/run/TouchInput.h"

#include <algorithm>
#include <cmath>

#include "flixel/FlxG.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/input/FlxTouch.h"

namespace velmoor {

using flixel::FlxG;

namespace {

// A direction counts while the finger's offset leans within 67.5 degrees of it, so the pad has
// eight directions and a diagonal walks and climbs at once.
constexpr double LEAN = 0.38;  // sin(22.5 degrees)

double padDx() {
    return TouchInput::state.padFinger < 0 ? 0.0 : TouchInput::state.knobX;
}

double padDy() {
    return TouchInput::state.padFinger < 0 ? 0.0 : TouchInput::state.knobY;
}

bool leans(double along, double other) {
    const double length = std::hypot(along, other);
    return length >= TouchInput::PAD_DEAD && along > LEAN * length;
}

bool insidePicture(double x, double y) {
    return x >= 0 && y >= 0 && x < FlxG::width && y < FlxG::height;
}

// A finger within a few pixels of a button's box is on it: a fingertip is larger than the label.
bool onButton(TouchButton b, double x, double y) {
    constexpr double SLOP = 8;
    return std::abs(x - b.x) <= TouchInput::BUTTON_W / 2 + SLOP &&
           std::abs(y - b.y) <= TouchInput::BUTTON_H / 2 + SLOP;
}

// The pointer stays on the picture, as a mouse over the bars does.
void movePointer(const flixel::FlxTouchPoint& t) {
    FlxG::mouse.onMove(std::clamp(std::floor(t.screenX), 0.0, FlxG::width - 1.0),
                       std::clamp(std::floor(t.screenY), 0.0, FlxG::height - 1.0));
}

}  // namespace

bool TouchInput::left() {
    return leans(-padDx(), padDy());
}

bool TouchInput::right() {
    return leans(padDx(), padDy());
}

bool TouchInput::up() {
    return leans(-padDy(), padDx());
}

bool TouchInput::down() {
    return leans(padDy(), padDx());
}

bool TouchInput::jump() {
    return state.jumpFinger >= 0;
}

bool TouchInput::pause() {
    return state.pauseTapped;
}

bool TouchInput::menu() {
    return state.menuFinger >= 0;
}

bool TouchInput::onPause(double x, double y) {
    return controlsShown && onButton(PAUSE, x, y);
}

bool TouchInput::onMenu(double x, double y) {
    return controlsShown && menuShown && onButton(MENU, x, y);
}

bool TouchInput::onPad(double x, double y) {
    if (!controlsShown) {
        return false;
    }
    if (insidePicture(x, y)) {
        // A little past the ring, and the corner below and left of it.
        return std::hypot(x - PAD_X, y - PAD_Y) <= PAD_RADIUS * 1.5 || (x < PAD_X && y > PAD_Y);
    }
    // The bar to the left, or below the picture's left half (a phone held either way).
    return (x < 0 && y > FlxG::height * 0.25) || (y >= FlxG::height && x < FlxG::width / 2.0);
}

bool TouchInput::onJump(double x, double y) {
    if (!controlsShown) {
        return false;
    }
    if (insidePicture(x, y)) {
        return std::hypot(x - JUMP_X, y - JUMP_Y) <= JUMP_RADIUS * 1.5;
    }
    return (x >= FlxG::width && y > FlxG::height * 0.25) ||
           (y >= FlxG::height && x >= FlxG::width / 2.0);
}

void TouchInput::poll() {
    TouchState& s = state;
    // What the player touched last is the device in use. The real mouse is read before the
    // pointer finger moves it below.
    if (FlxG::keys.justPressed(flixel::FlxKey::ANY) || FlxG::mouse.justPressed() ||
        FlxG::mouse.justMovedOnScreen() ||
        FlxG::gamepads.anyButton(flixel::FlxInputState::JUST_PRESSED)) {
        s.usingTouch = false;
    }
    // Fingers that are gone (let go, or dropped when the focus went) give back what they held.
    auto gone = [](int finger) {
        const flixel::FlxTouchPoint* t = FlxG::touches.find(finger);
        return t == nullptr || !t->pressed();
    };
    if (s.padFinger >= 0 && gone(s.padFinger)) {
        s.padFinger = -1;
    }
    if (s.jumpFinger >= 0 && gone(s.jumpFinger)) {
        s.jumpFinger = -1;
    }
    if (s.pauseFinger >= 0 && gone(s.pauseFinger)) {
        s.pauseFinger = -1;
    }
    if (s.menuFinger >= 0 && gone(s.menuFinger)) {
        s.menuFinger = -1;
    }
    s.pauseTapped = false;
    if (s.pointerFinger >= 0 && gone(s.pointerFinger)) {
        s.pointerFinger = -1;
        if (FlxG::mouse.pressed()) {
            FlxG::mouse.onButtonUp();
        }
    }
    // The controls went away under a finger (the level ended): it lets go.
    if (!controlsShown) {
        s.padFinger = -1;
        s.jumpFinger = -1;
        s.pauseFinger = -1;
    }
    if (!controlsShown || !menuShown) {
        s.menuFinger = -1;
    }
    for (const flixel::FlxTouchPoint& t : FlxG::touches.list()) {
        if (t.justPressed()) {
            s.usingTouch = true;
            if (onPause(t.startX, t.startY)) {
                // Each finger that lands on it is one press, as a key's.
                if (s.pauseFinger < 0) {
                    s.pauseFinger = t.id;
                    s.pauseTapped = true;
                }
            } else if (onMenu(t.startX, t.startY)) {
                if (s.menuFinger < 0) {
                    s.menuFinger = t.id;
                }
            } else if (s.padFinger < 0 && onPad(t.startX, t.startY)) {
                s.padFinger = t.id;
                // On the ring the pad is where it is drawn; elsewhere (the bars, the corner) it
                // comes to the thumb.
                const bool onRing = std::hypot(t.startX - PAD_X, t.startY - PAD_Y) <= PAD_RADIUS;
                s.padX = onRing ? PAD_X : t.startX;
                s.padY = onRing ? PAD_Y : t.startY;
            } else if (s.jumpFinger < 0 && onJump(t.startX, t.startY)) {
                s.jumpFinger = t.id;
            } else if (s.pointerFinger < 0 && s.padFinger != t.id && s.jumpFinger != t.id) {
                s.pointerFinger = t.id;
                movePointer(t);
                FlxG::mouse.onButtonDown();
            }
        }
        if (t.id == s.padFinger) {
            s.knobX = t.screenX - s.padX;
            s.knobY = t.screenY - s.padY;
        } else if (t.id == s.pointerFinger && !t.justPressed()) {
            movePointer(t);
        }
    }
    FlxG::mouse.updatePosition();
}

}  // namespace velmoor
