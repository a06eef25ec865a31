/*
 * Looks properties up with find, so asking for a missing name adds nothing.
 */
#include "flixel/tiled/TiledPropertySet.h"

namespace flixel {

std::string TiledPropertySet::get(const std::string& name, const std::string& fallback) const {
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

}  // namespace flixel
