#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Where the clear colour is still to be laid in an image since it was last cleared. The clear is
// laid only where something needs it: under a blend, before SDL draws, or before the image is
// read. A part that a straight copy writes whole first is never filled at all.
//
// The image's rows are kept in bands of rows alike, each with the spans of columns written since
// the clear (in order, neither touching nor overlapping). A draw's work is per band, not per row:
// a frame of tiles makes a handful of bands. A band with more spans than it keeps has the
// narrowest gap between two of them filled, which is always right: a pixel that nothing wrote
// since the clear may get the clear colour at any time before it is written.
class PendingClear {
  public:
    // The whole image (`width` x `height` pixels, rows `pitch` pixels apart) now waits for
    // `color`.
    void reset(uint32_t* pixels, int pitch, int width, int height, uint32_t color);
    bool any() const { return pending_; }
    // The box x0 .. x1, y0 .. y1 (ends exclusive, inside the image) is about to be written whole
    // by a straight copy: no clear is needed there.
    void cover(int x0, int y0, int x1, int y1);
    // Something is about to blend over or draw into the box: it gets the clear colour wherever
    // nothing was written yet. Cut to the image.
    void settle(int x0, int y0, int x1, int y1);
    void settleAll() { settle(0, 0, width_, height_); }

  private:
    static constexpr int KEPT_SPANS = 4;
    static constexpr size_t MOST_BANDS = 64;
    struct Band {
        int y0 = 0, y1 = 0;  // rows, end exclusive
        int spans = 0;
        int x0[KEPT_SPANS] = {};
        int x1[KEPT_SPANS] = {};
        bool whole(int width) const { return spans == 1 && x0[0] <= 0 && x1[0] >= width; }
        bool alike(const Band& o) const;
    };
    // The box (cut to the image) is written from now on; with clearFirst, the clear colour is
    // laid first wherever nothing was written in it yet.
    void write(int x0, int y0, int x1, int y1, bool clearFirst);
    size_t bandAt(int y) const;  // the band holding row y
    // Whether the box (inside the image) has been written whole since the clear.
    bool written(int x0, int y0, int x1, int y1) const;
    // The band holding row y begins there afterwards; its index.
    size_t splitAt(int y);
    // The bands y0 .. y1 (inside the image) as indices first .. last, end exclusive.
    void bandsOf(int y0, int y1, size_t& first, size_t& last);
    void addSpan(Band& band, int x0, int x1);
    void fillGaps(const Band& band, int x0, int x1);
    void fill(int y0, int y1, int x0, int x1);
    // Joins the bands first - 1 .. last that have come to be alike; notes whether any waits.
    void join(size_t first, size_t last);

    uint32_t* pixels_ = nullptr;
    int pitch_ = 0, width_ = 0, height_ = 0;
    uint32_t color_ = 0;
    bool pending_ = false;
    std::vector<Band> bands_;  // in order of rows, covering the image
};

}  // namespace platform
