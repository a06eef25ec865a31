#pragma once
#include <functional>
#include <vector>

namespace flixel {

// A list of listeners called in the order they were added.
class FlxSignal {
  public:
    using Listener = std::function<void()>;
    void add(Listener listener) { listeners_.push_back(std::move(listener)); }
    void removeAll() { listeners_.clear(); }
    void dispatch() const {
        // Copy so that a listener may add listeners without invalidating the loop.
        const auto snapshot = listeners_;
        for (const auto& l : snapshot) {
            l();
        }
    }
    size_t size() const { return listeners_.size(); }

  private:
    std::vector<Listener> listeners_;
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
