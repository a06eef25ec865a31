// The offscreen renderer makes some draws itself (straight copies without blending, the clear,
// laid row by row only where needed). Whatever it does, a frame must come out exactly as SDL's own
// software renderer draws the same calls: each case here is drawn both ways and compared byte
// for byte, read in the middle of the frame and at its end.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Renderer.h"
#include "support/DrawQuads.h"
#include "support/SoftwareCanvas.h"

namespace {

// Both renderers draw at this size, and the positions in the cases are worked out against it. A
// copy 40 wide placed at x 600 ends exactly on the right edge, and one 200 high at y 280 ends
// exactly on the bottom row.
constexpr int W = 640;
constexpr int H = 480;

// One call of a frame.
struct Step {
    // The kind decides which of the fields below are read. The others keep their zero defaults and
    // have no effect on the step.
    enum Kind { Clear, Copy, Fill, Clip, Read } kind;
    // An index into the list of pictures that the test uploads to both sides in the same order: 0
    // is the opaque picture, 1 the see-through one.
    int picture = 0;  // Copy: which picture
    int sx = 0, sy = 0, sw = 0, sh = 0;
    float dx = 0, dy = 0;
    double angle = 0;
    uint32_t argb = 0;                   // Clear, Fill: the colour; Copy: the tint (RGB)
    int cx = 0, cy = 0, cw = 0, ch = 0;  // Clip (cw <= 0: none); Fill: the box
    bool pivoted = false;                // Copy: turned about (px, py) rather than the middle
    float px = 0, py = 0;
};

platform::Image opaquePicture() {
    platform::Image image(300, 200, false, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // In the lower rows the sum outgrows 24 bits: at y 52 it is already 52 * 0x050200 =
            // 17065984, above 0xFFFFFF. The carry lands in the alpha byte, where the OR with
            // 0xFF000000 absorbs it, so every pixel stays fully opaque and the colour simply wraps
            // round.
            image.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 0x000301 + y * 0x050200));
        }
    }
    return image;
}

platform::Image seeThroughPicture() {
    platform::Image image(40, 30, true, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha runs through many levels and wraps at 256: (0, 0) is 0, (1, 0) is 13, and (20,
            // 0) is 260 % 256 = 4. Neighbouring pixels therefore blend by different amounts, so a
            // blend that rounds differently has many chances to show.
            const auto a = static_cast<uint32_t>((x * 13 + y * 29) % 256);
            // Here the colour is ORed in below a real alpha, so it must stay within 24 bits. At
            // the far corner (39, 29) it is 0xEBCC67, which fits. A taller picture or steeper
            // steps could carry into the alpha and change it.
            image.setPixel(x, y,
                           (a << 24) | static_cast<uint32_t>(0x203040 + x * 0x0401 + y * 0x070000));
        }
    }
    return image;
}

// The same frame through SDL alone: a software renderer on an ARGB surface.
class BareSdl {
  public:
    explicit BareSdl(const std::vector<platform::Image>& pictures) {
        // Textures are kept in the order of the pictures, because a step names its picture by
        // index.
        for (const platform::Image& p : pictures) {
            // The blend mode given here is only a starting value, since each copy sets its own
            // before drawing.
            textures_.push_back(canvas_.upload(p, SDL_BLENDMODE_NONE));
        }
    }

    // The frame as drawn so far.
    platform::Image read() { return canvas_.read(); }

    // opaque: the picture is drawn without blending (as the game draws its opaque pictures).
    void run(const Step& s, bool opaque) {
        // Blend mode, draw colour and colour mod are state that SDL keeps between calls. Each
        // drawing case sets what it uses, so no step depends on what the one before it left
        // behind.
        switch (s.kind) {
            case Step::Clear:
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                // The casts keep the low byte of each shift. For 0xFF5080C0 they give red 0x50,
                // green 0x80, blue 0xC0 and alpha 0xFF.
                SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(s.argb >> 16),
                                       static_cast<Uint8>(s.argb >> 8), static_cast<Uint8>(s.argb),
                                       static_cast<Uint8>(s.argb >> 24));
                SDL_RenderClear(renderer_);
                break;
            case Step::Copy: {
                SDL_Texture* t = textures_[static_cast<size_t>(s.picture)];
                // Set on each copy because the test decides per step whether the picture counts as
                // opaque. NONE overwrites the target, BLEND mixes by the pixel's alpha.
                SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                // The tint has no alpha of its own here: only its three low bytes are used, and
                // 0xFFFFFF leaves the picture's colours unchanged.
                SDL_SetTextureColorMod(t, static_cast<Uint8>(s.argb >> 16),
                                       static_cast<Uint8>(s.argb >> 8), static_cast<Uint8>(s.argb));
                const SDL_Rect src{s.sx, s.sy, s.sw, s.sh};
                // The target takes the source's width and height, so a copy is never stretched. It
                // can still lie between pixels, as dx and dy are fractions.
                const SDL_FRect dst{s.dx, s.dy, static_cast<float>(s.sw), static_cast<float>(s.sh)};
                // SDL measures the pivot from the target's top left corner, not from the frame's.
                // For the 40 by 30 sprite the middle is (20, 15).
                const SDL_FPoint centre = s.pivoted ? SDL_FPoint{s.px, s.py}
                                                    : SDL_FPoint{static_cast<float>(s.sw) / 2,
                                                                 static_cast<float>(s.sh) / 2};
                SDL_RenderCopyExF(renderer_, t, &src, &dst, s.angle, &centre, SDL_FLIP_NONE);
                break;
            }
            case Step::Fill: {
                // Fills always blend, so an alpha of 0x80 lets about half of what lies below show
                // through.
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(s.argb >> 16),
                                       static_cast<Uint8>(s.argb >> 8), static_cast<Uint8>(s.argb),
                                       static_cast<Uint8>(s.argb >> 24));
                const SDL_FRect box{static_cast<float>(s.cx), static_cast<float>(s.cy),
                                    static_cast<float>(s.cw), static_cast<float>(s.ch)};
                SDL_RenderFillRectF(renderer_, &box);
                break;
            }
            case Step::Clip:
                // Any width of zero or less removes the clip, which SDL expects as a null
                // rectangle. That is how clip(0, 0, 0, 0) ends clipping in a case.
                if (s.cw <= 0) {
                    SDL_RenderSetClipRect(renderer_, nullptr);
                } else {
                    const SDL_Rect clip{s.cx, s.cy, s.cw, s.ch};
                    SDL_RenderSetClipRect(renderer_, &clip);
                }
                break;
            case Step::Read:
                break;
        }
    }

  private:
    SoftwareCanvas canvas_{W, H};
    // Taken from canvas_, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    SDL_Renderer* renderer_ = canvas_.renderer();
    std::vector<SDL_Texture*> textures_;
};

// The helpers from here on fill Step by position, so the order of its fields matters. The eight
// zeros stand for the picture, the source rectangle, the target place and the angle, and the
// colour comes ninth. Moving a field in Step would quietly shift the values.
Step clear(uint32_t argb) {
    return Step{Step::Clear, 0, 0, 0, 0, 0, 0, 0, 0, argb};
}
// The opaque picture's rectangle (sx, sy, sw, sh) to (dx, dy).
Step copy(int sx, int sy, int sw, int sh, float dx, float dy, uint32_t tint = 0xFFFFFF) {
    return Step{Step::Copy, 0, sx, sy, sw, sh, dx, dy, 0, tint};
}
// Takes the whole see-through picture, so 40 and 30 must match the size it is made with. The angle
// is in degrees, as SDL takes it.
Step sprite(float dx, float dy, double angle = 0) {
    return Step{Step::Copy, 1, 0, 0, 40, 30, dx, dy, angle, 0xFFFFFF};
}
// The see-through sprite turned about (px, py), from its corner.
Step turnedAbout(float dx, float dy, double angle, float px, float py) {
    Step s = sprite(dx, dy, angle);
    s.pivoted = true;
    s.px = px;
    s.py = py;
    return s;
}
// The box goes into cx to ch, the fields a clip uses as well, and not into the source rectangle.
Step fill(int x, int y, int w, int h, uint32_t argb) {
    return Step{Step::Fill, 0, 0, 0, 0, 0, 0, 0, 0, argb, x, y, w, h};
}
Step clip(int x, int y, int w, int h) {
    return Step{Step::Clip, 0, 0, 0, 0, 0, 0, 0, 0, 0, x, y, w, h};
}
Step read() {
    return Step{Step::Read};
}

// The name appears in the failure message. The steps run strictly in order, on both renderers.
struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(OffscreenDrawsTest, LookExactlyAsSdlsSoftwareRendererDrawsThem) {
    std::string error;
    auto renderer = platform::Renderer::createOffscreen(W, H, &error);
    ASSERT_TRUE(renderer) << error;
    // The order is fixed: the steps use 0 and 1 as indices, and the loop below treats picture 0 as
    // the opaque one.
    const std::vector<platform::Image> pictures{opaquePicture(), seeThroughPicture()};
    std::vector<std::unique_ptr<platform::Texture>> textures;
    for (const platform::Image& p : pictures) {
        textures.push_back(renderer->createTexture(p));
        ASSERT_TRUE(textures.back());
    }
    BareSdl bare(pictures);
    const uint32_t sky = 0xFF5080C0;
    // Turned every 10 degrees about three pivots, each on the clear colour beside a copy: what a
    // turned draw reaches must be known to the pixel.
    Case sweep{"turned every 10 degrees about three pivots", {clear(sky)}};
    // Each angle gets its own place in a grid of nine columns 70 apart and rows 110 apart. Angle
    // 10 lands at (73.5, 12.25), angle 90 starts the next row at (3.5, 122.25), and angle 350 ends
    // at (563.5, 342.25). The fractions keep the draws off whole pixels.
    for (int angle = 10; angle < 360; angle += 10) {
        const float x = static_cast<float>((angle / 10) % 9) * 70.0f + 3.5f;
        const float y = static_cast<float>((angle / 10) / 9) * 110.0f + 12.25f;
        sweep.steps.push_back(copy(0, 0, 20, 30, x + 45, y));
        // The three pivots are the sprite's middle, its top left corner and its bottom right
        // corner. The last one turns the other way, so both directions are drawn.
        sweep.steps.push_back(turnedAbout(x, y, angle, 20, 15));
        sweep.steps.push_back(turnedAbout(x, y + 50, angle, 0, 0));
        sweep.steps.push_back(turnedAbout(x + 10, y + 25, -angle, 40, 30));
    }
    sweep.steps.push_back(read());
    // Hundreds of small copies and sprites scattered over the frame: more pieces than the clear
    // keeps track of.
    Case scattered{"hundreds of small copies and sprites scattered", {clear(sky)}};
    for (int i = 0; i < 300; ++i) {
        // The multiplications spread the pieces without randomness, so a failure repeats exactly.
        // Piece 7 is a copy at (59, 427). Piece 83 is a sprite at x 611, which runs 11 pixels past
        // the right edge.
        const auto x = static_cast<float>((i * 97) % 620);
        const auto y = static_cast<float>((i * 61) % 470);
        scattered.steps.push_back(i % 3 == 2 ? sprite(x, y) : copy(i % 7, i % 5, 12, 9, x, y));
        // Reads once with 151 pieces drawn, then carries on with the remaining 149 over the same
        // frame, so a reading must not disturb what follows.
        if (i == 150) {
            scattered.steps.push_back(read());
        }
    }
    scattered.steps.push_back(read());
    // Places are chosen so that coverage can be worked out by hand. In the three copies side by
    // side, the spans are -50 to 250, 250 to 550 and 550 to 750, which leave no clear colour on
    // those rows. Where a case reads more than once, drawing goes on from the frame just read.
    const Case cases[] = {
        sweep,
        scattered,
        {"nothing drawn but the clear", {clear(sky), read()}},
        {"rows covered edge to edge by three copies side by side",
         {clear(sky), copy(0, 0, 300, 100, -50, 40), copy(0, 0, 300, 100, 250, 40),
          copy(0, 0, 200, 100, 550, 40), sprite(100, 60), read()}},
        {"copies out of order, with a gap filled later",
         {clear(sky), copy(0, 0, 100, 50, 0, 0), copy(0, 0, 100, 50, 300, 0),
          copy(0, 0, 200, 50, 100, 0), copy(0, 0, 300, 50, 400, 20), read()}},
        {"two copies on the same rows with the clear colour between them",
         {clear(sky), copy(0, 0, 100, 50, 0, 0), copy(0, 0, 300, 60, 340, 0), read()}},
        {"a copy in the middle of rows, a see-through sprite over its edge",
         {clear(sky), copy(10, 10, 120, 90, 200, 200), sprite(300, 270), sprite(190, 195), read()}},
        {"a see-through fill and a turned sprite over cleared rows",
         {clear(sky), fill(20, 30, 200, 100, 0x80FF0000), sprite(400, 300, 33), read(),
          copy(0, 0, 300, 200, 0, 0), read()}},
        {"a clip holds the copies and the clear ignores it",
         {clear(sky), copy(0, 0, 300, 200, 0, 0), clip(50, 60, 200, 100), clear(0xFF102030),
          copy(0, 0, 300, 200, -10, 0), copy(0, 0, 300, 200, 290, 0), sprite(240, 150),
          clip(0, 0, 0, 0), read()}},
        {"a tinted copy and one between pixels are SDL's",
         {clear(sky), copy(0, 0, 300, 200, 0, 0, 0x80C0FF), copy(0, 0, 300, 200, 300.5f, 10.25f),
          read()}},
        {"drawn on after a reading, then a new frame over the old",
         {clear(sky), copy(0, 0, 300, 200, 0, 280), read(), sprite(10, 10),
          copy(0, 0, 300, 200, 340, 0), read(), clear(0xFF000000), copy(0, 0, 300, 100, 0, 0),
          copy(0, 0, 300, 100, 300, 0), read()}},
        {"more gaps along the same rows than are kept, the narrowest filled first",
         {clear(sky), copy(0, 0, 40, 60, 0, 100), copy(0, 0, 40, 60, 100, 100),
          copy(0, 0, 40, 60, 150, 100), copy(0, 0, 40, 60, 300, 100), copy(0, 0, 40, 60, 420, 100),
          copy(0, 0, 40, 60, 600, 100), read(), copy(0, 0, 40, 60, 40, 100),
          copy(0, 0, 60, 60, 190, 100), sprite(330, 110), read()}},
        {"see-through sprites in the gaps between copies, then copies over the rest",
         {clear(sky), copy(0, 0, 100, 80, 0, 0), copy(0, 0, 200, 80, 300, 0), sprite(120, 20),
          sprite(90, 50), copy(0, 0, 300, 80, 160, 0), copy(0, 0, 200, 80, 500, 0), read()}},
        {"copies over rows in steps, a sprite across them, then the rows made whole",
         {clear(sky), copy(0, 0, 200, 50, 0, 0), copy(0, 0, 200, 50, 250, 25),
          copy(0, 0, 100, 100, 500, 10), sprite(180, 40), copy(0, 0, 300, 100, 0, 0),
          copy(0, 0, 300, 100, 300, 0), copy(0, 0, 40, 100, 600, 0), sprite(610, 90), read()}},
        {"SDL's own draws between pixels, beside copies and in a gap",
         {clear(sky), copy(0, 0, 100, 50, 0, 300), copy(0, 0, 100, 50, 300, 300),
          copy(0, 0, 100, 50, 150.5f, 310.25f, 0xC0FFA0), fill(100, 290, 40, 80, 0x6000FF00),
          copy(0, 0, 300, 50, 100, 330), read()}},
        {"turned sprites about pivots near and far, beside copies and in the gaps between",
         {clear(sky), copy(0, 0, 100, 60, 0, 200), copy(0, 0, 100, 60, 300, 200),
          turnedAbout(150, 210, 37, 0, 15), turnedAbout(50, 180, 200, 40, 30),
          turnedAbout(600, 400, 91, -10, 5), turnedAbout(250.6f, 230.3f, -75, 20, 15),
          turnedAbout(420, 100, 135, 60, -25), sprite(500.5f, 20.75f, 300), read(),
          copy(0, 0, 300, 60, 100, 260), turnedAbout(5, 440, 45, 20, 15), read()}},
        {"a see-through clear colour",
         {clear(0x40302010), copy(0, 0, 300, 200, 100, 100), sprite(50, 50), read()}},
    };
    // All cases share the one pair of renderers, so the clip and the old pixels carry over from
    // case to case. Each case must therefore begin with a clear, and one that sets a clip must
    // take it off again.
    for (const Case& c : cases) {
        int reading = 0;
        for (const Step& s : c.steps) {
            // A read draws nothing on either side. It compares the two frames as they stand and
            // skips the drawing below.
            if (s.kind == Step::Read) {
                platform::Image ours = renderer->readPixels();
                const platform::Image theirs = bare.read();
                ASSERT_EQ(ours.width(), theirs.width());
                int wrong = 0;
                int firstX = -1, firstY = -1;
                for (int y = 0; y < H; ++y) {
                    for (int x = 0; x < W; ++x) {
                        // Mismatches are counted and reported once per reading, with the first
                        // place in row order, rather than failing for each of up to 307200 pixels.
                        if (ours.getPixel(x, y) != theirs.getPixel(x, y)) {
                            if (wrong++ == 0) {
                                firstX = x;
                                firstY = y;
                            }
                        }
                    }
                }
                EXPECT_EQ(wrong, 0) << c.name << ", reading " << reading << ": first at " << firstX
                                    << "," << firstY;
                ++reading;
                continue;
            }
            // Only the SDL side is told this. The platform renderer gets just the texture and the
            // quad, and has to reach the same result from them.
            const bool opaque = s.kind == Step::Copy && s.picture == 0;
            switch (s.kind) {
                case Step::Clear:
                    renderer->clear(s.argb);
                    break;
                case Step::Copy: {
                    platform::DrawQuad q = unscaledQuad(s.sx, s.sy, s.sw, s.sh, s.dx, s.dy);
                    q.angle = s.angle;
                    q.tint = s.argb;
                    // Without a pivot the centre that unscaledQuad set is left alone, and it has
                    // to match the middle that the SDL side works out for itself.
                    if (s.pivoted) {
                        q.centerX = s.px;
                        q.centerY = s.py;
                    }
                    renderer->draw(*textures[static_cast<size_t>(s.picture)], q);
                    break;
                }
                case Step::Fill:
                    renderer->fillRect(static_cast<float>(s.cx), static_cast<float>(s.cy),
                                       static_cast<float>(s.cw), static_cast<float>(s.ch), s.argb);
                    break;
                case Step::Clip:
                    renderer->setClip(s.cx, s.cy, s.cw, s.ch);
                    break;
                case Step::Read:
                    break;
            }
            // Every drawing step must reach both sides, or all later readings of the case would
            // differ for no fault of the renderer.
            bare.run(s, opaque);
        }
    }
}

}  // namespace
