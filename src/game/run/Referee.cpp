/*
 * Checks a running game against a set of rules by listening to its input, update and state-switch
 * notifications. The end of an update leaves a snapshot, and the next switch judges the state that
 * follows against it. Input events are counted and, once recording is on, written to a scratch
 * file that can become a replay script. The checks share the frame number, the inputs held since
 * the state began, and start times in which -1 means nothing is being timed. At a switch the old
 * state must be judged before its counters are reset. Failures meet in one place, which keeps the
 * first.
 */
#include "game/run/Referee.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/system/FlxInputEvent.h"
#include "flixel/system/InputScript.h"
#include "flixel/tile/FlxTilemap.h"
#include "flixel/util/FlxSignal.h"
#include "game/entities/Arrow.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Enemy.h"
#include "game/entities/Player.h"
#include "game/screens/HelpState.h"
#include "game/screens/LevelSelect.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"

using flixel::FlxG;
using flixel::FlxGamepadInputID;
using flixel::FlxKey;
using flixel::FlxRect;

namespace {

// A living archer may be out of the world this long (one second) before he must have died.
constexpr long long OUTSIDE_GRACE = 60;
// A death, a win or the menu input leads to the switch within this many updates.
constexpr long long SWITCH_GRACE = 3;
constexpr int PAD_BUTTONS = 19;  // the plain buttons, A to RIGHT_TRIGGER

// Two decimals, so 3.14159 becomes "3.14". A value too long for the buffer is cut short by
// snprintf, not written past its end.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string where(const flixel::FlxObject& o) {
    return "(" + number(o.x) + ", " + number(o.y) + ")";
}

// The names stand in the order of Snapshot::Kind, and the kind is used directly as the index. A
// new kind needs its name at the same place here; there is no range check.
const char* kindName(int kind) {
    static const char* names[] = {"nothing",         "the title menu", "the level select",
                                  "the help screen", "play",           "another state"};
    return names[kind];
}

}  // namespace

std::string Referee::Fault::line() const {
    return "update " + std::to_string(update) + ": " + rule + ": " + detail;
}

Referee::Referee(flixel::FlxGame& game, uint64_t seed)
    : game_(game), seed_(seed), self_(std::make_shared<Referee*>(this)) {
    // The listeners hold a weak pointer, so they do not keep self_ alive and can tell when the
    // referee is gone.
    const std::weak_ptr<Referee*> self = self_;
    // Wraps a member function as a listener that does nothing once the referee has been destroyed,
    // since lock() then yields null.
    auto forward = [self](void (Referee::*what)()) {
        return [self, what] {
            if (auto r = self.lock()) {
                ((*r)->*what)();
            }
        };
    };
    FlxG::signals.preUpdate.add(forward(&Referee::beforeUpdate));
    FlxG::signals.postUpdate.add(forward(&Referee::afterUpdate));
    FlxG::signals.preStateSwitch.add(forward(&Referee::beforeSwitch));
    FlxG::signals.postStateSwitch.add(forward(&Referee::afterSwitch));
    // A handler that was already set is kept and called first, so several listeners can share the
    // one slot.
    auto previous = game_.onEventApplied;
    game_.onEventApplied = [self, previous](long long frame, const flixel::FlxInputEvent& e) {
        if (previous) {
            previous(frame, e);
        }
        if (auto r = self.lock()) {
            (*r)->eventApplied(frame, e);
        }
    };
    // Gives a switch that comes before the first update something to compare with. If there is no
    // state yet the kind is None, from which checkFlow accepts any move.
    last_ = snapshot();
}

// The listeners are not taken off the signals here; dropping self_ is what turns them into no-ops.
// The scratch file is closed but stays on disk, as removing it is the work of discard.
Referee::~Referee() {
    self_.reset();
    scratch_.close();
}

// The casts also match derived classes, so a subclass of PlayState counts as play. snapshot relies
// on this test for its static_cast.
Referee::Snapshot::Kind Referee::kindOf(const flixel::FlxState* state) {
    using Kind = Snapshot::Kind;
    if (state == nullptr) {
        return Kind::None;
    }
    if (dynamic_cast<const PlayState*>(state) != nullptr) {
        return Kind::Play;
    }
    if (dynamic_cast<const MenuState*>(state) != nullptr) {
        return Kind::Menu;
    }
    if (dynamic_cast<const LevelSelect*>(state) != nullptr) {
        return Kind::LevelSelect;
    }
    if (dynamic_cast<const HelpState*>(state) != nullptr) {
        return Kind::Help;
    }
    return Kind::Other;
}

bool Referee::recordTo(const std::string& scratchPath, std::string* error) {
    if (!scratch_.open(scratchPath, error)) {
        return false;
    }
    // Set only after the file has opened, so after a failed first attempt writeReplay still says
    // that nothing was recorded and discard has nothing to remove.
    scratchPath_ = scratchPath;
    return true;
}

void Referee::discard() {
    scratch_.close();
    if (!scratchPath_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(scratchPath_, ignored);
    }
}

// Closes the recording first, so that buffered events are in the file before it is read back, then
// copies the wanted part below a two-line header and removes the recording.
bool Referee::writeReplay(const std::string& path, std::string* error) {
    std::string why;
    if (scratchPath_.empty() || !scratch_.close(&why)) {
        *error = scratchPath_.empty() ? path + ": nothing was recorded to replay" : why;
        return false;
    }
    // Without a fault the script runs to the last update seen.
    const long long upTo = fault_ ? fault_->update : frame_;
    std::ifstream in(scratchPath_);
    flixel::FlxLineFile out("replay script");
    if (!out.open(path, error)) {
        return false;
    }
    out.write("# referee: " + (fault_ ? fault_->line() : std::string("no fault")) + "\n");
    out.write("# replay: korvessa --headless --seed " + std::to_string(seed_) + " --frames " +
              std::to_string(upTo) + " --input " + path +
              " --referee FILE (and the same --level"
              " or --map as the run)\n");
    std::string line;
    while (std::getline(in, line)) {
        // Each line starts with its update number; the events after the fault do not matter.
        long long frame = 0;
        // Events of the last update itself are kept: with upTo at 120, a line starting with 120 is
        // copied and one starting with 121 is not. A line that does not start with a number is
        // dropped.
        if (std::sscanf(line.c_str(), "%lld", &frame) == 1 && frame <= upTo) {
            out.write(line + "\n");
        }
    }
    // Closed before the removal because some systems refuse to delete a file that is still open.
    in.close();
    discard();
    return out.close(error);
}

void Referee::eventApplied(long long frame, const flixel::FlxInputEvent& e) {
    using Type = flixel::FlxInputEvent::Type;
    if (scratch_.isOpen()) {
        scratch_.write(flixel::InputScript::formatLine(frame, e) + "\n");
    }
    // Only presses count. A release or a pointer movement does not justify leaving a menu in
    // checkFlow.
    if (e.type == Type::KeyDown || e.type == Type::PadDown || e.type == Type::MouseDown) {
        ++pressesSinceSwitch_;
    }
}

bool Referee::keyHeld(FlxKey key) const {
    return FlxG::keys.pressed(key);
}

bool Referee::padHeld(FlxGamepadInputID button) const {
    return FlxG::gamepads.anyPressed(button);
}

// The list is filled by afterSwitch and thinned by beforeUpdate, so an input found released there
// counts as fresh when it is pressed again.
bool Referee::stale(FlxKey key) const {
    return std::find(staleKeys_.begin(), staleKeys_.end(), key) != staleKeys_.end();
}

bool Referee::stale(FlxGamepadInputID button) const {
    return std::find(staleButtons_.begin(), staleButtons_.end(), button) != staleButtons_.end();
}

void Referee::report(const std::string& rule, const std::string& detail) {
    if (fault_) {
        return;
    }
    // Stored before the callback runs, so that onFault can already read fault() or call
    // writeReplay and get the right last update. Later reports return above and cannot replace it.
    fault_ = Fault{frame_, rule, detail};
    if (onFault) {
        onFault(*fault_);
    }
}

void Referee::beforeUpdate() {
    frame_ = FlxG::frameCount;
    // What was held when the state began stops counting as old once it has been let go.
    std::erase_if(staleKeys_, [this](FlxKey k) { return !keyHeld(k); });
    std::erase_if(staleButtons_, [this](FlxGamepadInputID b) { return !padHeld(b); });
    // Kept so that afterUpdate can tell whether the state changed after this point of the same
    // update.
    inputState_ = FlxG::state;
    if (FlxG::camera != nullptr) {
        const double wantX = FlxG::mouse.screenX + FlxG::camera->scroll.x;
        const double wantY = FlxG::mouse.screenY + FlxG::camera->scroll.y;
        // Compared exactly, without a tolerance: with the pointer at 100 on the screen and a
        // scroll of 250, its world position must be 350.
        if (FlxG::mouse.x != wantX || FlxG::mouse.y != wantY) {
            report("pointer out of its camera's space",
                   "the pointer's world position (" + number(FlxG::mouse.x) + ", " +
                       number(FlxG::mouse.y) + ") is not its screen position plus the scroll (" +
                       number(wantX) + ", " + number(wantY) + ")");
        }
    }
}

void Referee::afterUpdate() {
    frame_ = FlxG::frameCount;
    ++updates_;
    // The states differ only if the switch came after beforeUpdate, which means the new state ran
    // on input worked out for the old one.
    if (switchedThisUpdate_ && inputState_ != FlxG::state) {
        report("first update of a state saw the last state's input",
               "the input and pointer of this update were worked out before the switch");
    }
    switchedThisUpdate_ = false;
    if (const auto* play = dynamic_cast<const PlayState*>(FlxG::state)) {
        if (play->attempt().paused()) {
            // The player's pause: nothing moved, and the time the rules give (a second outside
            // the world, three seconds to the switch) does not run.
            for (long long* since : {&outsideSince_, &flowDueSince_}) {
                // Moving the start along with the frame number freezes the elapsed time. A start
                // of 100 at update 130 means 30 updates; after ten paused updates it is 110 at
                // 140, still 30. A start of -1 must stay as it is, or a timer would seem to be
                // running.
                if (*since >= 0) {
                    ++*since;
                }
            }
        } else {
            checkPlay(*play);
        }
    }
    last_ = snapshot();
    // snapshot is const and cannot store the win itself, so the flag is carried over here for the
    // next one.
    winCounted_ = last_.winCounted;
    const bool owed = last_.kind == Snapshot::Kind::Play &&
                      ((last_.counter >= velmoor::Player::DEATH_TIMER && last_.archerDead) ||
                       last_.winCounted || last_.menuHeldFresh);
    if (!owed) {
        flowDueSince_ = -1;
    } else if (flowDueSince_ < 0) {
        // If a switch becomes owed at update 200, updates 201 and 202 pass and 203 is reported,
        // because 203 - 200 reaches SWITCH_GRACE. Should the reason vanish in between, the timer
        // is cleared.
        flowDueSince_ = frame_;
    } else if (frame_ - flowDueSince_ >= SWITCH_GRACE) {
        report("state flow", std::string(last_.menuHeldFresh ? "the menu input is held"
                                         : last_.archerDead  ? "the archer died three seconds ago"
                                                             : "the archer won three seconds ago") +
                                 ", yet play goes on since update " +
                                 std::to_string(flowDueSince_));
    }
}

void Referee::beforeSwitch() {
    // Uses the picture from the end of the last update, so that what the game resets on its way
    // out of the state does not hide why it left.
    from_ = last_;
}

void Referee::afterSwitch() {
    switchedThisUpdate_ = true;
    const Snapshot to = snapshot();
    // Must come before the resets below, because it still needs the number of presses made in the
    // old state.
    checkFlow(from_, to);
    staleKeys_.clear();
    staleButtons_.clear();
    // Rebuilt from what is down right now: these inputs were pressed for the old state, and the
    // new one must not act on them until they are let go.
    for (int k = 0; k < 256; ++k) {
        if (keyHeld(static_cast<FlxKey>(k))) {
            staleKeys_.push_back(static_cast<FlxKey>(k));
        }
    }
    for (int b = 0; b < PAD_BUTTONS; ++b) {
        if (padHeld(static_cast<FlxGamepadInputID>(b))) {
            staleButtons_.push_back(static_cast<FlxGamepadInputID>(b));
        }
    }
    pressesSinceSwitch_ = 0;
    flowDueSince_ = -1;
    outsideSince_ = -1;
    // Lets a jump in the very first update of the new state count as a new jump.
    wasJumping_ = false;
    winCounted_ = false;
    // Taken again because the first snapshot was made with the old state's win flag and held
    // inputs.
    last_ = snapshot();
}

Referee::Snapshot Referee::snapshot() const {
    Snapshot s;
    s.kind = kindOf(FlxG::state);
    // Outside play the level, the archer and the menu input keep their default values.
    if (s.kind != Snapshot::Kind::Play) {
        return s;
    }
    const auto* play = static_cast<const PlayState*>(FlxG::state);
    s.level = PlayState::levelOn;
    s.map = PlayState::mapFile;
    if (play->tobb != nullptr) {
        s.archerDead = play->tobb->dead;
        s.archerWon = play->tobb->hasWon;
        s.counter = play->tobb->counter;
    }
    // The count is set back to 0 as the title is asked for, so the win is remembered.
    s.winCounted = winCounted_ || (s.archerWon && s.counter >= velmoor::Player::DEATH_TIMER);
    const bool esc = keyHeld(FlxKey::ESCAPE);
    const bool start = padHeld(FlxGamepadInputID::START);
    // One fresh input is enough: with Escape held since before the level and Start pressed during
    // it, the menu input is fresh and not stale.
    s.menuHeldFresh =
        (esc && !stale(FlxKey::ESCAPE)) || (start && !stale(FlxGamepadInputID::START));
    s.menuHeldStale = (esc || start) && !s.menuHeldFresh;
    return s;
}

void Referee::checkFlow(const Snapshot& from, const Snapshot& to) {
    using Kind = Snapshot::Kind;
    const std::string move = std::string(kindName(static_cast<int>(from.kind))) + " to " +
                             kindName(static_cast<int>(to.kind));
    if (from.kind == Kind::None || from.kind == Kind::Other) {
        return;
    }
    if (from.kind == Kind::Play) {
        const bool restartDue = from.archerDead && from.counter >= velmoor::Player::DEATH_TIMER;
        // A dead archer has no win due, even if a win was counted earlier in the same state.
        const bool winDue = from.winCounted && !from.archerDead;
        if (to.kind == Kind::Play) {
            if (!restartDue) {
                report("state flow", move + ": the level began again without a death");
            } else if (to.level != from.level || to.map != from.map) {
                // A restart after a death must keep both the level number and the map file.
                report("state flow", "a death in level " + std::to_string(from.level) +
                                         " started level " + std::to_string(to.level));
            }
        } else if (to.kind == Kind::Menu) {
            if (!winDue && !from.menuHeldFresh) {
                report("state flow",
                       move + (from.menuHeldStale
                                   ? ": left on a menu input held since before the level began"
                                   : ": left with neither a win nor the menu input"));
            }
        } else {
            report("state flow", move + ": play leads only to the title or a restart");
        }
        return;
    }
    // Pairs not listed here are faults, including a screen that leads to itself.
    const bool allowed =
        (from.kind == Kind::Menu && (to.kind == Kind::LevelSelect || to.kind == Kind::Help)) ||
        (from.kind == Kind::LevelSelect && (to.kind == Kind::Menu || to.kind == Kind::Play)) ||
        (from.kind == Kind::Help && to.kind == Kind::Menu);
    if (!allowed) {
        report("state flow", move + " is not a way the menus lead");
    } else if (pressesSinceSwitch_ == 0) {
        // The count starts at zero with each screen, so a key still held from the previous one
        // does not explain the move.
        report("state flow", move + " with no key, button or click since the screen began");
    }
}

void Referee::checkPlay(const PlayState& play) {
    const velmoor::Player* archer = play.tobb;
    if (archer == nullptr) {
        return;
    }
    if (archer->exists) {
        checkSolid(play, *archer, "the archer");
    }
    // The number in a guard's name is his place in the group. Members that are not a FlxObject or
    // no longer exist are skipped.
    for (size_t i = 0; i < play.characters->memberCount(); ++i) {
        const auto* guard = dynamic_cast<const flixel::FlxObject*>(play.characters->memberAt(i));
        if (guard != nullptr && guard->exists) {
            checkSolid(play, *guard, "guard " + std::to_string(i));
        }
    }
    if (const auto* arrows = archer->getArrows()) {
        for (size_t i = 0; i < arrows->members.size(); ++i) {
            const velmoor::Arrow* arrow = arrows->members[i];
            if (arrow == nullptr || !arrow->exists) {
                continue;
            }
            const std::string name = "arrow " + std::to_string(i);
            checkSolid(play, *arrow, name);
            // An arrow that is dead but still exists is one that has stopped, and it must be
            // touching a tile or the drawbridge.
            if (arrow->dead && !meetsSolid(play, *arrow)) {
                report("arrow stopped in mid-air",
                       name + " at " + where(*arrow) + " has stopped touching nothing solid");
            }
        }
    }

    // Out of the world: a living archer must be back in, or dead, within a second.
    const FlxRect& world = FlxG::worldBounds;
    // His whole box must fit, edges included: in a world from 0 to 320, an archer 8 wide is inside
    // at x = 312 and outside at 313.
    const bool inside = archer->x >= world.x && archer->x + archer->width <= world.right() &&
                        archer->y >= world.y && archer->y + archer->height <= world.bottom();
    // A winner is done: he may fall out of the world while the title menu is on its way.
    if (inside || archer->dead || archer->hasWon || !archer->exists) {
        outsideSince_ = -1;
    } else if (outsideSince_ < 0) {
        // If he is first seen outside at update 500, the fault comes at 560 unless he returns,
        // dies or wins before then.
        outsideSince_ = frame_;
    } else if (frame_ - outsideSince_ >= OUTSIDE_GRACE) {
        report("living archer outside the world",
               "the archer at " + where(*archer) + " has been outside the world since update " +
                   std::to_string(outsideSince_) + " and is still alive");
    }

    // A jump starts this update exactly when his vertical speed is the jump's.
    const bool jumped = archer->velocity.y == -velmoor::Player::JUMP_VELOCITY && archer->jumping;
    // Tests a jump once, as it begins, and not again while he is still in the air.
    if (jumped && !wasJumping_) {
        const bool space = keyHeld(FlxKey::SPACE);
        const bool padA = padHeld(FlxGamepadInputID::A);
        const bool trigger = padHeld(FlxGamepadInputID::LEFT_TRIGGER);
        const bool fresh = (space && !stale(FlxKey::SPACE)) ||
                           (padA && !stale(FlxGamepadInputID::A)) ||
                           (trigger && !stale(FlxGamepadInputID::LEFT_TRIGGER));
        // With no jump input held there is no evidence of a stale one, so nothing is reported.
        if ((space || padA || trigger) && !fresh) {
            report("input held into a new state",
                   "the archer jumped on a jump input held since before the level began");
        }
    }
    wasJumping_ = archer->jumping;
}

void Referee::checkSolid(const PlayState& play, const flixel::FlxObject& object,
                         const std::string& name) {
    const FlxRect box = object.getHitbox();
    // How deep this update's own motion may have carried it in: the next update's separation
    // takes it back out.
    const double allowX = std::abs(object.x - object.last.x) + flixel::FlxObject::SEPARATE_BIAS;
    const double allowY = std::abs(object.y - object.last.y) + flixel::FlxObject::SEPARATE_BIAS;
    auto inside = [&](const FlxRect& solid, const std::string& what) {
        // The overlap is negative when the two are apart. A box from 10 to 18 and a solid from 16
        // to 32 give 18 - 16 = 2.
        const double ox = std::min(box.right(), solid.right()) - std::max(box.left(), solid.left());
        const double oy = std::min(box.bottom(), solid.bottom()) - std::max(box.top(), solid.top());
        // Both axes must exceed their allowance. A body standing on a floor overlaps it widely in
        // x but hardly in y, and that is no fault.
        if (ox > allowX && oy > allowY) {
            report("inside something solid", name + " at " + where(object) + " is inside " + what +
                                                 " by " + number(ox) + " x " + number(oy) + " px");
            return true;
        }
        return false;
    };
    const flixel::FlxTilemap& map = *play.levelCollide;
    int c0 = 0;
    int r0 = 0;
    int c1 = -1;
    int r1 = -1;
    if (map.cellRange(box.left(), box.top(), box.right(), box.bottom(), c0, r0, c1, r1)) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                if (map.isSolidTile(c, r) &&
                    inside(FlxRect(map.x + c * map.tileWidth, map.y + r * map.tileHeight,
                                   map.tileWidth, map.tileHeight),
                           "solid tile (" + std::to_string(c) + ", " + std::to_string(r) + ")")) {
                    // One solid tile is enough; the remaining cells and the drawbridge are not
                    // examined.
                    return;
                }
            }
        }
    }
    const velmoor::Drawbridge* bridge = play.gameDrawbridge;
    if (bridge != nullptr && bridge->exists) {
        inside(bridge->getHitbox(), bridge->isFlat() ? "the flat drawbridge" : "the drawbridge");
    }
}

bool Referee::meetsSolid(const PlayState& play, const flixel::FlxObject& object) const {
    // Meeting: sharing an edge or more, so the box grown by a pixel overlaps the solid.
    const FlxRect around(object.x - 1, object.y - 1, object.width + 2, object.height + 2);
    // An arrow at x = 10 that is 8 wide is looked at from 9 to 19, so a wall starting at 18, which
    // only shares its edge, is found.
    if (play.levelCollide->overlapsRect(around)) {
        return true;
    }
    const velmoor::Drawbridge* bridge = play.gameDrawbridge;
    return bridge != nullptr && bridge->exists && bridge->getHitbox().overlaps(around);
}
