/*
 * Tracks the pointer and its button from update to update, and works out whether the game's own
 * cursor is drawn. Events store screen coordinates and button changes; updatePosition() then adds
 * the camera scroll and compares the result with what advance() saved, which gives the movement
 * flags. The order is therefore advance(), events, updatePosition(). Separately, each pointer
 * setter stores one fact and has decide() fold them all into `visible`, which drawCursor() obeys.
 */
#include "flixel/input/FlxMouse.h"

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/input/FlxInputStatus.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "platform/Renderer.h"

namespace flixel {

bool FlxMouse::pressed() const {
    return enabled && FlxInputStatus::held(state_);
}
bool FlxMouse::justPressed() const {
    return enabled && state_ == FlxInputState::JUST_PRESSED;
}
bool FlxMouse::justReleased() const {
    return enabled && state_ == FlxInputState::JUST_RELEASED;
}
bool FlxMouse::justCancelled() const {
    return enabled && cancelled_;
}
bool FlxMouse::justMoved() const {
    return enabled && moved_;
}
bool FlxMouse::justMovedOnScreen() const {
    return enabled && movedOnScreen_;
}

void FlxMouse::load(const std::string& imagePath, double scale, int offsetX, int offsetY) {
    // The cursor outlives every state, so its picture must survive the cache's state-switch purge.
    FlxGraphic* graphic = FlxG::bitmap.fromFile(imagePath);
    graphic->persist = true;
    cursorPath_ = imagePath;
    cursorScale_ = scale;
    cursorOffsetX_ = offsetX;
    cursorOffsetY_ = offsetY;
}

void FlxMouse::unload() {
    cursorPath_.clear();
}

void FlxMouse::drawCursor() {
    if (!visible || cursorPath_.empty() || FlxG::renderer == nullptr) {
        return;
    }
    // Looked up by path at each draw; a stored pointer could outlive the graphic when the cache is
    // emptied.
    FlxGraphic* graphic = FlxG::bitmap.get(cursorPath_);
    if (graphic == nullptr) {
        // Someone emptied the whole cache; the cursor is still wanted.
        graphic = FlxG::bitmap.fromFile(cursorPath_);
        graphic->persist = true;
    }
    platform::Texture* texture = graphic->texture();
    if (texture == nullptr) {
        return;
    }
    platform::DrawQuad quad;
    quad.srcW = graphic->width();
    quad.srcH = graphic->height();
    // The offset is in screen pixels and is not scaled: with scale 2 and offset -8 the picture
    // still shifts by 8, not 16.
    quad.dstX = static_cast<float>(screenX + cursorOffsetX_);
    quad.dstY = static_cast<float>(screenY + cursorOffsetY_);
    quad.dstW = static_cast<float>(graphic->width() * cursorScale_);
    quad.dstH = static_cast<float>(graphic->height() * cursorScale_);
    FlxG::renderer->draw(*texture, quad);
}

// The world position x, y stays at its old value until updatePosition() runs.
void FlxMouse::onMove(double gameX, double gameY) {
    screenX = gameX;
    screenY = gameY;
}

void FlxMouse::onButtonDown() {
    FlxInputStatus::setDown(state_, true);
}

void FlxMouse::onButtonUp() {
    FlxInputStatus::setDown(state_, false);
}

// Clearing aimInstead_ leaves `visible` as it was; the next setter to call decide() brings it up
// to date.
void FlxMouse::advance() {
    FlxInputStatus::advance(state_);
    cancelled_ = false;
    // The aim stands in for the pointer only in the updates that show it.
    aimInstead_ = false;
    lastX_ = x;
    lastY_ = y;
    lastScreenX_ = screenX;
    lastScreenY_ = screenY;
}

void FlxMouse::updatePosition() {
    double scrollX = 0;
    double scrollY = 0;
    if (FlxG::camera != nullptr) {
        scrollX = FlxG::camera->scroll.x;
        scrollY = FlxG::camera->scroll.y;
    }
    x = screenX + scrollX;
    y = screenY + scrollY;
    // If the scroll goes from 0 to 5 under a pointer resting at 100, x goes from 100 to 105:
    // moved_ is true, movedOnScreen_ false.
    moved_ = x != lastX_ || y != lastY_;
    movedOnScreen_ = screenX != lastScreenX_ || screenY != lastScreenY_;
}

// Bypasses setDown() so that justReleased() stays false; an up event arriving later finds the
// button not held and changes nothing.
void FlxMouse::reset() {
    state_ = FlxInputState::RELEASED;
    cancelled_ = true;
}

void FlxMouse::setMousePlay(bool inUse) {
    mousePlay_ = inUse;
    decide();
}

void FlxMouse::aimShownInstead() {
    aimInstead_ = true;
    decide();
}

void FlxMouse::setPaused(bool paused) {
    paused_ = paused;
    decide();
}

void FlxMouse::setFocusPaused(bool paused) {
    focusPaused_ = paused;
    decide();
}

void FlxMouse::setOverBars(bool over) {
    overBars_ = over;
    decide();
}

void FlxMouse::decide() {
    // Paused or over the black bars the desktop's pointer shows, so the game's does not.
    visible = mousePlay_ && !aimInstead_ && !paused_ && !focusPaused_ && !overBars_;
}

// Not simply the opposite of `visible`: when mousePlay_ is false and nothing here applies, neither
// pointer shows.
bool FlxMouse::systemCursorShown() const {
    return paused_ || focusPaused_ || overBars_ || cursorPath_.empty();
}

// The saved positions are zeroed too, otherwise the next updatePosition() would report the jump to
// (0, 0) as movement.
void FlxMouse::resetPosition() {
    x = y = screenX = screenY = 0;
    lastX_ = lastY_ = 0;
    lastScreenX_ = lastScreenY_ = 0;
    moved_ = movedOnScreen_ = false;
}

}  // namespace flixel
