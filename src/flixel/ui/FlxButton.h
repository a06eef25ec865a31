#pragma once
#include <algorithm>
#include <array>
#include <functional>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/math/FlxPoint.h"
#include "flixel/ui/FlxButtonEvent.h"

namespace flixel {

class FlxGraphic;

// The look every button starts with: a shared 80 x 80 sheet of four 80 x 20 frames (normal,
// highlight, pressed, disabled), made once and kept in the bitmap cache for the whole run.
FlxGraphic* defaultButtonGraphic();

namespace FlxButtonStatus {
constexpr int NORMAL = 0;
constexpr int HIGHLIGHT = 1;
constexpr int PRESSED = 2;
constexpr int DISABLED = 3;
}  // namespace FlxButtonStatus

// A sprite that reacts to the mouse: hover highlights it, a press over it presses it, and the
// release over it fires onUp. It shows the frame of its status and draws its label (not owned)
// on top, at labelOffsets[status] from its corner with labelAlphas[status].
template <typename T>
class FlxTypedButton : public FlxSprite {
  public:
    FlxTypedButton(double px = 0, double py = 0, std::function<void()> onClick = {})
        : FlxSprite(px, py) {
        onUp.callback = std::move(onClick);
        loadGraphic(defaultButtonGraphic(), true, 80, 20);
        labelOffsets = {FlxPoint(0, 0), FlxPoint(0, 0), FlxPoint(0, 1), FlxPoint(0, 0)};
        labelAlphas = {0.8, 1.0, 0.5, 0.3};
    }

    T* label = nullptr;  // not owned: the state owns it
    std::array<FlxPoint, 4> labelOffsets;
    std::array<double, 4> labelAlphas;
    FlxButtonEvent onUp;    // the mouse button is released over the button
    FlxButtonEvent onOver;  // the mouse moves onto the button while it is normal
    FlxButtonEvent onDown;  // the mouse button goes down over the button
    FlxButtonEvent onOut;   // the mouse leaves the button

    int status() const { return status_; }
    // Stores the status and brings the frame and the label's place and opacity in line with it.
    virtual void setStatus(int value) {
        status_ = value;
        syncLook();
    }

    void update(double elapsed) override {
        FlxSprite::update(elapsed);
        if (visible) {
            updateButton();
        }
        syncLook();
        if (label != nullptr && label->exists && label->active) {
            label->update(elapsed);
            placeLabel();
        }
    }

    void draw() override {
        syncLook();
        FlxSprite::draw();
        if (label != nullptr && label->exists && label->visible) {
            placeLabel();
            label->draw();
        }
    }

    // Whether the mouse pointer is over the button's box. The pointer is taken in the button's
    // own space, so a button fixed to the screen (scrollFactor 0) works under a scrolled camera.
    bool checkMouseOverlap() const {
        double mx = FlxG::mouse.x;
        double my = FlxG::mouse.y;
        if (FlxG::camera != nullptr) {
            mx -= FlxG::camera->scroll.x * (1 - scrollFactor.x);
            my -= FlxG::camera->scroll.y * (1 - scrollFactor.y);
        }
        return mx >= x && mx < x + width && my >= y && my < y + height;
    }

    // The per-frame mouse logic: hover, press, release over the button, leaving it.
    virtual void updateButton() {
        if (status_ == FlxButtonStatus::DISABLED) {
            return;
        }
        if (!checkMouseOverlap()) {
            if (status_ != FlxButtonStatus::NORMAL) {
                setStatus(FlxButtonStatus::NORMAL);
                onOut.fire();
            }
            return;
        }
        if (status_ == FlxButtonStatus::NORMAL) {
            setStatus(FlxButtonStatus::HIGHLIGHT);
            onOver.fire();
        }
        if (FlxG::mouse.justPressed()) {
            setStatus(FlxButtonStatus::PRESSED);
            onDown.fire();
        } else if (FlxG::mouse.justReleased() && status_ == FlxButtonStatus::PRESSED) {
            setStatus(FlxButtonStatus::HIGHLIGHT);
            onUp.fire();
        }
    }

  protected:
    int status_ = FlxButtonStatus::NORMAL;

  private:
    int index() const { return std::clamp(status_, 0, 3); }
    void syncLook() {
        if (numFrames() > 0) {
            setFrame(std::min(index(), numFrames() - 1));
        }
    }
    void placeLabel() {
        const FlxPoint& o = labelOffsets[static_cast<size_t>(index())];
        label->x = x + o.x;
        label->y = y + o.y;
        label->alpha = labelAlphas[static_cast<size_t>(index())];
        label->scrollFactor = scrollFactor;
    }
};

}  // namespace flixel
