/*
 * Lays a text out glyph by glyph into an image, stores that image in the bitmap cache under a key
 * of its own and draws it as a sprite, tinted on request. Measuring and drawing go through
 * layoutIfNeeded, which compares the public fields with the ones used last and renders again only
 * when they differ. The rimmed draw first tests whether one composed picture gives the same pixels
 * as nine draws, and falls back to the nine when any test fails. Position, colour and alpha are
 * changed for a moment while drawing and then put back.
 */
#include "flixel/text/FlxBitmapText.h"

#include <algorithm>
#include <vector>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/math/FlxMath.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"
#include "flixel/text/FlxBitmapFont.h"
#include "platform/Renderer.h"

namespace flixel {

namespace {

// Splits on '\n' and decodes UTF-8; anything outside the font becomes '?' when drawn.
std::vector<std::u32string> splitLines(const std::string& text) {
    // An empty text gives no line at all, while "a\n" gives two, the second one empty, so the
    // trailing break still adds a row to the height.
    std::vector<std::u32string> lines;
    if (text.empty()) {
        return lines;
    }
    lines.emplace_back();
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        // Carriage returns take no cell, so "\r\n" breaks the line once and leaves no '?' behind.
        if (b == '\r') {
            ++i;
            continue;
        }
        size_t len = 1;
        char32_t c = b;
        if (b >= 0x80) {
            // One glyph per UTF-8 sequence, whatever its length.
            len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            // The code point is not decoded: a three-byte sequence such as the euro sign becomes a
            // single '?'.
            c = U'?';
            size_t j = 1;
            // Stops at the first byte that does not continue the sequence, so a cut one swallows
            // nothing that follows: 0xE2 then 'A' gives '?' and 'A'. A stray continuation byte has
            // length 1 and gets its own '?'.
            while (j < len && i + j < text.size() &&
                   (static_cast<unsigned char>(text[i + j]) & 0xC0) == 0x80) {
                ++j;
            }
            len = j;
        }
        lines.back().push_back(c);
        i += len;
    }
    return lines;
}

// Multiplies blue, green and red separately, with 127 added to round to the nearest value: 0x80 by
// 0xFF stays 0x80. The top byte of the result is 0, so a caller that needs alpha adds it.
uint32_t multiplyRgb(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF;
        const uint32_t cb = (b >> shift) & 0xFF;
        out |= ((ca * cb + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

// Only stores the text and font. The graphic is made at the first draw or measurement, so width
// and height do not follow the text before that.
FlxBitmapText::FlxBitmapText(double px, double py, const std::string& initialText,
                             FlxBitmapFont* textFont)
    : FlxSprite(px, py),
      text(initialText),
      font(textFont != nullptr ? textFont : FlxBitmapFont::getDefaultFont()) {}

// The cached pointer is compared as well as the key, so an entry that now belongs to another
// graphic under the same key is left alone.
FlxBitmapText::~FlxBitmapText() {
    // The graphic is this text's alone; the cache may already have been emptied at teardown.
    if (!graphicKey_.empty() && FlxG::bitmap.get(graphicKey_) == graphic_) {
        FlxG::bitmap.remove(graphicKey_);
    }
    if (rimmed_ != nullptr && FlxG::bitmap.get(rimmedKey_) == rimmed_->graphic()) {
        FlxG::bitmap.remove(rimmedKey_);
    }
}

void FlxBitmapText::updateHitbox() {
    layoutIfNeeded();
    fitHitbox();
}

// Kept apart from updateHitbox so that render can size the box without asking for another layout.
// The zeroing follows the base call so that it has the last word on origin and offset.
void FlxBitmapText::fitHitbox() {
    FlxSprite::updateHitbox();
    // A text grows from its top-left corner, so odd sizes never land half a pixel off.
    origin.set(0, 0);
    offset.set(0, 0);
}

int FlxBitmapText::textWidth() {
    layoutIfNeeded();
    return textWidth_;
}

int FlxBitmapText::textHeight() {
    layoutIfNeeded();
    return textHeight_;
}

int FlxBitmapText::numLines() {
    layoutIfNeeded();
    return lines_;
}

void FlxBitmapText::draw() {
    layoutIfNeeded();
    if (graphic_ == nullptr) {
        return;
    }
    if (!useTextColor) {
        FlxSprite::draw();
        return;
    }
    // The tint is folded into the sprite's own colour and alpha for one base draw, then undone, so
    // it does not build up from frame to frame. On a white sprite, textColor 0x80FF0000 draws red
    // at alpha 128/255, about half.
    const uint32_t ownColor = color;
    const double ownAlpha = alpha;
    color = multiplyRgb(ownColor & 0xFFFFFF, textColor & 0xFFFFFF);
    alpha = ownAlpha * static_cast<double>((textColor >> 24) & 0xFF) / 255.0;
    FlxSprite::draw();
    color = ownColor;
    alpha = ownAlpha;
}

namespace {

// Column and row steps to the eight neighbours. The centre is left out because the text itself
// goes on top, last.
constexpr int AROUND[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

}  // namespace

// Lets draw() paint the rim by posing it as the text colour, which needs useTextColor on. Colour
// and position are restored before the ninth draw, so the text covers the rim copies. The shift
// uses scale.x on both axes.
void FlxBitmapText::drawNineTimes(uint32_t rim) {
    const double x0 = x;
    const double y0 = y;
    const uint32_t own = textColor;
    const bool tinted = useTextColor;
    const double step = scale.x;
    useTextColor = true;
    textColor = rim;
    for (const auto& [dx, dy] : AROUND) {
        x = x0 + dx * step;
        y = y0 + dy * step;
        draw();
    }
    x = x0;
    y = y0;
    textColor = own;
    useTextColor = tinted;
    draw();
}

void FlxBitmapText::drawWithRim(uint32_t rim) {
    layoutIfNeeded();
    platform::Renderer* renderer = FlxG::renderer;
    const double step = scale.x;
    const uint32_t own = color & 0xFFFFFFu;
    // The colour draw() would end up with. Without a tint the alpha is taken as full, which holds
    // because the composed path also demands a sprite alpha of 1.
    const uint32_t textArgb =
        useTextColor ? (textColor & 0xFF000000u) | multiplyRgb(own, textColor) : 0xFF000000u | own;
    const uint32_t rimArgb = (rim & 0xFF000000u) | multiplyRgb(own, rim);
    // Opaque glyphs in an opaque colour cover what is under them whatever it is, and a whole
    // scale that is a power of two samples every pixel of the text as a block of its own: the
    // nine draws then leave each pixel as the last of them covering it does, which is what the
    // composed picture holds.
    bool kept = renderer != nullptr && graphic_ != nullptr && visible && alpha == 1.0 &&
                (textArgb >> 24) == 0xFFu && (rimArgb >> 24) == 0xFFu && scale.y == step &&
                (step == 2 || step == 4 || step == 8) && angle == 0 && !flipX && !flipY &&
                origin.x == 0 && origin.y == 0 && numFrames_ == 1 && frame() == 0;
    FlxCamera* camera = FlxG::camera;
    double left = 0, top = 0;
    if (kept) {
        // Every draw on whole pixels, one of the text's pixels apart.
        const FlxPoint p = getScreenPosition(camera);
        // The corner of the rimmed picture, one step outside the text. With the text snapped to 10
        // at scale 2, left is 8, and the copy with dx = 1 must land on 8 + 2 * 2 = 12. If any copy
        // rounds differently, the single picture would not match the nine draws.
        left = FlxMath::snap(p.x) - step;
        top = FlxMath::snap(p.y) - step;
        const double x0 = x;
        const double y0 = y;
        for (const auto& [dx, dy] : AROUND) {
            x = x0 + dx * step;
            y = y0 + dy * step;
            const FlxPoint q = getScreenPosition(camera);
            kept = kept && FlxMath::snap(q.x) == left + (dx + 1) * step &&
                   FlxMath::snap(q.y) == top + (dy + 1) * step;
        }
        x = x0 - step;
        y = y0 - step;
        const FlxPoint r = getScreenPosition(camera);
        kept = kept && FlxMath::snap(r.x) == left && FlxMath::snap(r.y) == top;
        x = x0;
        y = y0;
    }
    if (kept) {
        // Wholly inside the image, the clip and the camera's view: no draw is cut or culled.
        const double right = left + (frameWidth + 2) * step;
        const double bottom = top + (frameHeight + 2) * step;
        int cx = 0, cy = 0, cw = 0, ch = 0;
        renderer->clip(cx, cy, cw, ch);
        // An empty clip rectangle is read as no clip, so the whole image counts.
        if (cw <= 0 || ch <= 0) {
            cx = cy = 0;
            cw = renderer->width();
            ch = renderer->height();
        }
        double vx = 0, vy = 0, vw = renderer->width(), vh = renderer->height();
        if (camera != nullptr) {
            vx = camera->x;
            vy = camera->y;
            vw = camera->width;
            vh = camera->height;
        }
        kept = left >= std::max({0.0, static_cast<double>(cx), vx}) &&
               top >= std::max({0.0, static_cast<double>(cy), vy}) &&
               right <= std::min({static_cast<double>(renderer->width()),
                                  static_cast<double>(cx + cw), vx + vw}) &&
               bottom <= std::min({static_cast<double>(renderer->height()),
                                   static_cast<double>(cy + ch), vy + vh});
    }
    // composeRimmed reads graphic_ without a check, so it must stay behind kept, which has already
    // ruled out null.
    if (!kept || !composeRimmed(rimArgb, textArgb)) {
        drawNineTimes(rim);
        return;
    }
    // The picture carries its final colours, so the sprite is drawn white at full alpha. It starts
    // one step up and left to make room for the rim margin.
    FlxSprite& out = *rimmed_;
    out.x = x - step;
    out.y = y - step;
    out.offset = offset;
    out.scrollFactor = scrollFactor;
    out.scale.set(step, step);
    out.origin.set(0, 0);
    out.color = 0xFFFFFF;
    out.alpha = 1.0;
    out.visible = true;
    out.draw();
}

// Makes or reuses the rimmed picture and tells whether it can stand in for the nine draws. A
// refusal is remembered like a success, so unsuitable glyphs are scanned once per graphic revision
// and colour pair, not at every draw.
bool FlxBitmapText::composeRimmed(uint32_t rimArgb, uint32_t textArgb) {
    if (rimmedOf_ == graphic_ && rimmedRevision_ == graphic_->revision() && rimmedRim_ == rimArgb &&
        rimmedText_ == textArgb) {
        return rimmedExact_;
    }
    // Stored before the scan so that the early return below is remembered too.
    rimmedOf_ = graphic_;
    rimmedRevision_ = graphic_->revision();
    rimmedRim_ = rimArgb;
    rimmedText_ = textArgb;
    const BitmapData& glyphs = graphic_->bitmap();
    const int w = glyphs.width();
    const int h = glyphs.height();
    rimmedExact_ = false;
    for (int i = 0; i < w * h; ++i) {
        const uint32_t p = glyphs.data()[i];
        if (p != 0xFFFFFFFFu && (p >> 24) != 0) {
            return false;  // a see-through or coloured glyph pixel: drawn nine times
        }
    }
    // One spare pixel on each side: glyph pixel (x, y) goes to (x + 1, y + 1), so its neighbours
    // stay within 0 to w + 1 and 0 to h + 1.
    BitmapData image(w + 2, h + 2, true, 0x00000000);
    // All rim pixels first, then all text pixels. In a single pass, the rim of a later pixel would
    // overwrite text already written beside it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y0 = 0; y0 < h; ++y0) {
            for (int x0 = 0; x0 < w; ++x0) {
                if (glyphs.data()[y0 * w + x0] == 0) {
                    continue;
                }
                if (pass == 1) {
                    image.setPixel(x0 + 1, y0 + 1, textArgb);
                    continue;
                }
                for (const auto& [dx, dy] : AROUND) {
                    image.setPixel(x0 + 1 + dx, y0 + 1 + dy, rimArgb);
                }
            }
        }
    }
    FlxGraphic* existing =
        rimmed_ == nullptr || rimmedKey_.empty() ? nullptr : FlxG::bitmap.get(rimmedKey_);
    // The entry is refilled in place only when it is still the one the sprite holds and the size
    // is the same; otherwise it is replaced and loaded anew.
    if (existing != nullptr && existing == rimmed_->graphic() &&
        existing->width() == image.width() && existing->height() == image.height()) {
        existing->mutableBitmap() = std::move(image);
    } else {
        if (existing != nullptr) {
            FlxG::bitmap.remove(rimmedKey_);
        }
        FlxGraphic* g = FlxG::bitmap.add(std::move(image), true, "FlxBitmapTextRim");
        g->persist = true;  // lives as long as this text, like its own graphic
        rimmedKey_ = g->key();
        if (rimmed_ == nullptr) {
            rimmed_ = std::make_unique<FlxSprite>();
        }
        rimmed_->loadGraphic(g);
    }
    rimmedExact_ = true;
    return true;
}

// The fields are public and have no setters, so changes are found by comparison. A null font is
// replaced here, which lets render use it unchecked.
void FlxBitmapText::layoutIfNeeded() {
    if (font == nullptr) {
        font = FlxBitmapFont::getDefaultFont();
    }
    if (laidOnce_ && laidText_ == text && laidFieldWidth_ == fieldWidth &&
        laidAutoSize_ == autoSize && laidAlign_ == alignment && laidFont_ == font) {
        return;
    }
    laidOnce_ = true;
    laidText_ = text;
    laidFieldWidth_ = fieldWidth;
    laidAutoSize_ = autoSize;
    laidAlign_ = alignment;
    laidFont_ = font;
    render();
}

void FlxBitmapText::render() {
    const std::vector<std::u32string> lines = splitLines(text);
    const int cell = font->cellWidth();
    const int gap = font->spacing();
    // The gap after the last glyph is not counted: five characters in cells of 6 with a gap of 1
    // measure 5 * 6 - 1 = 29.
    auto lineWidth = [&](const std::u32string& line) {
        return line.empty() ? 0 : static_cast<int>(line.size()) * cell - gap;
    };
    lines_ = static_cast<int>(lines.size());
    textWidth_ = 0;
    for (const std::u32string& line : lines) {
        textWidth_ = std::max(textWidth_, lineWidth(line));
    }
    // The last line counts its cell height, not the line advance: two lines of the built-in font
    // take 9 + 8 = 17.
    textHeight_ = lines.empty() ? 0 : (lines_ - 1) * font->lineHeight() + font->cellHeight();
    const int imageW = (autoSize || fieldWidth <= 0) ? textWidth_ : fieldWidth;
    const int imageH = textHeight_;

    if (imageW <= 0 || imageH <= 0) {
        // Nothing to show: no glyphs, an empty box.
        if (!graphicKey_.empty()) {
            // The key is cleared with the entry and the pointer is set to null, which is what
            // makes draw() return early.
            FlxG::bitmap.remove(graphicKey_);
            graphicKey_.clear();
        }
        graphic_ = nullptr;
        frameWidth = frameHeight = 0;
        numFrames_ = 0;
        width = height = 0;
        origin.set(0, 0);
        offset.set(0, 0);
        return;
    }

    BitmapData image(imageW, imageH, true, 0x00000000);
    const BitmapData& glyphs = font->bitmap();
    for (size_t row = 0; row < lines.size(); ++row) {
        const std::u32string& line = lines[row];
        // Negative when a fixed field is narrower than the line: a line of 29 in a field of 20
        // leaves -9, so centred text starts at -4 and right-aligned text at -9, left of the image.
        const int free = imageW - lineWidth(line);
        int penX = alignment == FlxTextAlign::CENTER  ? free / 2
                   : alignment == FlxTextAlign::RIGHT ? free
                                                      : 0;
        const int penY = static_cast<int>(row) * font->lineHeight();
        for (char32_t c : line) {
            image.copyPixels(glyphs, font->glyphX(c), font->glyphY(c), cell - gap,
                             font->cellHeight(), penX, penY);
            penX += cell;
        }
    }

    FlxGraphic* existing = graphicKey_.empty() ? nullptr : FlxG::bitmap.get(graphicKey_);
    if (existing != nullptr && existing->width() == imageW && existing->height() == imageH) {
        existing->mutableBitmap() = std::move(image);  // same size: the texture is refreshed
    } else {
        if (!graphicKey_.empty()) {
            FlxG::bitmap.remove(graphicKey_);
        }
        FlxGraphic* g = FlxG::bitmap.add(std::move(image), true, "FlxBitmapText");
        // Lives exactly as long as this text (the destructor removes it), not per state.
        g->persist = true;
        graphicKey_ = g->key();
        // The position is put back after loadGraphic, so a new layout cannot move the text.
        const double keepX = x, keepY = y;
        loadGraphic(g);
        x = keepX;
        y = keepY;
    }
    fitHitbox();
}

}  // namespace flixel
