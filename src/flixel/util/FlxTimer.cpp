#include "flixel/util/FlxTimer.h"

#include <algorithm>

#include "flixel/FlxG.h"

namespace flixel {

namespace {

// Summing 1/60 sixty times misses 1.0 by a few ulps; a loop due this much early still fires, so a
// 1 s timer at 60 updates a second fires on exactly every 60th update.
constexpr double TIME_EPSILON = 1e-9;
// Periods below this fire once per update instead of many times (and never spin).
constexpr double MIN_PERIOD = 1e-6;

}  // namespace

FlxTimerManager::~FlxTimerManager() {
    for (FlxTimer* t : timers_) {
        if (t != nullptr) {
            t->registered_ = false;
            t->manager_ = nullptr;
        }
    }
}

void FlxTimerManager::update(double elapsed) {
    if (!active) {
        return;
    }
    const bool outer = !updating_;
    updating_ = true;
    const size_t count = timers_.size();
    for (size_t i = 0; i < count && i < timers_.size(); ++i) {
        FlxTimer* t = timers_[i];
        if (t != nullptr && t->active) {
            t->update(elapsed);
        }
    }
    if (outer) {
        updating_ = false;
        frameOpen_ = false;
        timers_.erase(std::remove(timers_.begin(), timers_.end(), nullptr), timers_.end());
    }
}

void FlxTimerManager::add(FlxTimer* timer) {
    if (timer == nullptr || std::find(timers_.begin(), timers_.end(), timer) != timers_.end()) {
        return;
    }
    timers_.push_back(timer);
    timer->registered_ = true;
}

void FlxTimerManager::remove(FlxTimer* timer) {
    auto it = std::find(timers_.begin(), timers_.end(), timer);
    if (timer == nullptr || it == timers_.end()) {
        return;
    }
    timer->registered_ = false;
    if (updating_) {
        *it = nullptr;  // the update loop is walking the list; it compacts afterwards
    } else {
        timers_.erase(it);
    }
}

void FlxTimerManager::clear() {
    for (FlxTimer*& t : timers_) {
        if (t != nullptr) {
            t->active = false;
            t->finished = true;
            t->registered_ = false;
            t = nullptr;
        }
    }
    if (!updating_) {
        timers_.clear();
    }
}

size_t FlxTimerManager::size() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(),
                                             [](const FlxTimer* t) { return t != nullptr; }));
}

FlxTimer::FlxTimer(FlxTimerManager* manager) : manager_(manager ? manager : &FlxG::timers) {}

FlxTimer::~FlxTimer() {
    *alive_ = false;
    if (registered_ && manager_ != nullptr) {
        manager_->remove(this);
    }
}

FlxTimer& FlxTimer::start(double newTime, Callback callback, int newLoops) {
    time = newTime;
    loops = newLoops < 0 ? 0 : newLoops;
    onComplete = std::move(callback);
    active = true;
    finished = false;
    timeCounter_ = 0;
    elapsedLoops_ = 0;
    // Started by the state's update (or anything else before the timers' turn in this update):
    // this update's time passed before the start, so it must not count.
    startedThisUpdate_ = manager_ != nullptr && manager_->frameOpen_ && !manager_->updating_;
    if (!registered_ && manager_ != nullptr) {
        manager_->add(this);
    }
    return *this;
}

void FlxTimer::cancel() {
    finished = true;
    active = false;
    if (registered_ && manager_ != nullptr) {
        manager_->remove(this);
    }
}

void FlxTimer::reset(double newTime) {
    start(newTime < 0 ? time : newTime, onComplete, loops);
}

void FlxTimer::update(double elapsed) {
    if (!active || finished) {
        return;
    }
    if (startedThisUpdate_) {
        startedThisUpdate_ = false;
        return;
    }
    const std::shared_ptr<bool> alive = alive_;
    timeCounter_ += elapsed;
    const bool tiny = time < MIN_PERIOD;
    while (active && !finished && (tiny || timeCounter_ + TIME_EPSILON >= time)) {
        timeCounter_ = tiny ? 0 : std::max(0.0, timeCounter_ - time);
        ++elapsedLoops_;
        if (loops > 0 && elapsedLoops_ >= loops) {
            finished = true;
        }
        const int loopsBefore = elapsedLoops_;
        const Callback callback = onComplete;  // the callback may replace onComplete
        if (callback) {
            callback(*this);
        }
        if (!*alive) {
            return;  // the callback destroyed this timer
        }
        if (tiny || elapsedLoops_ < loopsBefore) {
            break;  // once per update, or the callback restarted the timer
        }
    }
    if (finished) {
        active = false;
        if (registered_ && manager_ != nullptr) {
            manager_->remove(this);
        }
    }
}

}  // namespace flixel
