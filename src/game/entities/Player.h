#pragma once
#include <cstdint>
#include <vector>

#include "flixel/group/FlxGroup.h"
#include "game/entities/Arrow.h"
#include "game/entities/Character.h"
#include "game/entities/Sheet.h"
#include "game/run/AssetPaths.h"

namespace flixel {
class FlxSprite;
class JsonWriter;
class FlxTimer;
}  // namespace flixel

namespace velmoor {

class Crown;
class Ladder;

// The archer: runs, jumps, climbs, carries the bow, and after dying or winning counts three
// seconds before reporting that the level is over (the play state then restarts it or leaves).
class Player : public Character {
  public:
    static constexpr double JUMP_VELOCITY = 250;
    static constexpr double DEATH_TIMER = 3;
    static constexpr double MOVEMENT_SPEED = 200;
    // One frame of the sheet, which is the archer's body.
    static constexpr int FRAME_WIDTH = 14;
    static constexpr int FRAME_HEIGHT = 30;
    static constexpr Sheet SHEET{AssetPaths::player__png, FRAME_WIDTH, FRAME_HEIGHT};
    // How far a ladder's box reaches above the floor it leads to (the maps are made so).
    static constexpr double TOP_LIP = 1;

    Player(double x = 0, double y = 0);

    // How his three seconds after a death or a win ended, reported by the update in which they
    // ran out; the play state decides what comes next.
    enum class Outcome { None, Dead, Won };
    Outcome outcome() const { return outcome_; }

    int32_t counter = 0;  // whole seconds counted since death or victory
    bool isOnLadder = false;
    double ladderX = 0;    // x of the last ladder overlapped
    double ladderTop = 0;  // top edge of the last ladder overlapped: the floor it leads to
    bool dead = false;
    bool hasWon = false;
    // The crown he holds, set by the play state once he has taken it; it is drawn on his head
    // then, until he dies or the level ends. Drawing only: no rule reads it.
    const Crown* carriedCrown = nullptr;

    void update(double elapsed) override;
    // The archer, then the crown on his head while he carries it.
    void draw() override;
    // Whether the crown shows on his head now: from taking it until he dies or the level ends.
    bool crownShown() const { return carriedCrown != nullptr && !dead; }
    void move(double elapsed) override;
    // The held bow's arrows, or null when the arm is not a bow.
    flixel::FlxTypedGroup<Arrow>* getArrows() const;
    void die();
    void win();
    void onLadder(bool value);
    // Overlap callback of the player against the ladders: remembers the ladder's x and top.
    void ladderPosition(Player* player, Ladder* ladder);
    void startTimer();
    void incrementTimer(flixel::FlxTimer& timer);

    // Writes its own fields of the trace line, into an object the caller has opened.
    void writeTrace(flixel::JsonWriter& out) const;

  private:
    Outcome outcome_ = Outcome::None;
    void steer();
    // At the top of a ladder he stands level with the floor it leads to.
    void standAtLadderTop();
    // Keeps him inside the world's left and right edges.
    void holdAtSideEdges();
    // Wholly below the bottom of the world: fallen out of the map.
    bool belowWorld() const;
    void sayHello();
    // The carried crown: the crown's picture without its cushion.
    void makeCarriedCrown();
    void placeCarriedCrown();
    flixel::FlxSprite* carriedCrownPicture_ = nullptr;
    // Per frame of his sheet: the top row of his head and twice its centre column.
    std::vector<int> headTop_;
    std::vector<int> headCentre2_;
};

}  // namespace velmoor
