// Feeds arbitrary bytes to the asset-manifest reader: a list of assets or a message naming the
// line, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "flixel/system/FlxAssets.h"

namespace {

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto list = flixel::FlxAssets::parseManifest(text, &why);
    if (!list) {
        check(why.rfind("line ", 0) == 0);
        return 0;
    }
    for (const flixel::AssetEntry& entry : *list) {
        check(!entry.path.empty() && entry.size >= 0);
    }
    return 0;
}
