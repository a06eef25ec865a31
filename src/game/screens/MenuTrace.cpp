/*
 * Turns a menu navigator's buttons into JSON objects holding label, position, status and focus, in
 * list order.
 */
#include "game/screens/MenuTrace.h"

#include "flixel/util/FlxJson.h"
#include "game/screens/Button.h"
#include "game/screens/MenuNav.h"

void writeButtonsTrace(flixel::JsonWriter& out, const velmoor::MenuNav* nav) {
    out.key("buttons").beginArray();
    // Without a navigator the key is still written, with an empty array.
    if (nav != nullptr) {
        for (const velmoor::Button* b : nav->buttons) {
            out.beginObject();
            out.field("label", b->label != nullptr ? b->label->text : std::string());
            out.field("x", b->x).field("y", b->y);
            out.field("status", b->status()).field("focused", b->focused);
            out.endObject();
        }
    }
    out.endArray();
}
