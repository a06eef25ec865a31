/*
 * Measures an MP3 by walking its MPEG Layer III frame headers, without decoding audio, and adding
 * up frames, samples and duration. Files and memory buffers are both wrapped in a ByteSource and
 * handed to scan(), which skips leading ID3v2 tags, searches for a frame that chains to another,
 * then steps from header to header until the chain ends. Failure gives nullopt, plus a reason if
 * the caller passed a string. A stream cut short after some whole frames still gives a result,
 * marked truncated.
 */
#include "flixel/sound/FlxMp3Info.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace flixel {

namespace {

// Random access to the bytes being scanned; reads past the end return fewer bytes.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual long long size() const = 0;
    virtual size_t read(long long offset, uint8_t* out, size_t count) = 0;
};

// Reads straight from the caller's buffer, which is not copied and must stay alive during the
// scan.
class MemorySource : public ByteSource {
  public:
    MemorySource(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    long long size() const override { return static_cast<long long>(size_); }
    size_t read(long long offset, uint8_t* out, size_t count) override {
        // Tested before the subtraction below, which would wrap around for an offset past the end.
        if (offset < 0 || static_cast<size_t>(offset) >= size_) {
            return 0;
        }
        const size_t n = std::min(count, size_ - static_cast<size_t>(offset));
        std::memcpy(out, data_ + offset, n);
        return n;
    }

  private:
    const uint8_t* data_;
    size_t size_;
};

// Keeps one block of the file in memory, so a scan costs the same small buffer whatever the
// length of the file (music tracks are streamed, never held whole).
class FileSource : public ByteSource {
  public:
    explicit FileSource(std::ifstream& in, long long size) : in_(in), size_(size), block_(BLOCK) {}
    long long size() const override { return size_; }
    // Copies piece by piece, so a read may straddle two blocks: 4 bytes at offset 65534 take 2
    // from the first block and 2 from the next. Fewer bytes come back at the end of the file or
    // when a block cannot be loaded.
    size_t read(long long offset, uint8_t* out, size_t count) override {
        size_t done = 0;
        while (done < count && offset + static_cast<long long>(done) < size_) {
            const long long at = offset + static_cast<long long>(done);
            if (at < blockStart_ || at >= blockStart_ + static_cast<long long>(blockLength_)) {
                // Blocks start at multiples of BLOCK: offset 70000 loads the block at 65536.
                if (!load(at - at % static_cast<long long>(BLOCK))) {
                    break;
                }
            }
            const auto inBlock = static_cast<size_t>(at - blockStart_);
            const size_t n = std::min(count - done, blockLength_ - inBlock);
            std::memcpy(out + done, block_.data() + inBlock, n);
            done += n;
        }
        return done;
    }

  private:
    static constexpr size_t BLOCK = 64 * 1024;
    bool load(long long start) {
        // A short last block leaves the stream in a failed state; without clear() the later reads
        // would fail as well.
        in_.clear();
        in_.seekg(start);
        in_.read(reinterpret_cast<char*>(block_.data()), static_cast<std::streamsize>(BLOCK));
        blockStart_ = start;
        blockLength_ = static_cast<size_t>(std::max<std::streamsize>(0, in_.gcount()));
        return blockLength_ > 0;
    }
    std::ifstream& in_;
    long long size_;
    std::vector<uint8_t> block_;
    // With length 0, every offset from 0 up lies outside the block, so the first read loads one.
    long long blockStart_ = -1;
    size_t blockLength_ = 0;
};

struct FrameHeader {
    int version = 0;  // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int sampleRate = 0;
    int samplesPerFrame = 0;
    int length = 0;  // bytes, header included
    int channels = 0;
    bool crc = false;
};

// Layer III bitrates in kbit/s by bitrate index (0 = free format, 15 = invalid).
constexpr std::array<int, 16> BITRATE_V1 = {0,   32,  40,  48,  56,  64,  80,  96,
                                            112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<int, 16> BITRATE_V2 = {0,  8,  16, 24,  32,  40,  48,  56,
                                            64, 80, 96, 112, 128, 144, 160, 0};
// MPEG-1 rates; parseHeader() divides them for the other versions, so 44100 becomes 22050 for
// MPEG-2 and 11025 for MPEG-2.5.
constexpr std::array<int, 3> RATE_V1 = {44100, 48000, 32000};

bool parseHeader(const uint8_t* b, FrameHeader* h) {
    // A header opens with eleven set bits: the whole first byte and the top three of the second.
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) {
        return false;
    }
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    // Refusing rate index 3 also keeps the RATE_V1 lookup below inside its three entries.
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3 || (b[3] & 3) == 2) {
        return false;  // reserved values, not Layer III, or free format
    }
    h->version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
    const int divisor = h->version == 1 ? 1 : (h->version == 2 ? 2 : 4);
    h->sampleRate = RATE_V1[static_cast<size_t>(rateIndex)] / divisor;
    const int kbps = (h->version == 1 ? BITRATE_V1 : BITRATE_V2)[static_cast<size_t>(bitrateIndex)];
    const int padding = (b[2] >> 1) & 1;
    h->samplesPerFrame = h->version == 1 ? 1152 : 576;
    // MPEG-1 at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, rounded down, or
    // 418 with padding.
    h->length = (h->samplesPerFrame / 8) * kbps * 1000 / h->sampleRate + padding;
    h->channels = (b[3] >> 6) == 3 ? 1 : 2;
    // The bit is inverted: 0 means that a 2-byte CRC follows the header.
    h->crc = (b[1] & 1) == 0;
    return h->length > 4;
}

// Bitrate is left out because it may change from frame to frame in a variable-bitrate stream.
bool sameStream(const FrameHeader& a, const FrameHeader& b) {
    return a.version == b.version && a.sampleRate == b.sampleRate;
}

// The first frame of many encoders holds a Xing/Info or VBRI tag instead of audio; decoders skip
// it, so its samples are not part of the sound.
// A Xing/Info tag may also declare how many audio frames follow (-1 in *declaredFrames if not).
bool isTagFrame(ByteSource& src, long long pos, const FrameHeader& h, long* declaredFrames) {
    const int sideInfo = h.version == 1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
    std::array<uint8_t, 4> tag{};
    // The tag follows the side information: in MPEG-1 stereo without a CRC it starts 4 + 32 = 36
    // bytes into the frame.
    const long long xing = pos + 4 + (h.crc ? 2 : 0) + sideInfo;
    if (xing + 4 <= pos + h.length && src.read(xing, tag.data(), 4) == 4 &&
        (std::memcmp(tag.data(), "Xing", 4) == 0 || std::memcmp(tag.data(), "Info", 4) == 0)) {
        std::array<uint8_t, 8> fields{};
        // Bit 0 of the flags announces a frame count, stored high byte first: 00 00 01 02 means
        // 258 frames.
        if (xing + 12 <= pos + h.length && src.read(xing + 4, fields.data(), 8) == 8 &&
            (fields[3] & 1) != 0) {
            *declaredFrames =
                static_cast<long>((uint32_t{fields[4]} << 24) | (uint32_t{fields[5]} << 16) |
                                  (uint32_t{fields[6]} << 8) | fields[7]);
        }
        return true;
    }
    // VBRI sits at byte 36 whatever the version or channel count, and its frame count is not read,
    // so *declaredFrames keeps its value.
    return pos + 40 <= pos + h.length && src.read(pos + 36, tag.data(), 4) == 4 &&
           std::memcmp(tag.data(), "VBRI", 4) == 0;
}

std::optional<FlxMp3Info> scan(ByteSource& src, std::string* reason) {
    auto fail = [&](const char* why) -> std::optional<FlxMp3Info> {
        if (reason) {
            *reason = why;
        }
        return std::nullopt;
    };
    const long long size = src.size();
    if (size == 0) {
        return fail("empty file, not an MP3");
    }
    long long pos = 0;
    std::array<uint8_t, 10> id3{};
    // Several ID3v2 tags may stand in a row; each pass moves pos past one whole tag.
    while (src.read(pos, id3.data(), 10) == 10 && std::memcmp(id3.data(), "ID3", 3) == 0) {
        if ((id3[6] | id3[7] | id3[8] | id3[9]) & 0x80) {
            return fail("broken ID3v2 tag size");
        }
        // Each size byte carries 7 bits, which is why a set top bit was refused above: 00 00 02 01
        // means 2 * 128 + 1 = 257 bytes.
        const long long body =
            (static_cast<long long>(id3[6]) << 21) | (id3[7] << 14) | (id3[8] << 7) | id3[9];
        // The size leaves out the 10-byte header and the 10-byte footer that flag 0x10 announces,
        // so a body of 257 takes 267 or 277 bytes.
        const long long total = 10 + body + ((id3[5] & 0x10) ? 10 : 0);
        if (pos + total > size) {
            return fail("truncated: the ID3v2 tag runs past the end of the file");
        }
        pos += total;
    }

    FlxMp3Info info;
    FrameHeader first;
    // Until this is set, the loop hunts for a start byte by byte; afterwards pos moves by whole
    // frames and the first mismatch ends the audio.
    bool locked = false;
    bool sawTruncated = false;
    long declaredFrames = -1;
    std::array<uint8_t, 4> b{};
    while (pos + 4 <= size) {
        FrameHeader h;
        if (src.read(pos, b.data(), 4) != 4 || !parseHeader(b.data(), &h)) {
            if (locked) {
                break;  // trailing tags (ID3v1, APE) or junk after the audio
            }
            ++pos;
            continue;
        }
        if (locked && !sameStream(h, first)) {
            break;  // a different stream glued on: not ours to count
        }
        if (pos + h.length > size) {
            sawTruncated = true;
            // Before the lock, a header running past the end may be chance bytes, so only
            // sawTruncated, which picks the failure message, records it.
            info.truncated = locked;
            break;  // a cut-off last frame holds nothing playable
        }
        if (!locked) {
            // A lone 0xFFE sync in random data is common; a real stream chains frame to frame.
            const long long next = pos + h.length;
            std::array<uint8_t, 4> nb{};
            FrameHeader nh;
            // A candidate counts if it ends exactly at the end of the file, or if a matching
            // header or an ID3v1 "TAG" follows it.
            const bool chained =
                next == size ||
                (src.read(next, nb.data(), 4) == 4 && parseHeader(nb.data(), &nh) &&
                 sameStream(h, nh)) ||
                (src.read(next, nb.data(), 3) == 3 && std::memcmp(nb.data(), "TAG", 3) == 0);
            if (!chained) {
                if (next + 4 > size) {
                    sawTruncated = true;
                }
                // Steps one byte, not h.length: the length of a false header means nothing, and a
                // real frame may begin inside it.
                ++pos;
                continue;
            }
            locked = true;
            first = h;
            info.sampleRate = h.sampleRate;
            info.channels = h.channels;
            // The tag frame has already set the stream's format above, but is passed over before
            // the counting below.
            if (isTagFrame(src, pos, h, &declaredFrames)) {
                pos += h.length;
                continue;
            }
        }
        ++info.frames;
        info.samples += h.samplesPerFrame;
        // One MPEG-1 frame at 44100 Hz adds 1152 / 44100, about 0.026 seconds.
        info.duration += static_cast<double>(h.samplesPerFrame) / h.sampleRate;
        pos += h.length;
    }
    // Cut off on a frame boundary, a stream is only told from a whole one by its tag's count.
    if (declaredFrames > 0 && info.frames < declaredFrames) {
        info.truncated = true;
    }
    if (info.frames == 0) {
        return fail(sawTruncated ? "truncated: no complete MP3 audio frame"
                                 : "no MP3 (MPEG Layer III) audio frames found");
    }
    return info;
}

}  // namespace

std::optional<FlxMp3Info> FlxMp3Info::read(const std::string& fsPath, std::string* reason) {
    std::error_code ec;
    // With the error_code overloads, filesystem errors end in a reason instead of an exception.
    if (!std::filesystem::is_regular_file(fsPath, ec)) {
        if (reason) {
            *reason = std::filesystem::exists(fsPath, ec) ? "not a regular file" : "no such file";
        }
        return std::nullopt;
    }
    std::ifstream in(fsPath, std::ios::binary);
    if (!in) {
        if (reason) {
            *reason = "cannot open the file";
        }
        return std::nullopt;
    }
    // Only finds the size; there is no need to seek back, since FileSource seeks before each block
    // it loads.
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) {
        if (reason) {
            *reason = "cannot read the file";
        }
        return std::nullopt;
    }
    // src holds a reference to `in`, so the stream has to stay open until scan() returns.
    FileSource src(in, static_cast<long long>(end));
    return scan(src, reason);
}

std::optional<FlxMp3Info> FlxMp3Info::parse(const void* data, size_t size, std::string* reason) {
    MemorySource src(data, size);
    return scan(src, reason);
}

}  // namespace flixel
