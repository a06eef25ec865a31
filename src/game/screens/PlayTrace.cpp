/*
 * Writes one snapshot of the running play state into a JSON writer, as a run of keyed values.
 * Entities write their own fields through writeTrace, while the code here supplies the surrounding
 * key, object or array and adds a few facts taken from the play state itself. No enclosing object
 * is opened or closed here, so the caller must already have one open.
 */
#include "game/screens/PlayTrace.h"

#include <string>

#include "flixel/FlxSprite.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/util/FlxJson.h"
#include "game/entities/Arrow.h"
#include "game/entities/Bow.h"
#include "game/entities/Cloud.h"
#include "game/entities/Crank.h"
#include "game/entities/Crown.h"
#include "game/entities/Door.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Enemy.h"
#include "game/entities/Ladder.h"
#include "game/entities/Player.h"
#include "game/entities/Spawn.h"
#include "game/entities/WinPointer.h"
#include "game/screens/PlayState.h"

using namespace velmoor;

namespace {

// "key": {the entity's own trace fields}.
template <typename T>
void writeObject(flixel::JsonWriter& out, const char* key, const T& entity) {
    out.key(key).beginObject();
    entity.writeTrace(out);
    out.endObject();
}

// "key": [{fields of each member}, ...].
template <typename T>
void writeEach(flixel::JsonWriter& out, const char* key, const flixel::FlxTypedGroup<T>& group) {
    out.key(key).beginArray();
    for (const T* member : group.members) {
        // Empty slots leave no entry, so an index in the output need not match the slot in the
        // group.
        if (member != nullptr) {
            out.beginObject();
            member->writeTrace(out);
            out.endObject();
        }
    }
    out.endArray();
}

}  // namespace

void PlayTrace::write(flixel::JsonWriter& out, const PlayState& play) {
    const Player* tobb = play.tobb;
    out.field("levelOn", PlayState::levelOn);
    out.key("player").beginObject();
    tobb->writeTrace(out);
    out.endObject();

    // The cast gives null both when there is no arm and when the arm is something other than a
    // bow; either way the key is still written, with null as its value.
    const Bow* bow = dynamic_cast<const Bow*>(tobb->getArm());
    out.key("bow");
    if (bow == nullptr) {
        out.null();
    } else {
        out.beginObject();
        bow->writeTrace(out);
        out.endObject();
    }

    out.key("arrows").beginArray();
    // A missing arrow group gives an empty array, the same as a group with no arrows in it.
    if (const auto* arrows = tobb->getArrows()) {
        for (const Arrow* a : arrows->members) {
            if (a != nullptr) {
                out.beginObject();
                a->writeTrace(out);
                out.endObject();
            }
        }
    }
    out.endArray();

    out.key("enemies").beginArray();
    for (const Enemy* e : play.enemies()) {
        out.beginObject();
        e->writeTrace(out);
        out.field("inCharacters", play.characters->contains(e));
        out.endObject();
    }
    out.endArray();

    out.key("crown").beginObject();
    play.gameCrown->writeTrace(out);
    // The crown is traced whether or not the state currently holds it; this flag tells the two
    // cases apart.
    out.field("inState", play.contains(play.gameCrown));
    out.endObject();

    writeObject(out, "crank", *play.gameCrank);
    writeObject(out, "drawbridge", *play.gameDrawbridge);
    writeEach(out, "doors", *play.doors);
    writeEach(out, "ladders", *play.ladders);
    writeObject(out, "spawn", *play.gameSpawn);
    writeObject(out, "winPointer", *play.winPointer);

    const flixel::FlxSprite& crosshair = *play.crosshair;
    out.key("crosshair").beginObject();
    out.field("x", crosshair.x).field("y", crosshair.y).field("visible", crosshair.visible);
    out.endObject();

    out.field("powerText", play.powerText->text);
    const std::string shown = play.caption();
    out.key("caption");
    if (shown.empty()) {
        out.null();
    } else {
        out.value(shown);
    }
    out.field("clouds", play.clouds->countLiving());
    out.field("bgColor", play.bgColor);
    // No key or object is opened for the attempt, so what it writes lands beside the keys above
    // and must not repeat their names.
    play.attempt().writeTrace(out);
}
