#!/usr/bin/python3
"""claiming_png.py W H FILE [full]: writes a valid PNG file (right CRCs, a few bytes of pixel
data) whose header claims a picture of W x H pixels, for tests of hostile images; with "full",
every row is there (one colour), so the picture decodes."""
import struct
import sys
import zlib


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
pixels = zlib.compress(b"\0" * 64)
if sys.argv[4:] == ["full"]:
    packer = zlib.compressobj(9)
    row = b"\0" + bytes([200, 100, 50, 255]) * w
    pixels = b"".join([packer.compress(row) for _ in range(h)] + [packer.flush()])
data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
        + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))
open(out, "wb").write(data)
