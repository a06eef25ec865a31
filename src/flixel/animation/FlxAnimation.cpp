/*
 * Steps a sprite through named lists of sheet frames and publishes the current one in frameIndex.
 * play() picks an entry and loads its clock into the controller's own fields, update() advances
 * that clock, and store() copies it back when an entry is left or inspected. An entry's timer,
 * curFrame and finished are therefore out of date while it runs, until store() is called.
 */
#include "flixel/animation/FlxAnimation.h"

#include <algorithm>

namespace flixel {

namespace {

// Accumulated frame times at 60 updates a second drift by a few ulps; a frame that is due up to
// this much early still advances, so a 10 fps animation steps on exactly every 6th update.
constexpr double TIME_EPSILON = 1e-9;

}  // namespace

void FlxAnimationController::add(const std::string& name, const std::vector<int>& frames,
                                 double frameRate, bool looped) {
    FlxAnimation anim;
    anim.name = name;
    anim.frames = frames;
    anim.frameRate = frameRate;
    anim.looped = looped;
    for (size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i].name == name) {
            // Replacing in place keeps the other entries at their positions, so current_ still
            // points at the right one.
            animations_[i] = anim;
            if (static_cast<int>(i) == current_) {
                current_ = -1;  // the running one was replaced; nothing plays until play()
                ticking_ = false;
            }
            return;
        }
    }
    animations_.push_back(anim);
}

void FlxAnimationController::play(const std::string& name, bool force, bool reversed, int frame) {
    int index = -1;
    for (size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i].name == name) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        // An unknown name is ignored, and whatever was playing carries on.
        return;
    }
    if (index == current_ && !force && !finished_ && reversed_ == reversed) {
        return;
    }
    // Must come before current_ and the clock change, or the outgoing animation's state would be
    // lost or written into the wrong entry.
    store();
    const FlxAnimation& anim = animations_[static_cast<size_t>(index)];
    current_ = index;
    reversed_ = reversed;
    finished_ = false;
    timer_ = 0;
    const int count = static_cast<int>(anim.frames.size());
    // An empty list counts as finished at once and leaves frameIndex alone. Going on would clamp
    // to an upper limit of -1 and index an empty vector.
    if (count == 0) {
        curFrame_ = 0;
        finished_ = true;
        ticking_ = false;
        return;
    }
    const int start = std::clamp(frame, 0, count - 1);
    // In reverse, the start frame is counted from the end: with 4 frames and a start of 1,
    // playback begins at index 2.
    curFrame_ = reversed ? count - 1 - start : start;
    shown_ = anim.frames[static_cast<size_t>(curFrame_)];
    frameIndex = shown_;
    duration_ = 1.0 / anim.frameRate;
    // A rate of zero or less shows the start frame and holds it, without counting as finished. The
    // duration is then never read.
    ticking_ = anim.frameRate > 0;
}

// current_ is kept, so name() still answers and a later play() of the same animation starts it
// over.
void FlxAnimationController::stop() {
    if (current_ >= 0) {
        finished_ = true;
        ticking_ = false;
    }
}

void FlxAnimationController::update(double elapsed) {
    if (!ticking_) {
        return;
    }
    timer_ += elapsed;
    if (!(timer_ + TIME_EPSILON >= duration_)) {
        frameIndex = shown_;  // most updates: the same frame a little longer
        return;
    }
    const FlxAnimation& anim = animations_[static_cast<size_t>(current_)];
    const int count = static_cast<int>(anim.frames.size());
    // One long update can pass several frames: at 10 frames a second, 0.25 seconds advances two
    // frames and leaves 0.05 on the timer, so the remainder counts towards the next one.
    while (!finished_ && timer_ + TIME_EPSILON >= duration_) {
        timer_ -= duration_;
        const bool atEnd = reversed_ ? curFrame_ == 0 : curFrame_ == count - 1;
        if (!atEnd) {
            curFrame_ += reversed_ ? -1 : 1;
        } else if (anim.looped) {
            curFrame_ = reversed_ ? count - 1 : 0;
        } else {
            finished_ = true;  // rests on its last frame
            ticking_ = false;
            timer_ = 0;
        }
    }
    shown_ = anim.frames[static_cast<size_t>(curFrame_)];
    frameIndex = shown_;
}

void FlxAnimationController::store() const {
    if (current_ >= 0) {
        FlxAnimation& anim = animations_[static_cast<size_t>(current_)];
        anim.timer = timer_;
        anim.curFrame = curFrame_;
        anim.finished = finished_;
    }
}

std::string FlxAnimationController::name() const {
    return current_ < 0 ? std::string() : animations_[static_cast<size_t>(current_)].name;
}

const FlxAnimation* FlxAnimationController::curAnim() const {
    if (current_ < 0) {
        return nullptr;
    }
    store();
    // Points into the vector, so it must not be kept across an add(), which may move the entries.
    return &animations_[static_cast<size_t>(current_)];
}

bool FlxAnimationController::finished() const {
    return current_ < 0 || finished_;
}

bool FlxAnimationController::exists(const std::string& name) const {
    return std::any_of(animations_.begin(), animations_.end(),
                       [&](const FlxAnimation& a) { return a.name == name; });
}

}  // namespace flixel
