#pragma once
#include <cstdint>
#include <string>

#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/math/FlxPoint.h"

namespace flixel {

class FlxGraphic;
class FlxCamera;
class FlxGroupBase;

// An object with a picture: a frame of a (possibly animated) sheet, drawn with offset, origin,
// scale, rotation, tint and alpha, without smoothing.
class FlxSprite : public FlxObject {
  public:
    // With a path, shows that whole image as one frame (hitbox = image size).
    FlxSprite(double x = 0, double y = 0, const std::string& graphicPath = "");

    // Loads an image file (cached per path). With `animated`, the image is cut into frames of
    // frameWidth x frameHeight (0 = the image's height for width, the image's height for height),
    // left to right, top to bottom. Sets width/height to the frame size, the origin to the frame
    // centre and shows frame 0. Throws AssetError if the file is unusable or smaller than a frame.
    FlxSprite& loadGraphic(const std::string& path, bool animated = false, int frameWidth = 0,
                           int frameHeight = 0);
    FlxSprite& loadGraphic(FlxGraphic* graphic, bool animated = false, int frameWidth = 0,
                           int frameHeight = 0);
    // What is wrong with cutting frames of frameWidth x frameHeight from an image of
    // imageWidth x imageHeight ("" when nothing is): the rule loadGraphic applies, for checks that
    // look at an image before any sprite uses it.
    static std::string frameProblem(int imageWidth, int imageHeight, int frameWidth,
                                    int frameHeight);
    // A solid rectangle of colour (ARGB), cached by size and colour unless unique.
    FlxSprite& makeGraphic(int width, int height, uint32_t color = 0xFFFFFFFF, bool unique = false,
                           const std::string& key = "");

    // width/height = |scale| x frame size; offset re-centres the box on the frame; origin
    // unchanged.
    void updateHitbox();
    void centerOffsets(bool adjustPosition = false);
    void centerOrigin();

    FlxPoint origin;       // rotation and scaling pivot, relative to the frame's top-left
    FlxPoint offset;       // the frame is drawn at (x - offset.x, y - offset.y)
    FlxPoint scale{1, 1};  // negative mirrors
    double alpha = 1.0;
    uint32_t color = 0xFFFFFF;  // RGB tint
    bool antialiasing = false;  // accepted for completeness; drawing is always nearest-neighbour
    bool flipX = false;
    bool flipY = false;
    int frameWidth = 0;
    int frameHeight = 0;

  protected:
    // Read by every draw, so kept beside the drawing fields above.
    FlxGraphic* graphic_ = nullptr;
    int numFrames_ = 0;
    int framesPerRow_ = 1;

  public:
    // Its clock and shown frame first: right after the drawing fields, which read that frame.
    FlxAnimationController animation;

    int numFrames() const { return numFrames_; }
    FlxGraphic* graphic() const { return graphic_; }
    // The frame shown now (set by the animation, or directly).
    int frame() const { return animation.frameIndex; }
    void setFrame(int index);

    // Motion step (FlxObject::update), then the animation.
    void update(double elapsed) override;
    // Draws the current frame on the default camera.
    void draw() override;
    bool isOnScreen(FlxCamera* camera = nullptr) const;
    // How many frames have been placed for drawing so far, by every sprite: a sprite wholly off
    // screen is culled by a bounds test before it is placed (for tests).
    static uint64_t placedSoFar();

    // Where the frame's top-left lands on the game screen with the camera's scroll (before
    // rotation and scaling), for tests and debug drawing.
    FlxPoint getScreenPosition(FlxCamera* camera = nullptr) const;

    // The members of a sprite group (null for a plain sprite), so that collision and overlap can
    // walk them without knowing the group's member type.
    virtual FlxGroupBase* spriteGroupMembers() { return nullptr; }

  protected:
    // Shows a graphic cut into frames; throws AssetError(path, ...) when the image is too small.
    void setGraphic(FlxGraphic* graphic, const std::string& path, bool animated, int frameWidth,
                    int frameHeight);
};

}  // namespace flixel
