/*
 * Detects saves by comparing file system stamps. due() sets the pace, and saved() compares a fresh
 * look with the stamps last acted on, which watch() supplies at first.
 */
#include "game/level/MapWatch.h"

#include <sys/stat.h>

#include <utility>

#include "flixel/system/FlxAssets.h"

MapWatch::Stamp MapWatch::stampOf(const std::string& path) {
    Stamp stamp;
    struct stat info {};
    if (::stat(flixel::FlxAssets::resolve(path).c_str(), &info) != 0) {
        // A failed stat gives the default stamp, so a file that disappears counts as changed too.
        return stamp;
    }
    stamp.exists = true;
    stamp.size = static_cast<uintmax_t>(info.st_size);
    stamp.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL +
                       static_cast<long long>(info.st_mtim.tv_nsec);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    stamp.device = static_cast<unsigned long long>(info.st_dev);
    return stamp;
}

// The stamps must be in the same order as the files, because saved() compares them by position.
void MapWatch::watch(std::vector<std::string> files, std::vector<Stamp> stamps) {
    files_ = std::move(files);
    actedOn_ = std::move(stamps);
    seen_.reset();
}

bool MapWatch::due(double nowSeconds, bool headless) {
    if (headless) {
        return ++updates_ % POLL_UPDATES == 0;
    }
    // A clock that has gone backwards makes a look due at once, rather than holding looks back
    // until it catches up.
    if (lastLook_ && nowSeconds - *lastLook_ < POLL_SECONDS && nowSeconds >= *lastLook_) {
        return false;
    }
    lastLook_ = nowSeconds;
    return true;
}

bool MapWatch::saved() {
    std::vector<Stamp> now = current();
    if (now == actedOn_) {
        seen_.reset();
        return false;
    }
    // With A acted on, looks that find B, C, C return false, false, true; finding A again drops
    // the pending look.
    if (seen_ && *seen_ == now) {
        actedOn_ = std::move(now);
        seen_.reset();
        return true;
    }
    seen_ = std::move(now);
    return false;
}

std::vector<MapWatch::Stamp> MapWatch::current() const {
    std::vector<Stamp> stamps;
    stamps.reserve(files_.size());
    for (const std::string& file : files_) {
        stamps.push_back(stampOf(file));
    }
    return stamps;
}
