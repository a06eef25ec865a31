#include "flixel/text/FlxBitmapText.h"

#include <algorithm>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/text/FlxBitmapFont.h"

namespace flixel {

namespace {

// Splits on '\n' and decodes UTF-8; anything outside the font becomes '?' when drawn.
std::vector<std::u32string> splitLines(const std::string& text) {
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
        if (b == '\r') {
            ++i;
            continue;
        }
        size_t len = 1;
        char32_t c = b;
        if (b >= 0x80) {
            // One glyph per UTF-8 sequence, whatever its length.
            len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            c = U'?';
            size_t j = 1;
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

FlxBitmapText::FlxBitmapText(double px, double py, const std::string& initialText,
                             FlxBitmapFont* textFont)
    : FlxSprite(px, py),
      text(initialText),
      font(textFont != nullptr ? textFont : FlxBitmapFont::getDefaultFont()) {}

FlxBitmapText::~FlxBitmapText() {
    // The graphic is this text's alone; the cache may already have been emptied at teardown.
    if (!graphicKey_.empty() && FlxG::bitmap.get(graphicKey_) == graphic_) {
        FlxG::bitmap.remove(graphicKey_);
    }
}

void FlxBitmapText::updateHitbox() {
    layoutIfNeeded();
    fitHitbox();
}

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
    const uint32_t ownColor = color;
    const double ownAlpha = alpha;
    color = multiplyRgb(ownColor & 0xFFFFFF, textColor & 0xFFFFFF);
    alpha = ownAlpha * static_cast<double>((textColor >> 24) & 0xFF) / 255.0;
    FlxSprite::draw();
    color = ownColor;
    alpha = ownAlpha;
}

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
    auto lineWidth = [&](const std::u32string& line) {
        return line.empty() ? 0 : static_cast<int>(line.size()) * cell - gap;
    };
    lines_ = static_cast<int>(lines.size());
    textWidth_ = 0;
    for (const std::u32string& line : lines) {
        textWidth_ = std::max(textWidth_, lineWidth(line));
    }
    textHeight_ = lines.empty() ? 0 : (lines_ - 1) * font->lineHeight() + font->cellHeight();
    const int imageW = (autoSize || fieldWidth <= 0) ? textWidth_ : fieldWidth;
    const int imageH = textHeight_;

    if (imageW <= 0 || imageH <= 0) {
        // Nothing to show: no glyphs, an empty box.
        if (!graphicKey_.empty()) {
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
        const double keepX = x, keepY = y;
        loadGraphic(g);
        x = keepX;
        y = keepY;
    }
    fitHitbox();
}

}  // namespace flixel
