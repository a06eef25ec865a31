/*
 * Shows the three shipped levels with their Enter buttons and, under each level already won, a
 * crown with its records. Choosing a level stops the menu music, clears what an earlier visit left
 * in shared state, and switches to the play state with the level's number. The records are read
 * when the screen is created, so they are as fresh as the last visit. The trace reports the same
 * figures from the same records.
 */
#include "game/screens/LevelSelect.h"

#include <cmath>
#include <cstdint>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/util/FlxJson.h"
#include "game/level/Levels.h"
#include "game/run/Records.h"
#include "game/screens/Button.h"
#include "game/screens/LevelClock.h"
#include "game/screens/MenuNav.h"
#include "game/screens/MenuState.h"
#include "game/screens/MenuTrace.h"
#include "game/screens/PixelText.h"
#include "game/screens/PlayState.h"

using flixel::FlxG;
using velmoor::Button;

// The screen has a button and a launch action of its own for each shipped level.
static_assert(Levels::count() == 3, "LevelSelect's buttons and launch actions are one per level");

namespace {

// Where each level's records sit: centred under its picture, above its button.
struct RecordPlace {
    // The middle of crown, gap and text taken together; y is the top of both.
    double centreX;
    double y;
};
constexpr RecordPlace RECORD_PLACES[Records::LEVELS] = {{215, 227}, {440, 227}, {325, 433}};
constexpr uint32_t RECORD_COLOR = 0xFFF6EED8;  // parchment white, as the play captions
constexpr double CROWN_GAP = 4;

}  // namespace

// Each character of ROWS becomes one pixel: # the rim, o the gold, x a red stone, and anything
// else transparent. W and H must match the drawing, since they bound the reads into ROWS.
flixel::FlxSprite* LevelSelect::makeCrownMark(double x, double y) {
    // Gold with a dark rim, three points and a band.
    static constexpr const char* ROWS[] = {
        "#...#...#..", "#o#.#o#.#o#", "#oo#ooo#oo#", "#ooooooooo#",
        "#oxoooxoox#", "#ooooooooo#", "###########", "...........",
    };
    constexpr int W = 11;
    constexpr int H = 8;
    flixel::BitmapData picture(W, H);
    for (int row = 0; row < H; ++row) {
        for (int col = 0; col < W; ++col) {
            const char c = ROWS[row][col];
            const uint32_t colour = c == '#'   ? 0xFF3A2410
                                    : c == 'o' ? 0xFFF2C230
                                    : c == 'x' ? 0xFFC8283C
                                               : 0x00000000;
            picture.setPixel(col, row, colour);
        }
    }
    auto* mark = FlxG::make<flixel::FlxSprite>(x, y);
    mark->loadGraphic(FlxG::bitmap.add(std::move(picture), true));
    return mark;
}

// The deaths part opens with a comma, so it counts on a best time standing before it; addRecords
// asks only for records that have one. Zero deaths is a figure of its own and reads "no deaths",
// while a missing count adds nothing.
std::string LevelSelect::recordText(const LevelRecord& record) {
    std::string text = record.best ? "Best " + LevelClock::format(*record.best) : "";
    if (record.fewestDeaths) {
        const int d = *record.fewestDeaths;
        text += d == 0   ? ", no deaths"
                : d == 1 ? ", 1 death"
                         : ", " + std::to_string(d) + " deaths";
    }
    return text;
}

void LevelSelect::addRecords() {
    for (int n = 1; n <= Records::LEVELS; ++n) {
        // Levels count from 1 here, while RECORD_PLACES counts from 0. The result is used without
        // a check, so there must be a record object for each level up to LEVELS, even one never
        // won.
        const LevelRecord& record = *Records::current.level(n);
        if (!record.best) {
            continue;  // nothing yet: the screen as it always was
        }
        const RecordPlace& place = RECORD_PLACES[n - 1];
        auto* text = velmoor::PixelText::create(recordText(record));
        text->textColor = RECORD_COLOR;
        // 11 is the crown's width. With a text 100 wide the whole is 115; for level 1, floor(215 -
        // 57.5) = 157 is the crown's left edge and the text starts at 157 + 11 + 4 = 172. The
        // floor keeps both on whole pixels.
        const double width = text->width + CROWN_GAP + 11;
        const double left = std::floor(place.centreX - width / 2);
        text->setPosition(left + 11 + CROWN_GAP, place.y);
        add(makeCrownMark(left, place.y));
        add(text);
    }
}

// The background is added first so that all else draws over it, and the navigator last so that the
// buttons update before it.
void LevelSelect::create() {
    backgroundImage = FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/level.png");
    add(backgroundImage);
    // Each "Enter" under its level's picture.
    auto enter = [](const ShippedLevel& level, std::function<void()> launch) {
        return FlxG::make<Button>(level.enter.x, level.enter.y, "Enter", std::move(launch));
    };
    level1Button = enter(Levels::SHIPPED[0], [this] { launchLevel1(); });
    level2Button = enter(Levels::SHIPPED[1], [this] { launchLevel2(); });
    level3Button = enter(Levels::SHIPPED[2], [this] { launchLevel3(); });
    backButton = FlxG::make<Button>(550, 450, "Back", [this] { backMenu(); });
    add(level1Button);
    add(level2Button);
    add(level3Button);
    add(backButton);
    addRecords();
    // The order of this list matters: the first button starts focused, and on equal distances the
    // earlier one wins the move.
    nav_ = FlxG::make<velmoor::MenuNav>(
        std::vector<Button*>{level1Button, level2Button, level3Button, backButton},
        [this] { backMenu(); });
    add(nav_);
}

void LevelSelect::launchLevel1() {
    launchLevel(Levels::SHIPPED[0].number);
}
void LevelSelect::launchLevel2() {
    launchLevel(Levels::SHIPPED[1].number);
}
void LevelSelect::launchLevel3() {
    launchLevel(Levels::SHIPPED[2].number);
}

// The three launch actions meet here. What the play state reads from shared state has to be set
// before the switch is asked for.
void LevelSelect::launchLevel(int level) {
    if (FlxG::sound.music != nullptr) {
        // Stopping the music also lets the main menu start it again later, because startMusic
        // leaves a playing track alone.
        FlxG::sound.music->stop();
    }
    // A level chosen here is a shipped one, even if the run started with a player's own map.
    PlayState::mapFile.clear();
    // Deaths from an earlier visit must not count against the level chosen now.
    Records::deathsThisVisit = 0;
    FlxG::switchTo<PlayState>(level);
}

void LevelSelect::backMenu() {
    // The music is left running, so the main menu carries on with it without a restart.
    FlxG::switchTo<MenuState>();
}

void LevelSelect::writeTrace(flixel::JsonWriter& out) const {
    writeButtonsTrace(out, nav_);
    // One entry per level: the record's figure, or null while it has none.
    auto perLevel = [&out](const char* key, auto figure) {
        out.key(key).beginArray();
        for (int n = 1; n <= Records::LEVELS; ++n) {
            // The test is whether a figure exists, not whether it is nonzero: a level won with no
            // deaths writes 0, and one never won writes null.
            if (const auto value = figure(*Records::current.level(n))) {
                out.value(static_cast<int64_t>(*value));
            } else {
                out.null();
            }
        }
        out.endArray();
    };
    perLevel("best", [](const LevelRecord& r) { return r.best; });
    perLevel("fewestDeaths", [](const LevelRecord& r) { return r.fewestDeaths; });
}
