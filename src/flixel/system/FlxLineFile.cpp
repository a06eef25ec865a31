/*
 * Wraps one output file and turns its failures into messages that name the path and the kind of
 * file; write() reports nothing itself, so its failure surfaces in close().
 */
#include "flixel/system/FlxLineFile.h"

namespace flixel {

FlxLineFile::~FlxLineFile() {
    close();
}

bool FlxLineFile::open(const std::string& path, std::string* error) {
    std::string why;
    if (!file_.open(path, &why)) {
        if (error) {
            *error = path + ": cannot write the " + what_ + " (" + why + ")";
        }
        return false;
    }
    // Kept for the message close() may build later.
    path_ = path;
    return true;
}

void FlxLineFile::write(std::string_view lines) {
    file_.write(lines);
}

bool FlxLineFile::close(std::string* error) {
    std::string why;
    if (file_.close(&why)) {
        return true;
    }
    if (error) {
        *error = path_ + ": could not write the whole " + what_ + " (" + why + ")";
    }
    return false;
}

}  // namespace flixel
