#pragma once
#include <string>
#include <vector>

namespace flixel {

// One named sequence of frame indices.
struct FlxAnimation {
    std::string name;
    std::vector<int> frames;
    double frameRate = 30;
    bool looped = true;
    bool finished = false;
    int curFrame = 0;  // index into `frames`
    double timer = 0;
};

// The animations of one sprite. Frame timing uses the elapsed time handed to update().
class FlxAnimationController {
  public:
    void add(const std::string& name, const std::vector<int>& frames, double frameRate = 30,
             bool looped = true);
    // Plays an animation. Playing the running one again without force changes nothing; a finished
    // non-looped one restarts; force restarts from `frame` (default the first).
    void play(const std::string& name, bool force = false, bool reversed = false, int frame = 0);
    // Marks the current animation finished; it stays on the frame it shows.
    void stop();
    void update(double elapsed);

    // Name of the current animation, or "" when none has played.
    std::string name() const;
    // The current animation (null when none has played), its timer and frame as of this call.
    const FlxAnimation* curAnim() const;
    // Whether the current animation has finished (true when none has played).
    bool finished() const;
    bool exists(const std::string& name) const;

    // The sheet frame shown now (the sprite's `frame`); settable when no animation runs.
    int frameIndex = 0;

  private:
    // Copies the running animation's clock and frame (kept here) into its entry.
    void store() const;

    // The running animation's clock and frame live here rather than in its entry, so that an
    // update, which runs for every sprite every frame, reads only these few bytes (beside
    // `frameIndex`) when the frame does not change.
    int shown_ = 0;  // the sheet frame at curFrame_
    double timer_ = 0;
    double duration_ = 0;  // seconds per frame
    int curFrame_ = 0;
    bool ticking_ = false;  // an animation runs, has not finished, has frames and a frame rate
    bool finished_ = false;
    bool reversed_ = false;
    int current_ = -1;
    mutable std::vector<FlxAnimation> animations_;
};

}  // namespace flixel
