/*
 * Builds JSON text by appending to one string, with a stack holding one comma flag per open object
 * or array. Values, keys and opening brackets go through beforeValue first, which writes the comma
 * that is due. The caller must pair keys with values and close what it opens, since the order of
 * calls is not checked.
 */
#include "flixel/util/FlxJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "flixel/util/FlxStringUtil.h"

namespace flixel {

// A value right after a key takes no comma, because the key already placed it. Otherwise the
// innermost flag tells whether something came before: in an array, 1 is written bare and turns the
// flag true, so 2 becomes ",2".
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!needComma_.empty()) {
        if (needComma_.back()) {
            out_ += ',';
        }
        needComma_.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    // Pushed after beforeValue, which has to mark the enclosing container and not this new one.
    needComma_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    if (!needComma_.empty()) {
        needComma_.pop_back();
    }
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    needComma_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    if (!needComma_.empty()) {
        needComma_.pop_back();
    }
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    writeString(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(double v) {
    beforeValue();
    if (!std::isfinite(v)) {
        out_ += "null";
        return *this;
    }
    out_ += FlxStringUtil::formatNumber(v);
    return *this;
}

JsonWriter& JsonWriter::value(int v) {
    return value(static_cast<int64_t>(v));
}

JsonWriter& JsonWriter::value(uint32_t v) {
    // int64_t holds the full uint32_t range, so 4294967295 stays positive.
    return value(static_cast<int64_t>(v));
}

JsonWriter& JsonWriter::value(int64_t v) {
    beforeValue();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::value(bool v) {
    beforeValue();
    out_ += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view v) {
    beforeValue();
    writeString(v);
    return *this;
}

void JsonWriter::writeString(std::string_view v) {
    out_ += '"';
    for (const char c : v) {
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof(buf), "\\u%04x", static_cast<unsigned>(c));
                    out_ += buf;
                } else {
                    out_ += c;
                }
        }
    }
    out_ += '"';
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    out_ += "null";
    return *this;
}

}  // namespace flixel
