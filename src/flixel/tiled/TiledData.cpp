/*
 * Turns the text of a tile layer into raw bytes: decodeBase64 undoes the text encoding, and
 * decompress then copies the bytes or runs them through zlib or zstd. Nothing is kept between
 * calls; the only shared data is a constant lookup table. A failing call writes its reason through
 * `error` without a null check, so callers must pass a real string. `out` may hold partial output
 * or filler after a failure and means something only when the result is true.
 */
#include "flixel/tiled/TiledData.h"

#include <zlib.h>
#include <zstd.h>

#include <array>
#include <cstdint>
#include <limits>

namespace flixel {

namespace {

// Has an entry for each unsigned char value, so a lookup needs no range check. Characters outside
// the alphabet stay -1, while 'A' gives 0, 'a' 26 and '/' 63.
constexpr std::array<int8_t, 256> makeBase64Table() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) {
        entry = -1;
    }
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}
constexpr std::array<int8_t, 256> BASE64 = makeBase64Table();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that would be invisible or break the one-line message, space included, are spelled in hex:
// 0xC3 picks digits 12 and 3 and gives "byte 0xC3".
std::string describeChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F) {
        return std::string("'") + c + "'";
    }
    static const char* hex = "0123456789ABCDEF";
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

std::string tooLarge(size_t limit) {
    return "decompressed data is larger than the expected " + std::to_string(limit) + " bytes";
}

bool inflateZlib(bool gzip, std::string_view in, size_t limit, std::string& out,
                 std::string* error) {
    const char* what = gzip ? "gzip" : "zlib";
    // zlib counts bytes in uInt. The limit must stay strictly below the maximum because limit + 1
    // has to fit in avail_out.
    if (in.size() > std::numeric_limits<uInt>::max() || limit >= std::numeric_limits<uInt>::max()) {
        *error = std::string(what) + " data is too large";
        return false;
    }
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
    if (inflateInit2(&zs, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) {
        *error = std::string("cannot start the ") + what + " decoder";
        return false;
    }
    // One byte more than allowed: producing it is how an oversized stream shows itself.
    out.assign(limit + 1, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // All input and all permitted output space are present at once, so a single Z_FINISH call
    // either reaches the end of the stream or shows why it cannot.
    const int rc = inflate(&zs, Z_FINISH);
    const size_t produced = out.size() - zs.avail_out;
    const uInt leftOver = zs.avail_in;
    const std::string message = zs.msg != nullptr ? zs.msg : "";
    inflateEnd(&zs);
    // Must come before rc is looked at: a full buffer also yields Z_BUF_ERROR and would be
    // reported as truncated. With a limit of 4 the buffer holds 5, so a fifth byte is refused even
    // when the stream ends exactly there.
    if (produced > limit) {
        *error = tooLarge(limit);
        return false;
    }
    if (rc == Z_STREAM_END) {
        // Tiled writes one stream and nothing after it; bytes past its end are not ours.
        if (leftOver > 0) {
            *error = std::string(what) + " data has " + std::to_string(leftOver) +
                     " bytes after the end of its stream";
            return false;
        }
        out.resize(produced);
        return true;
    }
    // There is still room in the output here, so running out of buffer can only mean that the
    // input ended early.
    if (rc == Z_BUF_ERROR) {
        *error = std::string(what) + " data is truncated";
    } else if (rc == Z_NEED_DICT) {
        *error = std::string(what) + " data needs a preset dictionary";
    } else if (rc == Z_MEM_ERROR) {
        *error = std::string("out of memory while inflating ") + what + " data";
    } else {
        *error = std::string(what) + " data does not inflate (" +
                 (message.empty() ? "corrupt stream" : message) + ")";
    }
    return false;
}

// Feeds the whole input to a streaming decoder until it finishes, fails or stalls. Each exit from
// the loop is a break, so the context is freed on all of them.
bool decompressZstd(std::string_view in, size_t limit, std::string& out, std::string* error) {
    ZSTD_DCtx* ctx = ZSTD_createDCtx();
    if (ctx == nullptr) {
        *error = "cannot start the zstd decoder";
        return false;
    }
    // Our largest layer is 4 MB of IDs; a frame asking for a bigger window is not one of ours.
    ZSTD_DCtx_setParameter(ctx, ZSTD_d_windowLogMax, 24);
    out.assign(limit + 1, '\0');
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    bool ok = false;
    size_t hint = 1;
    while (true) {
        const size_t inBefore = input.pos;
        const size_t outBefore = output.pos;
        hint = ZSTD_decompressStream(ctx, &output, &input);
        if (ZSTD_isError(hint)) {
            *error = std::string("zstd data does not decompress (") + ZSTD_getErrorName(hint) + ")";
            break;
        }
        if (output.pos > limit) {
            *error = tooLarge(limit);
            break;
        }
        // A hint of 0 means that a frame is complete and flushed. With input left over the loop
        // goes on, so frames placed back to back are joined in one output.
        if (hint == 0 && input.pos == input.size) {
            ok = true;
            break;
        }
        // Output space remains after the limit check, so a call that moves neither position is
        // waiting for input that does not exist. Without this test the loop could spin on a
        // cut-off frame.
        if (input.pos == inBefore && output.pos == outBefore) {
            *error = "zstd data is truncated";
            break;
        }
    }
    ZSTD_freeDCtx(ctx);
    if (ok) {
        out.resize(output.pos);
    }
    return ok;
}

}  // namespace

bool TiledData::decodeBase64(std::string_view text, std::string& out, std::string* error) {
    out.clear();
    // Rounds down to whole groups and adds one more for an unfinished tail: 7 characters reserve 6
    // bytes and need at most 5.
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t bits = 0;
    int count = 0;  // sextets in the current group of four
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isSpace(c)) {
            continue;
        }
        if (c == '=') {
            ++padding;
            continue;
        }
        const int8_t value = BASE64[static_cast<unsigned char>(c)];
        // Once a '=' has been seen, only whitespace and further '=' may follow.
        if (value < 0 || padding > 0) {
            *error = "bad base64 data (" +
                     (value < 0 ? "unexpected " + describeChar(c) : std::string("data after '='")) +
                     " at offset " + std::to_string(i) + ")";
            return false;
        }
        // Four sextets fill 24 bits, which are three bytes: "TWFu" is 19, 22, 5, 46, giving
        // 0x4D616E, or "Man".
        bits = (bits << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // A lone sextet has too few bits for a byte. Padding, when present, must complete the group:
    // two sextets need two '=', three need one, and a full group takes none.
    if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4)) {
        *error = "bad base64 data (its length does not end on a whole byte)";
        return false;
    }
    // Two sextets carry 12 bits, of which the low 4 are filler: "TQ" gives 0x4D0, and shifting by
    // 4 leaves 0x4D, "M". Three carry 18 bits with 2 of filler.
    if (count == 2) {
        out += static_cast<char>((bits >> 4) & 0xFF);
    } else if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return true;
}

bool TiledData::decompress(Compression compression, std::string_view in, size_t limit,
                           std::string& out, std::string* error) {
    switch (compression) {
        case Compression::NONE:
            if (in.size() > limit) {
                *error = tooLarge(limit);
                return false;
            }
            out.assign(in);
            return true;
        case Compression::ZLIB:
            return inflateZlib(false, in, limit, out, error);
        case Compression::GZIP:
            return inflateZlib(true, in, limit, out, error);
        case Compression::ZSTD:
            return decompressZstd(in, limit, out, error);
    }
    *error = "unknown compression";
    return false;
}

const char* TiledData::name(Compression compression) {
    switch (compression) {
        case Compression::NONE:
            return "none";
        case Compression::ZLIB:
            return "zlib";
        case Compression::GZIP:
            return "gzip";
        case Compression::ZSTD:
            return "zstd";
    }
    return "unknown";
}

}  // namespace flixel
