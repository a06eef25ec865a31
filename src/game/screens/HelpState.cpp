/*
 * Builds the instructions screen: a picture, a Back button, and three panels for controller, touch
 * and keyboard, whose visibility is chosen anew on each update from the input in use. Keys changed
 * in the settings are written over the picture once, when the screen is created, so a later change
 * would show only on the next visit. The same texts are collected in keyLines, which the trace
 * reports.
 */
#include "game/screens/HelpState.h"

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/input/FlxKey.h"
#include "flixel/input/FlxTouch.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/util/FlxJson.h"
#include "game/run/Controls.h"
#include "game/screens/Button.h"
#include "game/screens/MenuNav.h"
#include "game/screens/MenuState.h"
#include "game/screens/MenuTrace.h"
#include "game/screens/PixelText.h"
#include "game/screens/TouchHelp.h"

using flixel::FlxG;

namespace {

// One entry per row of the panel; an empty string leaves a blank row under the heading.
constexpr std::array<const char*, 8> GAMEPAD_LINES = {
    "Controller:",       "",
    "Stick  Move/Climb", "LT / A  Jump",
    "R-Stick  Aim",      "RT (hold)  Shoot",
    "Back  Suicide",     "Start  Menu",
};

// The artwork's list of keys and its paper and ink.
constexpr double KEY_COLUMN_X = 30;
constexpr int KEY_COLUMN_WIDTH = 150;
constexpr double KEY_ROWS_Y = 92;
constexpr int KEY_ROW_STEP = 26;
constexpr uint32_t PAPER_COLOR = 0xFFD6C49C;
constexpr uint32_t INK_COLOR = 0xFF34241A;

}  // namespace

// Members draw in the order they are added, so the picture goes first and the rows written over it
// come later. The navigator follows the button it steers.
void HelpState::create() {
    add(FlxG::make<flixel::FlxSprite>(0, 0, "assets/images/help.png"));
    auto* back = FlxG::make<velmoor::Button>(105, 15, "Back", [this] { backMenu(); });
    add(back);
    createGamepadHelp();
    touchHelp_ = velmoor::TouchHelp::create();
    add(touchHelp_);
    nav_ =
        FlxG::make<velmoor::MenuNav>(std::vector<velmoor::Button*>{back}, [this] { backMenu(); });
    add(nav_);
    createKeysHelp();
}

void HelpState::createKeysHelp() {
    using velmoor::Controls;
    using Action = Controls::Action;
    auto name = [](Action a) { return flixel::flxKeyName(Controls::boundKey(a)); };
    // The artwork's rows of keys (scale 2 at x = 30, from y = 92 every 26 px): a row whose keys
    // the settings changed is written over on the paper, in its ink.
    struct Row {
        // The row's place in the artwork's list, counted from 0, not its place in this table.
        int index;
        std::vector<Action> actions;
    };
    // Rows 3 to 5 of the artwork are left out and so are never written over.
    const Row rows[] = {{0, {Action::Left, Action::Right}},
                        {1, {Action::Up, Action::Down}},
                        {2, {Action::Jump}},
                        {6, {Action::Suicide}},
                        {7, {Action::Menu}}};
    for (const Row& row : rows) {
        bool changed = false;
        std::string text;
        // One changed key is enough to rewrite the whole row, so the names of both keys of a pair
        // are gathered, joined by " / ", before the decision is made.
        for (Action a : row.actions) {
            changed = changed || Controls::boundKey(a) != Controls::defaultKey(a);
            text += (text.empty() ? "" : " / ") + name(a);
        }
        if (!changed) {
            continue;
        }
        // Row 6 gives y = 92 + 26 * 6 = 248. Its paper covers 246 up to 268, and row 7's starts at
        // 272, so a patch does not touch its neighbour.
        const double y = KEY_ROWS_Y + KEY_ROW_STEP * row.index;
        auto* paper = FlxG::make<flixel::FlxSprite>(KEY_COLUMN_X, y - 2);
        paper->makeGraphic(KEY_COLUMN_WIDTH, KEY_ROW_STEP - 4, PAPER_COLOR);
        // The paper must be added before the text, or it would cover the new words.
        add(paper);
        flixel::FlxBitmapText* line = velmoor::PixelText::create(text, KEY_COLUMN_X, y, 2);
        line->textColor = INK_COLOR;
        add(line);
        keyLines.push_back(text);
    }

    // The same corner and size as the controller panel, since one stands in for the other.
    keysHelp = FlxG::make<flixel::FlxSpriteGroup>(414, 170);
    auto* plate = FlxG::make<flixel::FlxSprite>(0, 0);
    plate->makeGraphic(222, 256, PAPER_COLOR);
    keysHelp->add(plate);
    const std::string lines[] = {
        "More keys:",
        "",
        "Arrows  Move",
        name(Action::Pause) + "  Pause",
        name(Action::Clock) + "  Clock",
        name(Action::Ghost) + "  Ghost",
    };
    for (size_t i = 0; i < std::size(lines); ++i) {
        // Places inside the group are measured from its corner: the six lines start 8 pixels down
        // and step by 28, the last at 148 on a plate 256 high.
        flixel::FlxBitmapText* line =
            velmoor::PixelText::create(lines[i], 8, 8 + 28 * static_cast<double>(i), 2);
        line->textColor = INK_COLOR;
        keysHelp->add(line);
        keyLines.push_back(lines[i]);
    }
    keysHelp->visible = !velmoor::Controls::usingGamepad;
    add(keysHelp);
}

void HelpState::createGamepadHelp() {
    gamepadHelp = FlxG::make<flixel::FlxSpriteGroup>(414, 170);
    auto* plate = FlxG::make<flixel::FlxSprite>(0, 0);
    plate->makeGraphic(222, 256, 0xFF6D2E00);
    gamepadHelp->add(plate);
    for (size_t i = 0; i < GAMEPAD_LINES.size(); ++i) {
        flixel::FlxBitmapText* line =
            velmoor::PixelText::create(GAMEPAD_LINES[i], 8, 8 + 28 * static_cast<double>(i), 2);
        line->textColor = 0xFF000000;
        gamepadHelp->add(line);
    }
    // Hidden until the first update looks at which input is in use.
    gamepadHelp->visible = false;
    add(gamepadHelp);
}

void HelpState::update(double elapsed) {
    FlxState::update(elapsed);
    gamepadHelp->visible = velmoor::Controls::usingGamepad;
    touchHelp_->visible = velmoor::TouchHelp::wanted();
    // The keys panel gives way to both other panels. It reads the touch panel's flag, so that flag
    // has to be set first.
    keysHelp->visible = !velmoor::Controls::usingGamepad && !touchHelp_->visible;
}

void HelpState::backMenu() {
    FlxG::switchTo<MenuState>();
}

// The panels are null until create has run, and a null panel is reported as not visible.
void HelpState::writeTrace(flixel::JsonWriter& out) const {
    writeButtonsTrace(out, nav_);
    out.field("gamepadHelpVisible", gamepadHelp != nullptr && gamepadHelp->visible);
    out.key("keys").beginArray();
    for (const std::string& line : keyLines) {
        out.value(line);
    }
    out.endArray();
    // The touch field appears only once a touch has been seen; otherwise the trace leaves it out
    // instead of writing false.
    if (FlxG::touches.seen()) {
        out.field("touchHelpVisible", touchHelp_ != nullptr && touchHelp_->visible);
    }
}
