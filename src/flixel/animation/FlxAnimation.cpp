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
            animations_[i] = anim;
            if (static_cast<int>(i) == current_) {
                current_ = -1;  // the running one was replaced; nothing plays until play()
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
        return;
    }
    FlxAnimation& anim = animations_[static_cast<size_t>(index)];
    if (index == current_ && !force && !anim.finished && reversed_ == reversed) {
        return;
    }
    current_ = index;
    reversed_ = reversed;
    anim.finished = false;
    anim.timer = 0;
    const int count = static_cast<int>(anim.frames.size());
    if (count == 0) {
        anim.curFrame = 0;
        anim.finished = true;
        return;
    }
    const int start = std::clamp(frame, 0, count - 1);
    anim.curFrame = reversed ? count - 1 - start : start;
    frameIndex = anim.frames[static_cast<size_t>(anim.curFrame)];
}

void FlxAnimationController::stop() {
    if (current_ >= 0) {
        animations_[static_cast<size_t>(current_)].finished = true;
    }
}

void FlxAnimationController::update(double elapsed) {
    if (current_ < 0) {
        return;
    }
    FlxAnimation& anim = animations_[static_cast<size_t>(current_)];
    const int count = static_cast<int>(anim.frames.size());
    if (anim.finished || count == 0 || anim.frameRate <= 0) {
        return;
    }
    const double duration = 1.0 / anim.frameRate;
    anim.timer += elapsed;
    while (!anim.finished && anim.timer + TIME_EPSILON >= duration) {
        anim.timer -= duration;
        const bool atEnd = reversed_ ? anim.curFrame == 0 : anim.curFrame == count - 1;
        if (!atEnd) {
            anim.curFrame += reversed_ ? -1 : 1;
        } else if (anim.looped) {
            anim.curFrame = reversed_ ? count - 1 : 0;
        } else {
            anim.finished = true;  // rests on its last frame
            anim.timer = 0;
        }
    }
    frameIndex = anim.frames[static_cast<size_t>(anim.curFrame)];
}

std::string FlxAnimationController::name() const {
    return current_ < 0 ? std::string() : animations_[static_cast<size_t>(current_)].name;
}

const FlxAnimation* FlxAnimationController::curAnim() const {
    return current_ < 0 ? nullptr : &animations_[static_cast<size_t>(current_)];
}

bool FlxAnimationController::finished() const {
    return current_ < 0 || animations_[static_cast<size_t>(current_)].finished;
}

bool FlxAnimationController::exists(const std::string& name) const {
    return std::any_of(animations_.begin(), animations_.end(),
                       [&](const FlxAnimation& a) { return a.name == name; });
}

}  // namespace flixel
