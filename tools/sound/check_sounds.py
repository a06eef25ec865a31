#!/usr/bin/python3
"""Measures the sounds as the game will hear them, and fails when one is out of line.

Decodes every MP3 with libmpg123 (the decoder SDL_mixer uses on Debian, with its default
gapless handling) and reports length, peak, loudness and the edges. For the two music loops
it also measures the jump at the loop point, the place where the end runs into the start.

    /usr/bin/python3 tools/sound/check_sounds.py [--dir DIR] [--reference]

--reference also renders the sounds again (no encoding) and compares the decoded files
with them, sample for sample, to show how much the encoder changes the loop's edges.
"""
import argparse
import ctypes
import ctypes.util
import os
import pathlib
import sys

try:
    import numpy as np
except ImportError:  # pragma: no cover - depends on the machine
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    print("check_sounds: numpy is missing (apt-get install python3-numpy)", file=sys.stderr)
    sys.exit(1)

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
MPG123_OK = 0
MPG123_DONE = -12
MPG123_NEW_FORMAT = -11
MPG123_ENC_SIGNED_16 = 0xD0

# name: (shortest, longest) in seconds.
EFFECTS = {
    "bow_release": (0.2, 0.5), "arrow_hit": (0.1, 0.4), "bell": (1.5, 3.5),
    "bridge": (1.5, 3.0), "crown_get": (0.5, 1.2), "enemy_hey": (0.3, 1.5),
    "win": (1.5, 3.0), "tobb_saying1": (0.3, 2.0), "tobb_saying2": (0.3, 2.0),
    "tobb_saying3": (0.3, 2.0), "tobb_saying4": (0.3, 2.0),
}
LOOPS = {"menu": 30.0, "music": 30.0}


class Decoder:
    def __init__(self):
        name = ctypes.util.find_library("mpg123") or "libmpg123.so.0"
        self.lib = ctypes.CDLL(name)  # OSError when the library is not installed
        self.lib.mpg123_new.restype = ctypes.c_void_p
        self.lib.mpg123_new.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        for fn in ("mpg123_open", "mpg123_close", "mpg123_delete", "mpg123_getformat",
                   "mpg123_read", "mpg123_format_none", "mpg123_format"):
            getattr(self.lib, fn).restype = ctypes.c_int if fn != "mpg123_delete" else None
        self.lib.mpg123_open.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        self.lib.mpg123_close.argtypes = [ctypes.c_void_p]
        self.lib.mpg123_delete.argtypes = [ctypes.c_void_p]
        self.lib.mpg123_format_none.argtypes = [ctypes.c_void_p]
        self.lib.mpg123_format.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_int,
                                           ctypes.c_int]
        self.lib.mpg123_getformat.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_long),
                                              ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int)]
        self.lib.mpg123_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                         ctypes.POINTER(ctypes.c_size_t)]
        if hasattr(self.lib, "mpg123_init"):
            self.lib.mpg123_init()

    def decode(self, path):
        """Returns (rate, array of shape (channels, samples) in -1..1)."""
        err = ctypes.c_int(0)
        mh = self.lib.mpg123_new(None, ctypes.byref(err))
        if not mh:
            raise RuntimeError(f"{path}: mpg123_new failed ({err.value})")
        try:
            self.lib.mpg123_format_none(mh)
            self.lib.mpg123_format(mh, 44100, 1 | 2, MPG123_ENC_SIGNED_16)
            if self.lib.mpg123_open(mh, str(path).encode()) != MPG123_OK:
                raise RuntimeError(f"{path}: libmpg123 cannot open it")
            rate, channels, enc = ctypes.c_long(), ctypes.c_int(), ctypes.c_int()
            chunks = []
            buf = ctypes.create_string_buffer(1 << 16)
            done = ctypes.c_size_t(0)
            while True:
                rc = self.lib.mpg123_read(mh, buf, len(buf), ctypes.byref(done))
                if done.value:
                    chunks.append(buf.raw[: done.value])
                if rc == MPG123_DONE:
                    break
                if rc not in (MPG123_OK, MPG123_NEW_FORMAT):
                    raise RuntimeError(f"{path}: libmpg123 stopped with error {rc}")
            self.lib.mpg123_getformat(mh, ctypes.byref(rate), ctypes.byref(channels),
                                      ctypes.byref(enc))
            self.lib.mpg123_close(mh)
        finally:
            self.lib.mpg123_delete(mh)
        pcm = np.frombuffer(b"".join(chunks), dtype="<i2").astype(float) / 32768.0
        return rate.value, pcm.reshape(-1, channels.value).T


def db(x):
    return 20 * np.log10(max(x, 1e-9))


def measure(data):
    steps = np.abs(np.diff(data, axis=1))
    return {
        "peak": db(np.max(np.abs(data))),
        "rms": db(np.sqrt(np.mean(data * data))),
        "first": np.max(np.abs(data[:, 0])),
        "last": np.max(np.abs(data[:, -1])),
        "edge_in": np.max(np.abs(data[:, :44])),  # first millisecond
        "edge_out": np.max(np.abs(data[:, -44:])),  # last millisecond
        "seam": np.max(np.abs(data[:, 0] - data[:, -1])),
        "step_median": float(np.median(steps)),
        "step_p999": float(np.quantile(steps, 0.999)),
        "step_max": float(np.max(steps)),
        "seam_rank": seam_rank(data),
    }


def seam_rank(data):
    """How sharp the loop point is, as a percentile among all sample positions of the piece.

    Sharpness is the second difference (how far a sample strays from the line through its
    neighbours: a click is exactly that) at the two positions that straddle the loop point,
    read as if the file repeats. 50 means the seam is as smooth as a typical spot."""
    wrapped = np.concatenate([data[:, -2:], data, data[:, :2]], axis=1)
    sharp = np.max(np.abs(np.diff(wrapped, 2, axis=1)), axis=0)
    seam = max(sharp[1], sharp[2], sharp[-2], sharp[-3])
    return 100.0 * np.mean(sharp[3:-3] < seam)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", type=pathlib.Path, default=ROOT / "assets" / "sounds")
    parser.add_argument("--reference", action="store_true")
    args = parser.parse_args(argv)
    try:
        decoder = Decoder()
    except OSError:
        print("check_sounds: skipped, libmpg123 is not installed (apt-get install libmpg123-0)")
        return 0
    failures = []
    renders = {}
    if args.reference:
        sys.path.insert(0, str(HERE))
        import tempfile

        import make_sounds

        with tempfile.TemporaryDirectory() as work:
            renders = {name: np.atleast_2d(make(work)) for name, make in make_sounds.SOUNDS.items()}

    for name in list(EFFECTS) + list(LOOPS):
        path = args.dir / f"{name}.mp3"
        if not path.exists():
            failures.append(f"{path}: missing")
            continue
        rate, data = decoder.decode(path)
        m = measure(data)
        seconds = data.shape[1] / rate
        line = (f"{name:13s} {data.shape[0]}ch {rate} Hz {data.shape[1]:8d} samples "
                f"{seconds:6.2f} s  peak {m['peak']:6.2f} dBFS  rms {m['rms']:6.2f} dBFS")
        if rate != 44100:
            failures.append(f"{name}: sample rate {rate}")
        if name in EFFECTS:
            lo, hi = EFFECTS[name]
            line += f"  ends {m['first']:.4f}/{m['last']:.4f}"
            if not lo <= seconds <= hi:
                failures.append(f"{name}: {seconds:.2f} s is outside {lo}..{hi} s")
            if not -2.0 <= m["peak"] <= 0.0:
                failures.append(f"{name}: peak {m['peak']:.2f} dBFS is not near -1 dBFS")
            # A click is a large first or last sample; the fades make both (almost) zero.
            if m["first"] > 0.01 or m["last"] > 0.01 or m["edge_out"] > 0.05:
                failures.append(f"{name}: the edges are not silent (a click)")
        else:
            line += (f"\n{'':13s} loop seam jump {m['seam']:.4f}; sample-to-sample steps: "
                     f"median {m['step_median']:.4f}, 99.9% {m['step_p999']:.4f}, "
                     f"max {m['step_max']:.4f}; seam sharpness percentile "
                     f"{m['seam_rank']:.1f}")
            if seconds < LOOPS[name]:
                failures.append(f"{name}: {seconds:.2f} s is shorter than {LOOPS[name]} s")
            if m["seam"] > m["step_p999"]:
                failures.append(f"{name}: the loop point jumps by {m['seam']:.4f} (a click)")
            if m["edge_in"] < 0.01 or m["edge_out"] < 0.01:
                failures.append(f"{name}: silence at the loop point (encoder delay not removed?)")
        if name in renders:
            ref = renders[name]
            if ref.shape != data.shape:
                line += f"\n{'':13s} decoded {data.shape} but rendered {ref.shape}"
                failures.append(f"{name}: decoded length differs from the render")
            else:
                # The generator trims the level after a trial decode: match gains first.
                data_gain = np.sum(data * ref) / np.sum(ref * ref)
                err = data - ref * data_gain
                edge = 2048

                def rms(e):
                    return db(np.sqrt(np.mean(e * e)))

                if name in LOOPS:
                    line += (f"\n{'':13s} before encoding: seam jump "
                             f"{np.max(np.abs(ref[:, 0] - ref[:, -1])) * data_gain:.4f}, "
                             f"sharpness percentile {seam_rank(ref):.1f}")
                line += (f"\n{'':13s} coding error rms: whole {rms(err):.1f} dBFS, first "
                         f"{edge} samples {rms(err[:, :edge]):.1f}, last {edge} "
                         f"{rms(err[:, -edge:]):.1f}")
        print(line)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
