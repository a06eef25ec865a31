#pragma once
#include <memory>
#include <vector>

#include "flixel/FlxBasic.h"

namespace flixel {

// Owns objects until it is cleared; clears destroy them in reverse order of adoption. The current
// state's arena holds everything made while that state is current (see FlxG::make).
class FlxArena {
  public:
    FlxArena() = default;
    FlxArena(const FlxArena&) = delete;
    FlxArena& operator=(const FlxArena&) = delete;
    ~FlxArena() { clear(); }

    template <typename T>
    T* adopt(T* object) {
        objects_.emplace_back(object);
        return object;
    }
    void clear() {
        while (!objects_.empty()) {
            // Pop first, so that a destructor never sees itself in the list.
            std::unique_ptr<FlxDestroyable> last = std::move(objects_.back());
            objects_.pop_back();
            last.reset();
        }
    }
    size_t size() const { return objects_.size(); }

  private:
    std::vector<std::unique_ptr<FlxDestroyable>> objects_;
};

}  // namespace flixel
