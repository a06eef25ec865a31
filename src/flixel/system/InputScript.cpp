/*
 * Turns the text of an input script into frame-numbered events, and turns one event back into a
 * line of the same form. Text goes from load() through parse(), which cuts it into lines and words
 * and checks the frame number, then hands the words to a short-lived EventParser that fills in one
 * event. The first error text stops the work and travels back up, gaining the script's name and
 * line number on the way. The entries end up in rising frame order, and eventsFor() depends on
 * that for its search. Reading and writing mirror each other, so a change to the line form has to
 * be made on both sides.
 */
#include "flixel/system/InputScript.h"

#include <algorithm>
#include <cmath>

#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKey.h"
#include "flixel/util/FlxStringUtil.h"
#include "platform/FileRead.h"
#include "platform/Log.h"

namespace flixel {

namespace {

using Type = FlxInputEvent::Type;

// The words are views into `line`, not copies, so the text behind it must outlive them. Runs of
// blanks never give empty words: "12  key " becomes "12" and "key".
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        // With blanks at the end of the line the first inner loop runs to the end, so `start`
        // equals `i` and there is no word to add.
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// Infinities and NaN count as failures here. That matters to callers with a range check: NaN
// compares false with both bounds, so it would pass the -1..1 test in padAxis().
std::optional<double> parseNumber(std::string_view word) {
    double v = 0;
    if (!FlxStringUtil::parseWhole(word, v) || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// The most of one word a message shows: a line of megabytes stays a short message.
constexpr size_t MAX_QUOTED_BYTES = 64;

// A word of the script as messages show it: control bytes escaped, so that an escape sequence in
// a script never reaches the terminal, and a very long word cut short ("...").
std::string quoted(std::string_view word) {
    // The limit counts bytes before escaping, so the text shown can be longer than 64 characters
    // once control bytes are written out. A word of 70 bytes shows its first 64 and then the dots;
    // one of exactly 64 is shown whole.
    const bool cut = word.size() > MAX_QUOTED_BYTES;
    // Built piecewise: g++ 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string(...).
    std::string out;
    out.reserve(MAX_QUOTED_BYTES + 8);
    out += '\'';
    out += platform::printable(word.substr(0, MAX_QUOTED_BYTES));
    out += cut ? "...'" : "'";
    return out;
}

// No "-0" in scripts.
std::string formatNumber(double v) {
    return FlxStringUtil::formatNumber(v);
}

// Inputs worked out from others (stick directions, the ACCEPT/CANCEL aliases, the sticks as a
// whole) cannot be pressed directly.
bool isPlainButton(FlxGamepadInputID id) {
    // The range leans on the numeric values of FlxGamepadInputID, so renumbering that enum changes
    // which buttons a script may press.
    const int n = static_cast<int>(id);
    return n >= 0 && n <= 18 && id != FlxGamepadInputID::LEFT_ANALOG_STICK &&
           id != FlxGamepadInputID::RIGHT_ANALOG_STICK;
}

// Parses the words after the frame number into an event, one device at a time; each step
// returns an error text on failure.
class EventParser {
  public:
    using Error = std::optional<std::string>;

    // Both arguments are kept as references and must outlive the parser; parseEvent() uses it up
    // within a single expression.
    EventParser(const std::vector<std::string_view>& words, FlxInputEvent& event)
        : w_(words), ev_(event) {}

    // Word 0 is the frame number, which InputScript::parse() has already read, so the kind of
    // event is word 1. After an error the event may be half filled, and the caller must drop it.
    Error parse() {
        if (w_.size() < 2) {
            return "missing event after the frame number";
        }
        const std::string_view kind = w_[1];
        Error error;
        if (kind == "quit") {
            ev_.type = Type::Quit;
            used_ = 2;
        } else if (kind == "key") {
            error = key();
        } else if (kind == "mouse") {
            error = mouse();
        } else if (kind == "pad") {
            error = pad();
        } else if (kind == "touch") {
            error = touch();
        } else if (kind == "window") {
            error = window();
        } else {
            return "unknown event " + quoted(kind) +
                   " (expected key, mouse, pad, touch, window or quit)";
        }
        if (error) {
            return error;
        }
        // Each branch leaves in `used_` how many words it understood, and anything beyond that is
        // an error. For "5 quit now" `used_` is 2 of 3 words, so 'now' is reported. A branch that
        // forgot to update it would have its own words refused here.
        if (w_.size() > used_) {
            return "unexpected " + quoted(w_[used_]) + " at the end of the line";
        }
        return std::nullopt;
    }

  private:
    // At least `count` words, or the error `what`; the words up to there are used.
    Error need(size_t count, const char* what) {
        // The count includes the frame number and is a total, not an addition: mouse() first asks
        // for 3 words and then, for a move, for 5. It must succeed before a word below that count
        // is indexed.
        if (w_.size() < count) {
            return std::string(what);
        }
        used_ = count;
        return std::nullopt;
    }

    Error downOrUp(std::string_view word, Type down, Type up, const char* context) {
        if (word == "down") {
            ev_.type = down;
        } else if (word == "up") {
            ev_.type = up;
        } else {
            return std::string(context) + ": expected 'down' or 'up', got " + quoted(word);
        }
        return std::nullopt;
    }

    // key down|up NAME
    Error key() {
        if (auto e = need(4, "key: expected 'down' or 'up' and a key name")) {
            return e;
        }
        if (auto e = downOrUp(w_[2], Type::KeyDown, Type::KeyUp, "key")) {
            return e;
        }
        // ANY and NONE are turned away even when the name lookup finds them, since an event has to
        // carry one definite key.
        auto key = flxKeyFromName(w_[3]);
        if (!key || *key == FlxKey::ANY || *key == FlxKey::NONE) {
            return "unknown key " + quoted(w_[3]);
        }
        ev_.code = static_cast<int>(*key);
        // An optional "place=KEY": where on the keyboard it was (a recording from another
        // layout); without it, where a US keyboard has the key.
        if (w_.size() > used_ && w_[used_].substr(0, 6) == "place=") {
            auto place = flxKeyFromName(w_[used_].substr(6));
            if (!place || *place == FlxKey::ANY || *place == FlxKey::NONE) {
                return "key: unknown place " + quoted(w_[used_]);
            }
            // A place equal to the key itself adds nothing, so the field keeps its default;
            // formatLine() likewise leaves such a place out.
            if (*place != *key) {
                ev_.place = static_cast<int>(*place);
            }
            // Counts the optional word as read; otherwise parse() would report it as unexpected.
            ++used_;
        }
        return std::nullopt;
    }

    // mouse move X Y | mouse down|up left
    Error mouse() {
        if (auto e = need(3, "mouse: expected 'move', 'down' or 'up'")) {
            return e;
        }
        if (w_[2] == "move") {
            if (auto e = need(5, "mouse move: expected X and Y")) {
                return e;
            }
            auto x = parseNumber(w_[3]);
            auto y = parseNumber(w_[4]);
            // If both words are bad, the message names X, the first one.
            if (!x || !y) {
                return "mouse move: " + quoted(!x ? w_[3] : w_[4]) + " is not a number";
            }
            ev_.type = Type::MouseMove;
            ev_.x = *x;
            ev_.y = *y;
            return std::nullopt;
        }
        if (w_[2] == "down" || w_[2] == "up") {
            // The button is checked below but not stored in the event, as 'left' is the only name
            // accepted.
            ev_.type = w_[2] == "down" ? Type::MouseDown : Type::MouseUp;
            if (auto e = need(4, "mouse: expected a button name ('left')")) {
                return e;
            }
            if (w_[3] != "left") {
                return "unknown mouse button " + quoted(w_[3]) + " (only 'left' is used)";
            }
            return std::nullopt;
        }
        return "mouse: expected 'move', 'down' or 'up', got " + quoted(w_[2]);
    }

    // touch down|move FINGER X Y | touch up FINGER
    Error touch() {
        // Four words are enough for "touch up FINGER"; the two coordinates are asked for further
        // down, once the action is known to need them.
        if (auto e = need(4, "touch: expected 'down', 'move' or 'up' and a finger number")) {
            return e;
        }
        const std::string_view how = w_[2];
        if (how != "down" && how != "move" && how != "up") {
            return "touch: expected 'down', 'move' or 'up', got " + quoted(how);
        }
        double finger = 0;
        // Read as a double so that a fraction can be told apart and refused: 3.5 differs from its
        // floor, 3. NaN fails that same comparison, as it equals nothing. The range test also has
        // to come before the cast below, because converting a double that does not fit an int is
        // undefined.
        if (!FlxStringUtil::parseWhole(w_[3], finger) || finger < 0 || finger > 99 ||
            finger != std::floor(finger)) {
            return "touch: " + quoted(w_[3]) + " is not a finger number (0 to 99)";
        }
        ev_.code = static_cast<int>(finger);
        if (how == "up") {
            ev_.type = Type::TouchUp;
            return std::nullopt;
        }
        if (auto e = need(6, "touch: expected X and Y after the finger")) {
            return e;
        }
        auto x = parseNumber(w_[4]);
        auto y = parseNumber(w_[5]);
        if (!x || !y) {
            return "touch: " + quoted(!x ? w_[4] : w_[5]) + " is not a number";
        }
        ev_.type = how == "down" ? Type::TouchDown : Type::TouchMove;
        ev_.x = *x;
        ev_.y = *y;
        return std::nullopt;
    }

    // window focus lost|gained
    Error window() {
        // Both words are asked for at once, so a line that stops after "window focus" gets this
        // message and the checks below can index freely.
        if (auto e = need(4, "window: expected 'focus lost' or 'focus gained'")) {
            return e;
        }
        if (w_[2] != "focus") {
            return "window: expected 'focus', got " + quoted(w_[2]);
        }
        if (w_[3] == "lost") {
            ev_.type = Type::FocusLost;
        } else if (w_[3] == "gained") {
            ev_.type = Type::FocusGained;
        } else {
            return "window focus: expected 'lost' or 'gained', got " + quoted(w_[3]);
        }
        return std::nullopt;
    }

    // pad connect|disconnect | pad down|up BUTTON | pad axis AXIS VALUE, then [pad=N]
    Error pad() {
        if (auto e = need(3, "pad: expected connect, disconnect, down, up or axis")) {
            return e;
        }
        const std::string_view action = w_[2];
        Error error;
        if (action == "connect") {
            ev_.type = Type::PadConnect;
        } else if (action == "disconnect") {
            ev_.type = Type::PadDisconnect;
        } else if (action == "down" || action == "up") {
            error = padButton(action);
        } else if (action == "axis") {
            error = padAxis();
        } else {
            return "pad: expected connect, disconnect, down, up or axis, got " + quoted(action);
        }
        // The pad number is looked for only after the action has succeeded, because it sits right
        // behind the action's words: at index 3 after connect or disconnect, 4 after a button, 5
        // after an axis value.
        return error ? error : padNumber();
    }

    Error padButton(std::string_view action) {
        ev_.type = action == "down" ? Type::PadDown : Type::PadUp;
        if (auto e = need(4, "pad: expected a button name")) {
            return e;
        }
        auto id = gamepadInputFromName(w_[3]);
        if (!id || !isPlainButton(*id)) {
            return "unknown gamepad button " + quoted(w_[3]);
        }
        ev_.code = static_cast<int>(*id);
        return std::nullopt;
    }

    Error padAxis() {
        if (auto e = need(5, "pad axis: expected an axis name and a value")) {
            return e;
        }
        auto axis = gamepadAxisFromName(w_[3]);
        if (!axis) {
            return "unknown gamepad axis " + quoted(w_[3]);
        }
        auto v = parseNumber(w_[4]);
        if (!v) {
            return "pad axis: " + quoted(w_[4]) + " is not a number";
        }
        // Both ends are allowed, and the same range holds for each axis, triggers included.
        if (*v < -1 || *v > 1) {
            return "pad axis: value " + std::string(w_[4]) + " is outside -1..1";
        }
        ev_.type = Type::PadAxis;
        ev_.code = static_cast<int>(*axis);
        ev_.x = *v;
        return std::nullopt;
    }

    // Which pad, for runs with more than one: an optional last word "pad=N" (default 0).
    Error padNumber() {
        // Another word in this place is not an error yet; it stays unread, and parse() then
        // reports it as unexpected.
        if (w_.size() <= used_ || w_[used_].substr(0, 4) != "pad=") {
            return std::nullopt;
        }
        const std::string_view n = w_[used_].substr(4);
        int id = -1;
        // "pad=" with nothing behind it is refused before the number is read. With MAX_PAD at 15,
        // "pad=15" is accepted and "pad=16" is not.
        if (n.empty() || !FlxStringUtil::parseWhole(n, id) || id < 0 || id > InputScript::MAX_PAD) {
            return "pad: " + quoted(w_[used_]) +
                   " is not pad=0 to pad=" + std::to_string(InputScript::MAX_PAD);
        }
        ev_.pad = id;
        ++used_;
        return std::nullopt;
    }

    const std::vector<std::string_view>& w_;
    FlxInputEvent& ev_;
    // The number of words read so far, frame number included, which is also the index of the first
    // unread word.
    size_t used_ = 0;
};

std::optional<std::string> parseEvent(const std::vector<std::string_view>& w, FlxInputEvent& ev) {
    return EventParser(w, ev).parse();
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, const std::string& name,
                                              std::string* error) {
    InputScript script;
    long long lineNo = 0;
    // Starting at 1 lets the first event have any valid frame, as smaller numbers are refused
    // before the comparison.
    long long lastFrame = 1;
    // Editors that save a byte-order mark put it before the first line.
    size_t pos = text.substr(0, UTF8_BOM.size()) == UTF8_BOM ? UTF8_BOM.size() : 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack its newline. `pos` then becomes one past the size, which ends the
        // loop.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the one an editor shows.
        ++lineNo;
        // Windows line ends: the carriage return belongs to no word.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The comment is cut off before the words are split, so '#' needs no blank in front: "12
        // quit#done" still reads as a quit on frame 12.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const auto w = splitWords(line);
        if (w.empty()) {
            continue;
        }
        // Made anew for each line, so `lineNo` is the line being read. The entries gathered so far
        // are dropped with the script.
        auto fail = [&](const std::string& what) -> std::optional<InputScript> {
            if (error) {
                *error = name + ":" + std::to_string(lineNo) + ": " + what;
            }
            return std::nullopt;
        };

        long long frame = 0;
        if (!FlxStringUtil::parseWhole(w[0], frame)) {
            return fail(quoted(w[0]) + " is not a frame number");
        }
        if (frame < 1) {
            return fail("frame numbers start at 1");
        }
        // Equal frames are fine, so several events can share one update; only a step back is
        // refused. After an event on frame 20, another on 20 passes and one on 19 fails.
        if (frame < lastFrame) {
            return fail("frame " + std::to_string(frame) + " comes after frame " +
                        std::to_string(lastFrame) + "; frame numbers must not go down");
        }
        Entry entry;
        entry.frame = frame;
        if (auto what = parseEvent(w, entry.event)) {
            return fail(*what);
        }
        lastFrame = frame;
        script.entries_.push_back(entry);
    }
    return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string* error) {
    const std::optional<std::string> text =
        platform::readNamedFile(path, MAX_FILE_BYTES, "an input script", error);
    if (!text) {
        // The reader's message lacks the path, so it is put in front here.
        if (error) {
            *error = path + ": " + *error;
        }
        return std::nullopt;
    }
    // Checked before parsing, so that a binary file gets one clear reason instead of a complaint
    // about some odd word in it.
    if (const size_t nul = text->find('\0'); nul != std::string::npos) {
        if (error) {
            const auto line = 1 + std::count(text->begin(), text->begin() + nul, '\n');
            *error =
                path + ": is not a text file (a NUL byte on line " + std::to_string(line) + ")";
        }
        return std::nullopt;
    }
    // The path serves as the script's name, so errors inside the file read "<path>:<line>: <what
    // is wrong>".
    return parse(*text, path, error);
}

// The counterpart of EventParser: a new event type needs a case here and a branch there. Without
// its case, the line would hold just the frame number, which parse() refuses as a missing event.
std::string InputScript::formatLine(long long frame, const FlxInputEvent& ev) {
    std::string line = std::to_string(frame) + " ";
    switch (ev.type) {
        case Type::KeyDown:
        case Type::KeyUp:
            line += ev.type == Type::KeyDown ? "key down " : "key up ";
            line += flxKeyName(static_cast<FlxKey>(ev.code));
            // A negative place means none was given, so nothing is written for it.
            if (ev.place >= 0 && ev.place != ev.code) {
                line += " place=" + flxKeyName(static_cast<FlxKey>(ev.place));
            }
            break;
        case Type::MouseMove:
            line += "mouse move " + formatNumber(ev.x) + " " + formatNumber(ev.y);
            break;
        case Type::MouseDown:
            line += "mouse down left";
            break;
        case Type::MouseUp:
            line += "mouse up left";
            break;
        case Type::PadConnect:
            line += "pad connect";
            break;
        case Type::PadDisconnect:
            line += "pad disconnect";
            break;
        case Type::PadDown:
        case Type::PadUp:
            line += ev.type == Type::PadDown ? "pad down " : "pad up ";
            line += gamepadInputName(static_cast<FlxGamepadInputID>(ev.code));
            break;
        case Type::PadAxis: {
            // Keeps the cast below within the named axes: a code of -1, for instance, is written
            // as axis 0.
            const int axis =
                std::clamp(ev.code, 0, static_cast<int>(FlxGamepadAnalogAxis::RIGHT_TRIGGER));
            line += "pad axis " + gamepadAxisName(static_cast<FlxGamepadAnalogAxis>(axis)) + " " +
                    formatNumber(ev.x);
            break;
        }
        case Type::FocusLost:
            line += "window focus lost";
            break;
        case Type::FocusGained:
            line += "window focus gained";
            break;
        case Type::Quit:
            line += "quit";
            break;
        case Type::TouchDown:
        case Type::TouchMove:
            line += (ev.type == Type::TouchDown ? "touch down " : "touch move ") +
                    std::to_string(ev.code) + " " + formatNumber(ev.x) + " " + formatNumber(ev.y);
            break;
        case Type::TouchUp:
            line += "touch up " + std::to_string(ev.code);
            break;
    }
    // Only pad events may carry "pad=N"; on other kinds the parser would refuse the extra word.
    // Pad 0 goes unwritten because that is what a line without the suffix means.
    const bool padEvent = ev.type == Type::PadConnect || ev.type == Type::PadDisconnect ||
                          ev.type == Type::PadDown || ev.type == Type::PadUp ||
                          ev.type == Type::PadAxis;
    if (padEvent && ev.pad != 0) {
        line += " pad=" + std::to_string(ev.pad);
    }
    return line;
}

// `out` is not cleared, so a caller that reuses the vector has to empty it between updates.
void InputScript::eventsFor(long long frame, std::vector<FlxInputEvent>& out) const {
    // A binary search for the first entry not before `frame`, valid only because parse() refuses
    // falling frame numbers. With entries on frames 3, 5, 5 and 9, asking for 5 lands on the first
    // 5 and the loop adds both; asking for 4 lands there too, but the loop stops at once and adds
    // nothing.
    auto first = std::lower_bound(entries_.begin(), entries_.end(), frame,
                                  [](const Entry& e, long long f) { return e.frame < f; });
    for (auto it = first; it != entries_.end() && it->frame == frame; ++it) {
        out.push_back(it->event);
    }
}

}  // namespace flixel
