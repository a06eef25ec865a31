#include "flixel/system/FlxLineFile.h"

#include <cerrno>
#include <cstring>

namespace flixel {

FlxLineFile::~FlxLineFile() {
    close();
}

bool FlxLineFile::open(const std::string& path, std::string* error) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        if (error) {
            *error = path + ": cannot write the " + what_ + " (" + std::strerror(errno) + ")";
        }
        return false;
    }
    path_ = path;
    failed_ = false;
    return true;
}

void FlxLineFile::write(const std::string& text) {
    if (file_ == nullptr) {
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        failed_ = true;
    }
}

void FlxLineFile::flush() {
    if (file_ != nullptr) {
        std::fflush(file_);
    }
}

bool FlxLineFile::close(std::string* error) {
    if (file_ == nullptr) {
        return true;
    }
    if (std::fclose(file_) != 0) {
        failed_ = true;
    }
    file_ = nullptr;
    if (failed_ && error) {
        *error = path_ + ": could not write the whole " + what_;
    }
    return !failed_;
}

}  // namespace flixel
