#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "flixel/FlxBasic.h"

namespace flixel {

class FlxTimer;

// Advances every running timer once per frame, inside the frame loop (FlxG::timers).
class FlxTimerManager {
  public:
    FlxTimerManager() = default;
    FlxTimerManager(const FlxTimerManager&) = delete;
    FlxTimerManager& operator=(const FlxTimerManager&) = delete;
    // Lets go of the timers still registered, so that they never reach back into a dead manager.
    ~FlxTimerManager();

    // Advances the timers registered when the call starts; timers started by a callback wait for
    // the next update. Callbacks may cancel, start or destroy any timer.
    void update(double elapsed);
    void add(FlxTimer* timer);
    // While false, update() advances nothing: the timers stand still (a game's own pause).
    bool active = true;
    void remove(FlxTimer* timer);
    // Cancels every timer (they stay owned by whoever made them).
    void clear();
    // Number of timers registered (running).
    size_t size() const;
    // Called by the frame loop as an update begins. A timer started after this and before this
    // update's update() call skips that call: the update that starts a timer is its moment zero,
    // so its first period is as long as every later one.
    void beginFrame() { frameOpen_ = true; }

  private:
    friend class FlxTimer;
    std::vector<FlxTimer*> timers_;  // null slots are timers removed during update()
    bool updating_ = false;
    bool frameOpen_ = false;
};

// A countdown that calls back after `time` seconds, `loops` times (0 = for ever, until cancel()).
// Make it with FlxG::make<FlxTimer>() so that the state owns it.
class FlxTimer : public FlxDestroyable {
  public:
    using Callback = std::function<void(FlxTimer&)>;
    explicit FlxTimer(FlxTimerManager* manager = nullptr);  // null: the global FlxG::timers
    ~FlxTimer() override;

    // (Re)starts the timer. Returns itself.
    FlxTimer& start(double time = 1, Callback onComplete = {}, int loops = 1);
    // Stops it and takes it off its manager.
    void cancel();
    void reset(double newTime = -1);

    double time = 0;
    int loops = 0;
    bool active = false;
    bool finished = false;
    Callback onComplete;

    int elapsedLoops() const { return elapsedLoops_; }
    int loopsLeft() const { return loops - elapsedLoops_; }
    double elapsedTime() const { return timeCounter_; }
    double timeLeft() const { return time - timeCounter_; }

    // Called by the manager. The time left over after a loop carries into the next one.
    void update(double elapsed);

  private:
    friend class FlxTimerManager;
    FlxTimerManager* manager_;
    double timeCounter_ = 0;
    int elapsedLoops_ = 0;
    bool registered_ = false;
    bool startedThisUpdate_ = false;  // started earlier in the update its manager is about to run
    // Cleared by the destructor, so that update() notices when a callback destroyed the timer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace flixel
