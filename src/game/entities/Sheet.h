#pragma once

namespace velmoor {

// A picture cut into frames of one size. The entity that plays it declares it once (its SHEET)
// and loads it from there; the start-up check holds the file against the same frame size.
struct Sheet {
    const char* image;
    int frameWidth;
    int frameHeight;
};

}  // namespace velmoor
