#pragma once
#include <string>

namespace flixel {
class FlxBitmapText;
}

// The time of one attempt at a level, in updates from its first: it runs while the attempt is
// played and stops on the win (or the death). Shown small in the top right corner when the
// player wants it (the clock key, remembered in the settings).
class LevelClock {
  public:
    // The settings key that remembers whether it is shown.
    static constexpr const char* SETTING = "show_clock";

    long long updates = 0;
    bool running = true;

    // One update of the attempt.
    void tick() {
        if (running) {
            ++updates;
        }
    }
    void stop() { running = false; }

    // Seconds with hundredths: 1534 updates read "25.56".
    static std::string format(long long updates);

    // Whether it is shown, as the settings say; toggle() flips and remembers it.
    static bool shown();
    static void toggle();

    // Draws it in the top right corner, if shown.
    void draw();

  private:
    flixel::FlxBitmapText* text_ = nullptr;
};
