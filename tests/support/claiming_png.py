#!/usr/bin/python3
"""claiming_png.py W H FILE: writes a valid PNG file (right CRCs, a few bytes of pixel data)
whose header claims a picture of W x H pixels, for tests of hostile images."""
import struct
import sys
import zlib


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))
open(out, "wb").write(data)
