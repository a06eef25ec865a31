/*
 * Keeps track of which pixels of an image still lack the clear colour and paints them as late as
 * it can. reset notes the whole image as waiting, in one band without spans. cover and settle both
 * go through write, which splits bands at the box's edges, adds the box's columns to each and
 * joins bands that became alike; settle paints the gaps first, cover does not. Once a single band
 * spans the full width nothing waits, and later calls return at once.
 */
#include "platform/PendingClear.h"

#include <algorithm>
#include <cstddef>

namespace platform {

bool PendingClear::Band::alike(const Band& o) const {
    if (spans != o.spans) {
        return false;
    }
    for (int k = 0; k < spans; ++k) {
        if (x0[k] != o.x0[k] || x1[k] != o.x1[k]) {
            return false;
        }
    }
    return true;
}

void PendingClear::reset(uint32_t* pixels, int pitch, int width, int height, uint32_t color) {
    pixels_ = pixels;
    pitch_ = pitch;
    width_ = width;
    height_ = height;
    color_ = color;
    bands_.reserve(static_cast<size_t>(std::max(height, 1)));
    bands_.clear();
    pending_ = pixels != nullptr && width > 0 && height > 0;
    if (pending_) {
        Band all;
        all.y0 = 0;
        all.y1 = height;
        bands_.push_back(all);
    }
}

size_t PendingClear::bandAt(int y) const {
    // The last band beginning at or above y.
    const auto after = std::upper_bound(bands_.begin(), bands_.end(), y,
                                        [](int row, const Band& b) { return row < b.y0; });
    // The first band begins at row 0 and callers pass rows inside the image, so at least one band
    // lies before `after` and the subtraction cannot wrap.
    return static_cast<size_t>(after - bands_.begin()) - 1;
}

bool PendingClear::written(int x0, int y0, int x1, int y1) const {
    for (size_t i = bandAt(y0); i < bands_.size() && bands_[i].y0 < y1; ++i) {
        const Band& b = bands_[i];
        bool inside = false;
        for (int k = 0; k < b.spans && !inside; ++k) {
            // One span has to hold the full width of the box: touching spans are merged, so two
            // spans have a gap between them.
            inside = b.x0[k] <= x0 && x1 <= b.x1[k];
        }
        if (!inside) {
            return false;
        }
    }
    return true;
}

size_t PendingClear::splitAt(int y) {
    const size_t i = bandAt(y);
    Band& b = bands_[i];
    if (b.y0 == y) {
        return i;
    }
    Band lower = b;
    // The copy is taken and the upper part cut before the insert, which may move the bands and
    // leave b dangling. Rows 0 to 10 split at 4 give 0 to 4 and 4 to 10.
    b.y1 = y;
    lower.y0 = y;
    bands_.insert(bands_.begin() + static_cast<ptrdiff_t>(i) + 1, lower);
    return i + 1;
}

void PendingClear::bandsOf(int y0, int y1, size_t& first, size_t& last) {
    // The two splits below add at most two bands, so checking beforehand keeps the count within
    // the limit.
    if (bands_.size() + 2 > MOST_BANDS) {
        // Drawn in too many pieces (thousands of small sprites, say): the clear is laid
        // wherever it still waits, and nothing waits any more.
        for (const Band& b : bands_) {
            fillGaps(b, 0, width_);
        }
        Band all;
        all.y0 = 0;
        all.y1 = height_;
        all.spans = 1;
        all.x1[0] = width_;
        bands_.assign(1, all);
    }
    first = splitAt(y0);
    // This split inserts behind `first`, which stays valid. No band begins at the image's lower
    // end, so there the band count is the end index.
    last = y1 >= height_ ? bands_.size() : splitAt(y1);
}

void PendingClear::fill(int y0, int y1, int x0, int x1) {
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = pixels_ + static_cast<ptrdiff_t>(y) * pitch_;
        std::fill(row + x0, row + x1, color_);
    }
}

void PendingClear::addSpan(Band& b, int x0, int x1) {
    for (;;) {
        const int n = b.spans;
        int i = 0;  // the first span reaching x0 or beyond
        while (i < n && b.x1[i] < x0) {
            ++i;
        }
        int j = i;  // past the last span touching x0 .. x1
        while (j < n && b.x0[j] <= x1) {
            ++j;
        }
        // Adding 10 to 20 to the spans 0 to 10 and 20 to 30 touches both (i = 0, j = 2) and leaves
        // 0 to 30, with gone = 1.
        if (j > i) {
            // One span for all it touches.
            b.x0[i] = std::min(b.x0[i], x0);
            b.x1[i] = std::max(b.x1[j - 1], x1);
            const int gone = j - i - 1;
            for (int k = i + 1; k + gone < n; ++k) {
                b.x0[k] = b.x0[k + gone];
                b.x1[k] = b.x1[k + gone];
            }
            b.spans = n - gone;
            return;
        }
        if (n < KEPT_SPANS) {
            for (int k = n; k > i; --k) {
                b.x0[k] = b.x0[k - 1];
                b.x1[k] = b.x1[k - 1];
            }
            b.x0[i] = x0;
            b.x1[i] = x1;
            b.spans = n + 1;
            return;
        }
        // No room: the narrowest gap between two kept spans gets the clear colour, the two
        // become one, and the span is noted again.
        int narrowest = 0;
        for (int k = 1; k + 1 < n; ++k) {
            if (b.x0[k + 1] - b.x1[k] < b.x0[narrowest + 1] - b.x1[narrowest]) {
                narrowest = k;
            }
        }
        fill(b.y0, b.y1, b.x1[narrowest], b.x0[narrowest + 1]);
        // The merge frees a place, so the next pass finds room or a span to extend, and returns.
        b.x1[narrowest] = b.x1[narrowest + 1];
        for (int k = narrowest + 1; k + 1 < n; ++k) {
            b.x0[k] = b.x0[k + 1];
            b.x1[k] = b.x1[k + 1];
        }
        b.spans = n - 1;
    }
}

void PendingClear::fillGaps(const Band& b, int x0, int x1) {
    // For the columns 0 to 20 with 5 to 8 written, 0 to 5 is filled, then 8 to 20.
    int at = x0;  // filled or written up to here
    for (int k = 0; k < b.spans && at < x1; ++k) {
        if (b.x1[k] <= at) {
            continue;
        }
        if (b.x0[k] >= x1) {
            break;
        }
        if (b.x0[k] > at) {
            fill(b.y0, b.y1, at, b.x0[k]);
        }
        at = b.x1[k];
    }
    if (at < x1) {
        fill(b.y0, b.y1, at, x1);
    }
}

void PendingClear::join(size_t first, size_t last) {
    // Only the bands just worked on, and their neighbours, can have come to be alike.
    size_t from = first > 0 ? first - 1 : 0;
    size_t to = std::min(last, bands_.size() - 1);
    size_t out = from;
    for (size_t i = from + 1; i <= to; ++i) {
        // alike compares the spans and not the rows, so joining just means taking over the later
        // end.
        if (bands_[i].alike(bands_[out])) {
            bands_[out].y1 = bands_[i].y1;
        } else {
            bands_[++out] = bands_[i];
        }
    }
    if (out < to) {
        bands_.erase(bands_.begin() + static_cast<ptrdiff_t>(out) + 1,
                     bands_.begin() + static_cast<ptrdiff_t>(to) + 1);
    }
    pending_ = !(bands_.size() == 1 && bands_[0].whole(width_));
}

void PendingClear::cover(int x0, int y0, int x1, int y1) {
    write(x0, y0, x1, y1, false);
}

void PendingClear::settle(int x0, int y0, int x1, int y1) {
    write(x0, y0, x1, y1, true);
}

void PendingClear::write(int x0, int y0, int x1, int y1, bool clearFirst) {
    if (!pending_) {
        return;
    }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    if (x1 <= x0 || y1 <= y0 || written(x0, y0, x1, y1)) {
        return;
    }
    size_t first = 0, last = 0;
    bandsOf(y0, y1, first, last);
    for (size_t i = first; i < last; ++i) {
        // A whole band has nothing left to fill or note; bandsOf may have just made one of the
        // entire image.
        if (!bands_[i].whole(width_)) {
            if (clearFirst) {
                fillGaps(bands_[i], x0, x1);
            }
            addSpan(bands_[i], x0, x1);
        }
    }
    join(first, last);
}

}  // namespace platform
