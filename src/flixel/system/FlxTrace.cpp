/*
 * Builds one JSON object per update from the global game state and appends it as a line to the
 * trace file. frameLine() does the gathering and needs no open file, while writeFrame() adds the
 * newline and hands the line over. The keys come in a fixed order, with registered writers in the
 * middle and the current state's own keys last.
 */
#include "flixel/system/FlxTrace.h"

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxJson.h"

namespace flixel {

FlxTrace::~FlxTrace() = default;

void FlxTrace::addWriter(Writer writer) {
    // The list is reached through a static function, not an instance, so a writer serves every
    // trace; adding one twice writes its keys twice.
    writers().push_back(std::move(writer));
}

std::string FlxTrace::frameLine(long long frame) {
    JsonWriter out;
    out.beginObject();
    out.field("frame", static_cast<int64_t>(frame));
    out.key("state");
    if (FlxG::state != nullptr) {
        out.value(FlxG::state->stateName());
    } else {
        // A null keeps the key on the line, so readers need not tell a missing key from a missing
        // state.
        out.null();
    }

    out.key("mouse").beginObject();
    out.field("x", FlxG::mouse.x);
    out.field("y", FlxG::mouse.y);
    out.field("screenX", FlxG::mouse.screenX);
    out.field("screenY", FlxG::mouse.screenY);
    out.field("visible", FlxG::mouse.visible);
    out.endObject();

    // Writers add to the object that is still open, so each must close whatever it opens and avoid
    // the key names used here.
    for (const Writer& w : writers()) {
        w(out);
    }

    out.key("sounds").beginArray();
    for (const FlxSoundEvent& s : FlxG::sound.startedThisFrame) {
        out.beginObject().field("path", s.path).field("volume", s.volume).endObject();
    }
    out.endArray();

    out.key("music");
    if (FlxG::sound.music != nullptr) {
        const FlxSound& m = *FlxG::sound.music;
        out.beginObject();
        out.field("path", m.path());
        out.field("playing", m.playing());
        out.field("volume", m.volume);
        out.endObject();
    } else {
        out.null();
    }
    // These two are the master settings, apart from the music's own volume above.
    out.field("volume", FlxG::sound.volume);
    out.field("muted", FlxG::sound.muted);

    out.key("camera");
    if (FlxG::camera != nullptr) {
        out.beginObject();
        out.field("scrollX", FlxG::camera->scroll.x);
        out.field("scrollY", FlxG::camera->scroll.y);
        out.field("shaking", FlxG::camera->isShaking());
        out.endObject();
    } else {
        out.null();
    }

    out.key("worldBounds").beginArray();
    out.value(FlxG::worldBounds.x).value(FlxG::worldBounds.y);
    out.value(FlxG::worldBounds.width).value(FlxG::worldBounds.height);
    out.endArray();

    if (FlxG::state != nullptr) {
        FlxG::state->writeTrace(out);
    }
    out.endObject();
    return out.str();
}

bool FlxTrace::open(const std::string& path, std::string* error) {
    return file_.open(path, error);
}

void FlxTrace::writeFrame(long long frame) {
    // Not open: the line is not even built.
    if (!file_.isOpen()) {
        return;
    }
    // Text and newline go out in one write, which keeps lines whole if the run is killed.
    file_.write(frameLine(frame) + "\n");
}

bool FlxTrace::close(std::string* error) {
    return file_.close(error);
}

}  // namespace flixel
