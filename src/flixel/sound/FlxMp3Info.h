#pragma once
#include <optional>
#include <string>

namespace flixel {

// What an MP3 file holds, read from its frame headers alone (MPEG-1/2/2.5 Layer III), without
// decoding or an audio device. The sound logic uses the duration to run on the frame clock.
struct FlxMp3Info {
    long frames = 0;        // audio frames (a leading Xing/Info/VBRI tag frame is not counted)
    int sampleRate = 0;     // of the first frame, Hz
    int channels = 0;       // 1 or 2
    long long samples = 0;  // per channel, over all frames
    double duration = 0;    // seconds
    // The file was cut off: it ends inside a frame, or before the frame count its tag declares.
    bool truncated = false;

    // Reads a file (a file-system path), streaming it in small blocks. Returns nothing and sets
    // *reason (one line, without the path) when it is missing or holds no complete MP3 frame.
    static std::optional<FlxMp3Info> read(const std::string& fsPath, std::string* reason);
    // The same for bytes in memory.
    static std::optional<FlxMp3Info> parse(const void* data, size_t size, std::string* reason);
};

}  // namespace flixel
