#pragma once
#include <functional>
#include <string>

// What differs when the game runs in a web page (the emscripten build). Natively these say
// "not in a browser" and do nothing.
namespace platform {

// Whether this build runs in a web page, where the browser owns the frame loop.
bool inBrowser();

// The page address's query, without the '?' ("level=2&debug"); "" natively or when there is none.
std::string pageQuery();

// Hands the frame loop to the browser: `turn` runs once per display frame until it returns
// false or throws (the error is logged, and the page's error handler shows it). Returns at once;
// whatever `turn` uses must outlive the caller, since the loop goes on after main() returns.
// Natively it returns false and never calls `turn`.
bool runBrowserLoop(std::function<bool()> turn);

}  // namespace platform
