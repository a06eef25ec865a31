// Facts written once: the shipped levels' table as the command line, the first state, the level
// select and the start-up check read it; the sheets the entities declare and load; the version.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxGraphic.h"
#include "game/entities/Crank.h"
#include "game/entities/Crown.h"
#include "game/entities/Enemy.h"
#include "game/entities/Painting.h"
#include "game/entities/Player.h"
#include "game/entities/Spawn.h"
#include "game/entities/Torch.h"
#include "game/entities/Tree.h"
#include "game/entities/WinPointer.h"
#include "game/level/Levels.h"
#include "game/level/MapRules.h"
#include "game/run/AssetPaths.h"
#include "game/run/CommandLine.h"
#include "game/run/InitState.h"
#include "game/run/StartupCheck.h"
#include "game/screens/Button.h"
#include "game/screens/LevelSelect.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"
#include "support/EntityFixture.h"
#include "support/Harness.h"

using flixel::FlxG;

namespace {

// Each entry is turned into a std::string before comparing, so the match is on the characters of
// the path; comparing two char pointers would compare addresses instead.
bool catalogued(const char* path) {
    return std::find_if(AssetPaths::allFiles.begin(), AssetPaths::allFiles.end(),
                        [&](const char* file) { return std::string(file) == path; }) !=
           AssetPaths::allFiles.end();
}

// Gives the first entry declared for this exact image path, or nullptr when there is none, so
// callers assert on the result before reading width or height. The pointer reaches into the list
// that frameUses() hands out and is good only as long as that list lives.
const StartupCheck::FrameUse* frameUseOf(const std::string& image) {
    for (const StartupCheck::FrameUse& use : StartupCheck::frameUses()) {
        if (use.image == image) {
            return &use;
        }
    }
    return nullptr;
}

// Walks the table once and holds the catalogue, the start-up check and PlayState to each row, so a
// level added in one place but not in the others fails here under its own name.
TEST(Levels, EachShippedLevelIsCataloguedAndTheStartUpCheckCutsItsSheetInTiles) {
    // The literals further down rest on this count: the range text "1 to 3" here, and the three
    // buttons in the level select test.
    ASSERT_EQ(Levels::count(), 3);
    for (const ShippedLevel& level : Levels::SHIPPED) {
        SCOPED_TRACE(level.name);
        // Compares addresses: find must hand back the table's own row, not an equal copy.
        EXPECT_EQ(Levels::find(level.number), &level);
        EXPECT_TRUE(catalogued(level.map)) << level.map;
        EXPECT_TRUE(catalogued(level.sheet)) << level.sheet;
        const StartupCheck::FrameUse* use = frameUseOf(level.sheet);
        // Stops the test here, because the next lines read through the pointer.
        ASSERT_NE(use, nullptr) << level.sheet;
        EXPECT_EQ(use->width, MapRules::TILE_SIZE);
        EXPECT_EQ(use->height, MapRules::TILE_SIZE);
        EXPECT_EQ(PlayState::levelFiles(level.number).map, level.map);
        EXPECT_EQ(PlayState::levelFiles(level.number).sheet, level.sheet);
    }
    // The numbers just outside the table on either side, 0 and 4 with three levels, must find
    // nothing.
    EXPECT_EQ(Levels::find(0), nullptr);
    EXPECT_EQ(Levels::find(Levels::count() + 1), nullptr);
    EXPECT_EQ(Levels::numberRange(), "1 to 3");
}

// Accepted numbers come from the table and refused ones from its two edges, so the parser's limits
// have to move with the table.
TEST(Levels, TheCommandLineTakesExactlyTheShippedNumbers) {
    for (const ShippedLevel& level : Levels::SHIPPED) {
        const CommandLine cl = CommandLine::parse({"--level", std::to_string(level.number)});
        EXPECT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
        EXPECT_EQ(cl.game.startLevel, level.number);
    }
    // With three levels this tries 0 and 4, and each error must contain "(1 to 3)", built from the
    // same numberRange() the first test pins down.
    for (int outside : {0, Levels::count() + 1}) {
        const CommandLine cl = CommandLine::parse({"--level", std::to_string(outside)});
        EXPECT_EQ(cl.action, CommandLine::Action::Error) << outside;
        EXPECT_NE(cl.error.find("(" + Levels::numberRange() + ")"), std::string::npos) << cl.error;
    }
}

// firstState returns a factory, and the second pair of brackets calls it to build the state. The
// loop runs from 0 to 4 with three levels: 1, 2 and 3 must give a PlayState, 0 and 4 a MenuState.
TEST(Levels, TheFirstStateIsTheShippedLevelAskedForOrElseTheTitleMenu) {
    GameHarness h([] { return std::make_unique<MenuState>(); });
    for (int asked = 0; asked <= Levels::count() + 1; ++asked) {
        SCOPED_TRACE("level " + std::to_string(asked));
        GameOptions options;
        options.startLevel = asked;
        const std::unique_ptr<flixel::FlxState> first = InitState::firstState(options)();
        auto* play = dynamic_cast<PlayState*>(first.get());
        // Both casts are checked against the same lookup, so each number must give one of the two
        // states and not the other.
        EXPECT_EQ(play != nullptr, Levels::find(asked) != nullptr);
        EXPECT_EQ(dynamic_cast<MenuState*>(first.get()) != nullptr, Levels::find(asked) == nullptr);
    }
}

// Checks the positions of the live buttons against the table, then checks the table's own
// geometry, so that moving a picture without its button is noticed.
TEST(Levels, EachEnterButtonSitsCentredUnderItsLevelsPicture) {
    GameHarness h([] { return std::make_unique<LevelSelect>(); });
    h.step();
    auto* select = h.state<LevelSelect>();
    ASSERT_NE(select, nullptr);
    // Ordered by level number, since the loop picks a button with number - 1: level 1 is at index
    // 0 and level 3 at index 2. A new level needs its button added here too.
    const velmoor::Button* buttons[] = {select->level1Button, select->level2Button,
                                        select->level3Button};
    for (const ShippedLevel& level : Levels::SHIPPED) {
        SCOPED_TRACE(level.name);
        const velmoor::Button& button = *buttons[level.number - 1];
        EXPECT_EQ(button.x, level.enter.x);
        EXPECT_EQ(button.y, level.enter.y);
        // The two centres must agree exactly. As an example, a button 80 wide under a picture 100
        // wide has to start 10 pixels right of the picture's left edge.
        EXPECT_EQ(button.x + button.width / 2, level.picture.x + Levels::PICTURE_WIDTH / 2);
        // The button's top must lie strictly between 0 and 40 pixels below the picture's bottom
        // edge; touching the picture fails, and so does a gap of exactly 40.
        EXPECT_GT(button.y, level.picture.y + Levels::PICTURE_HEIGHT);
        EXPECT_LT(button.y, level.picture.y + Levels::PICTURE_HEIGHT + 40);
    }
}

// Reads the version out of the build script itself, so a version number kept by hand in the game
// would fail as soon as the two differ.
TEST(Version, TheGameReportsTheVersionTheBuildIsGiven) {
    std::ifstream in(std::string(KORVESSA_SOURCE_DIR) + "/CMakeLists.txt");
    // Kept in a named string because the match results point into it and are read after the
    // search. If the script cannot be opened the text is empty and the search below fails the
    // test.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(project\(korvessa VERSION ([0-9.]+))")));
    EXPECT_EQ(InitState::appInfo().version, m[1].str());
}

// Each entity that cuts frames loads the sheet it declares, and the start-up check holds that
// file to the same frame size.
class SheetTest : public EntityFixture {};

// Made first because other entities in the table are built from them: the enemy takes the player,
// and the win pointer takes both the spawn and the player.
TEST_F(SheetTest, EachEntityLoadsTheSheetItDeclaresAndTheStartUpCheckKnowsIt) {
    auto* player = FlxG::make<velmoor::Player>(0, 0);
    auto* spawn = FlxG::make<velmoor::Spawn>(0, 0, 44, 32);
    struct Case {
        const flixel::FlxSprite* sprite;
        velmoor::Sheet sheet;
    };
    const Case cases[] = {
        {player, velmoor::Player::SHEET},
        {FlxG::make<velmoor::Enemy>(player, 0, 0), velmoor::Enemy::SHEET},
        {FlxG::make<velmoor::Crown>(0, 0), velmoor::Crown::SHEET},
        {FlxG::make<velmoor::Crank>(0, 0), velmoor::Crank::SHEET},
        {spawn, velmoor::Spawn::SHEET},
        {FlxG::make<velmoor::Painting>(0, 0), velmoor::Painting::SHEET},
        {FlxG::make<velmoor::Torch>(0, 0), velmoor::Torch::SHEET},
        {FlxG::make<velmoor::Tree>(0, 0), velmoor::Tree::SHEET},
        {FlxG::make<velmoor::WinPointer>(spawn, player), velmoor::WinPointer::SHEET},
    };
    // Three sources have to agree for each entity: the sheet it declares, the graphic and frame
    // size its sprite really has after construction, and the size the start-up check expects of
    // that image.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet.image);
        ASSERT_NE(c.sprite->graphic(), nullptr);
        EXPECT_EQ(c.sprite->graphic()->key(), c.sheet.image);
        EXPECT_EQ(c.sprite->frameWidth, c.sheet.frameWidth);
        EXPECT_EQ(c.sprite->frameHeight, c.sheet.frameHeight);
        const StartupCheck::FrameUse* use = frameUseOf(c.sheet.image);
        ASSERT_NE(use, nullptr);
        EXPECT_EQ(use->width, c.sheet.frameWidth);
        EXPECT_EQ(use->height, c.sheet.frameHeight);
    }
}

}  // namespace
