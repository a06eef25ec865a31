#pragma once
#include <cstdint>
#include <vector>

#include "flixel/FlxSprite.h"
#include "game/run/Records.h"

namespace flixel {
class JsonWriter;
}

namespace velmoor {

// The archer of the best run, see-through, where he stood at the same update of that run. He is
// only drawn: he is in no group the rules test, makes no sound and never takes the crown.
class Ghost : public flixel::FlxSprite {
  public:
    // The settings key that remembers whether he is shown.
    static constexpr const char* SETTING = "show_ghost";
    static constexpr double ALPHA = 0.55;
    // His colours are washed this far (of 255) toward a cold pale blue: no one of this world.
    static constexpr uint32_t TINT = 0xD8ECFF;
    static constexpr uint32_t WASH = 150;

    // `path` is the best run's, one frame per update (empty: no ghost); it must outlive him.
    explicit Ghost(const std::vector<GhostFrame>* path);

    // Stands where the best run stood after its update `update` (1 = its first); beyond its
    // end (it had won by then) he is gone.
    void showUpdate(long long update);

    // Whether he is shown, as the settings say (shown unless turned off); toggle() flips and
    // remembers it.
    static bool enabled();
    static void toggle();

    void draw() override;
    // x, y (null while he has no place) and visible, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;

  private:
    const std::vector<GhostFrame>* path_;
    bool placed_ = false;
};

}  // namespace velmoor
