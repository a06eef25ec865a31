#pragma once
#include <string>

#include "flixel/system/FlxAssets.h"

namespace flixel {

// A TMX map that cannot be used. what() is one line: "<file>: layer "<name>": <problem>", or
// "<file>: <problem>" when the problem is not inside a layer.
class TiledError : public AssetError {
  public:
    // A problem with the map as a whole.
    TiledError(const std::string& file, const std::string& problem);
    // A problem inside a layer (whose name may be empty: Tiled allows that).
    TiledError(const std::string& file, const std::string& layer, const std::string& problem);

    bool inLayer() const { return inLayer_; }
    // The layer the problem was found in ("" for the map itself).
    const std::string& layer() const { return layer_; }
    // The problem alone, without file or layer.
    const std::string& problem() const { return problem_; }

    // A name as it appears in messages: control characters replaced, very long names cut, so a
    // hostile map still gives one readable line.
    static std::string printable(const std::string& text);

  private:
    std::string layer_;
    std::string problem_;
    bool inLayer_ = false;
};

}  // namespace flixel
