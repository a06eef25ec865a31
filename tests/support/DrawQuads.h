#pragma once
#include "platform/Renderer.h"

// The quad that draws the source rectangle sx, sy, sw x sh at its own size with its top-left at
// dx, dy, turning (when it is given an angle) about its middle.
inline platform::DrawQuad unscaledQuad(int sx, int sy, int sw, int sh, float dx, float dy) {
    platform::DrawQuad q;
    q.srcX = sx;
    q.srcY = sy;
    q.srcW = sw;
    q.srcH = sh;
    q.dstX = dx;
    q.dstY = dy;
    q.dstW = static_cast<float>(sw);
    q.dstH = static_cast<float>(sh);
    q.centerX = q.dstW / 2;
    q.centerY = q.dstH / 2;
    return q;
}
