#pragma once
#include <deque>
#include <functional>

namespace flixel {

// A list of listeners called in the order they were added.
class FlxSignal {
  public:
    using Listener = std::function<void()>;
    void add(Listener listener) { listeners_.push_back(std::move(listener)); }
    // Inside a dispatch the listeners still to come are skipped and the list empties after it.
    void removeAll() {
        if (dispatching_) {
            clearAfterDispatch_ = true;
        } else {
            listeners_.clear();
        }
    }
    void dispatch() {
        // Listeners added meanwhile wait for the next dispatch. A deque keeps every listener where
        // it is while the list grows, so the one running stays valid without copying the list.
        const bool outer = !dispatching_;
        dispatching_ = true;
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count && !clearAfterDispatch_; ++i) {
            listeners_[i]();
        }
        if (outer) {
            dispatching_ = false;
            if (clearAfterDispatch_) {
                clearAfterDispatch_ = false;
                listeners_.clear();
            }
        }
    }
    size_t size() const { return clearAfterDispatch_ ? 0 : listeners_.size(); }

  private:
    std::deque<Listener> listeners_;
    bool dispatching_ = false;
    bool clearAfterDispatch_ = false;
};

// The framework's global signals.
struct FlxSignals {
    FlxSignal preUpdate;        // before the state update of every frame (after input is applied)
    FlxSignal postUpdate;       // after the state update, timers, sounds and camera
    FlxSignal preStateSwitch;   // just before the old state is destroyed
    FlxSignal postStateSwitch;  // just after the new state's create()
    FlxSignal focusLost;
    FlxSignal focusGained;
};

}  // namespace flixel
