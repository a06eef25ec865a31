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
    const FlxAnimation* curAnim() const;
    // Whether the current animation has finished (true when none has played).
    bool finished() const;
    // The sheet frame shown now (the sprite's `frame`); settable when no animation runs.
    int frameIndex = 0;
    bool exists(const std::string& name) const;

  private:
    std::vector<FlxAnimation> animations_;
    int current_ = -1;
    bool reversed_ = false;
};

}  // namespace flixel
