#!/usr/bin/python3
"""Synthesises every sound effect and both music loops of Korvessa.

Nothing here is sampled: effects and music come from oscillators, noise, envelopes and
filters written with numpy; the spoken lines come from espeak-ng and are then processed
here. lame encodes the MP3s with fixed settings, so running this twice gives
byte-identical files.

    /usr/bin/python3 tools/sound/make_sounds.py [--out DIR] [--only NAME ...]
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import wave

try:
    import numpy as np
except ImportError:  # pragma: no cover - depends on the machine
    # make_assets.py may be started by a Python without numpy; Debian's has it.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    print("make_sounds: numpy is missing (apt-get install python3-numpy)", file=sys.stderr)
    sys.exit(1)

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
DEFAULT_OUT = ROOT / "assets" / "sounds"
SR = 44100
EFFECT_PEAK = 10 ** (-1.0 / 20)  # -1 dBFS leaves the encoder room to overshoot
MUSIC_PEAK = 10 ** (-1.0 / 20)
MENU_PEAK = 10 ** (-2.0 / 20)
JIG_PUSH = 8.0  # dB driven into the level track's limiter  # the calm theme plays at full volume: no need to push it
# Fixed encoder settings: constant bit rate, no replay-gain scan, so output never varies.
LAME = ["lame", "--quiet", "-q", "2", "-b", "128", "--resample", "44.1", "--noreplaygain"]

# ---------------------------------------------------------------------------------------
# Building blocks
# ---------------------------------------------------------------------------------------


def rng_for(name):
    """One independent, fixed noise stream per sound, so editing one leaves the rest alone."""
    seed = sum((i + 1) * ord(c) for i, c in enumerate(name))
    return np.random.Generator(np.random.PCG64(seed))


def samples(seconds):
    return int(round(seconds * SR))


def taxis(n):
    return np.arange(n) / SR


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def white(rng, n):
    return rng.random(n) * 2.0 - 1.0


def spectral(x, response, pad=True):
    """Zero-phase filtering in the frequency domain; `response(f)` gives the gain per Hz.

    With pad=False the signal is treated as one period of a loop (circular filtering)."""
    n = len(x)
    m = 1 << int(np.ceil(np.log2(n + SR // 2))) if pad else n
    spectrum = np.fft.rfft(x, m)
    f = np.fft.rfftfreq(m, 1.0 / SR)
    return np.fft.irfft(spectrum * response(f), m)[:n]


def lowpass(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (f / fc) ** (2 * order))


def highpass(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (fc / np.maximum(f, 1e-3)) ** (2 * order))


def bandpass(fc, octaves):
    """Gaussian bump on a log-frequency axis, `octaves` wide at one standard deviation."""
    return lambda f: np.exp(-0.5 * (np.log2(np.maximum(f, 1.0) / fc) / octaves) ** 2)


def svf_bandpass(x, fc, q):
    """State-variable band-pass whose centre frequency may change every sample (sweeps)."""
    fc = np.broadcast_to(np.asarray(fc, dtype=float), x.shape)
    coef = 2.0 * np.sin(np.pi * np.minimum(fc, SR / 6.0) / SR)
    damp = 1.0 / q
    low = band = 0.0
    out = np.empty_like(x)
    for i, v in enumerate(x.tolist()):
        c = coef[i]
        high = v - low - damp * band
        band += c * high
        low += c * band
        out[i] = band
    return out


def fade_edges(x, fade_in=0.002, fade_out=0.01):
    """Raised-cosine ends: the first and last samples are exactly zero, so nothing clicks."""
    x = np.array(x, dtype=float)
    a = max(2, samples(fade_in))
    b = max(2, samples(fade_out))
    x[:a] *= 0.5 - 0.5 * np.cos(np.pi * np.arange(a) / (a - 1))
    x[-b:] *= 0.5 + 0.5 * np.cos(np.pi * np.arange(b) / (b - 1))
    return x


def normalise(x, peak):
    top = np.max(np.abs(x))
    return x * (peak / top) if top > 0 else x


# Silence ahead of each effect, shorter than a frame: the encoder's pre-echo of a sharp
# attack then falls on near-silence instead of making the first sample jump.
LEAD_IN = 288


def finish_effect(x, fade_in=0.002, fade_out=0.012):
    x = spectral(x, highpass(25.0, 1))  # no DC or sub-sonic drift
    x = fade_edges(x, fade_in, fade_out)
    return normalise(np.concatenate([np.zeros(LEAD_IN), x]), EFFECT_PEAK)


def add_at(buf, sig, start):
    """Mixes `sig` into `buf` from sample `start`, cutting whatever runs past the end."""
    if start >= len(buf):
        return
    end = min(len(buf), start + len(sig))
    buf[start:end] += sig[: end - start]


def pluck(freq, seconds, tau=1.0, bright=0.5, pos=0.18, inharm=0.00015, nharm=14):
    """A plucked string (lute, harp, cittern) as decaying partials.

    Upper partials die faster than the fundamental, as on a real string; `pos` is where
    the string is plucked, which shapes the partial strengths."""
    n = samples(seconds)
    t = taxis(n)
    out = np.zeros(n)
    for k in range(1, nharm + 1):
        fk = freq * k * np.sqrt(1.0 + inharm * k * k)
        if fk > 15000:
            break
        amp = abs(np.sin(np.pi * k * pos)) / k ** (2.0 - bright)
        tk = tau / (1.0 + 0.45 * (k - 1))
        out += amp * np.sin(2 * np.pi * fk * t) * np.exp(-t / tk)
    out *= 1.0 - np.exp(-t / 0.0015)
    return out * fade_edges(np.ones(n), 0.0005, min(0.08, seconds / 4))


def pitch_drop_sine(f_start, f_end, drop_time, seconds, decay):
    """A sine whose pitch glides exponentially from f_start to f_end: drums and thuds."""
    n = samples(seconds)
    t = taxis(n)
    freq = f_end + (f_start - f_end) * np.exp(-t / drop_time)
    phase = 2 * np.pi * np.cumsum(freq) / SR
    return np.sin(phase) * np.exp(-t / decay)


def exp_env(n, decay, attack=0.001):
    t = taxis(n)
    return (1.0 - np.exp(-t / attack)) * np.exp(-t / decay)


def room_ir(rng, seconds, decay, bright_decay, channels=1):
    """A reverb tail: decaying noise whose highs fade faster than its lows."""
    n = samples(seconds)
    t = taxis(n)
    irs = []
    for _ in range(channels):
        raw = white(rng, n)
        low = spectral(raw, lowpass(1800.0, 2))
        high = raw - low
        ir = low * np.exp(-t / decay) + 0.5 * high * np.exp(-t / bright_decay)
        ir[: samples(0.012)] = 0.0  # pre-delay keeps the dry attack clear
        irs.append(ir / np.sqrt(np.sum(ir * ir)))
    return irs


def convolve(x, ir):
    m = 1 << int(np.ceil(np.log2(len(x) + len(ir))))
    y = np.fft.irfft(np.fft.rfft(x, m) * np.fft.rfft(ir, m), m)
    return y[: len(x)]


def circular_convolve(x, ir):
    """Reverb for a loop: the tail of the last bar rings on into the first."""
    n = len(x)
    folded = np.zeros(n)
    for start in range(0, len(ir), n):
        chunk = ir[start : start + n]
        folded[: len(chunk)] += chunk
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(folded), n)


# ---------------------------------------------------------------------------------------
# Speech
# ---------------------------------------------------------------------------------------


def espeak(text, voice, pitch, speed, workdir):
    wav = pathlib.Path(workdir) / "speech.wav"
    subprocess.run(
        ["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", str(wav), text],
        check=True,
    )
    with wave.open(str(wav), "rb") as w:
        rate = w.getframerate()
        raw = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768.0
        if w.getnchannels() > 1:
            raw = raw.reshape(-1, w.getnchannels()).mean(axis=1)
    return raw, rate


def resample(x, rate, speed=1.0):
    """Band-limited resampling to SR; speed < 1 plays slower and lower (a deeper voice)."""
    pad = np.concatenate([np.zeros(256), x, np.zeros(256)])
    n_out = int(round(len(pad) * SR / rate / speed))
    spectrum = np.fft.rfft(pad)
    keep = min(len(spectrum), n_out // 2 + 1)
    out = np.fft.irfft(spectrum[:keep], n_out) * (n_out / len(pad))
    return out


def trim_silence(x, threshold=0.004, keep=0.02):
    loud = np.nonzero(np.abs(x) > threshold * np.max(np.abs(x)) / 0.5)[0]
    if len(loud) == 0:
        return x
    a = max(0, loud[0] - samples(keep))
    b = min(len(x), loud[-1] + samples(keep * 3))
    return x[a:b]


def compress(x, drive):
    """Soft saturation: lifts quiet syllables and rounds the peaks, like a raised voice."""
    x = normalise(x, 1.0)
    return np.tanh(drive * x) / np.tanh(drive)


# ---------------------------------------------------------------------------------------
# Effects
# ---------------------------------------------------------------------------------------


def make_bow_release(workdir):
    rng = rng_for("bow_release")
    n = samples(0.32)
    t = taxis(n)
    # The string: a low, bright twang that bends up as it snaps back to rest.
    bend = 1.0 - 0.08 * np.exp(-t / 0.015)
    freq = 165.0 * bend
    phase = 2 * np.pi * np.cumsum(freq) / SR
    string = np.zeros(n)
    for k, a in [(1, 1.0), (2, 0.55), (3, 0.35), (4, 0.22), (5, 0.15), (7, 0.08)]:
        string += a * np.sin(k * phase) * np.exp(-t / (0.11 / (1 + 0.5 * (k - 1))))
    string *= 1.0 - np.exp(-t / 0.0008)
    # The limb's knock at release: a short woody click.
    click = spectral(white(rng, n) * exp_env(n, 0.004, 0.0002), bandpass(2200.0, 0.8))
    # The arrow leaving: band-passed noise whose centre sweeps down as it flies away.
    air = white(rng, n)
    centre = 3200.0 * np.exp(-t / 0.18) + 700.0
    whoosh = svf_bandpass(air, centre, 2.5)
    whoosh_env = np.clip(t / 0.03, 0, 1) * np.exp(-np.maximum(t - 0.03, 0) / 0.07)
    mix = 0.9 * string + 0.35 * click / np.max(np.abs(click)) + 0.8 * whoosh * whoosh_env
    return finish_effect(mix, 0.001, 0.03)


def make_arrow_hit(workdir):
    rng = rng_for("arrow_hit")
    n = samples(0.22)
    t = taxis(n)
    body = pitch_drop_sine(190.0, 95.0, 0.02, 0.22, 0.05)
    # Wooden plank modes: inharmonic, short-lived.
    modes = np.zeros(n)
    for f, a, d in [(410.0, 0.5, 0.035), (730.0, 0.35, 0.025), (1180.0, 0.25, 0.018),
                    (1690.0, 0.15, 0.012)]:
        modes += a * np.sin(2 * np.pi * f * t) * np.exp(-t / d)
    modes *= 1.0 - np.exp(-t / 0.0006)
    impact = spectral(white(rng, n) * exp_env(n, 0.006, 0.0003), lowpass(3000.0, 2))
    # The shaft quivering in the wood after it sticks.
    quiver = np.sin(2 * np.pi * 38.0 * t) * np.sin(2 * np.pi * 260.0 * t) * exp_env(n, 0.06, 0.01)
    mix = body + modes + 0.6 * impact / np.max(np.abs(impact)) + 0.12 * quiver
    return finish_effect(mix, 0.0008, 0.03)


def make_bell(workdir):
    rng = rng_for("bell")
    seconds = 2.6
    n = samples(seconds)
    t = taxis(n)
    prime = 174.6  # a low F: a heavy church bell
    # Classic bell partials (hum, prime, minor third, fifth, nominal, ...), each as a
    # slightly detuned pair so the tone beats slowly as a real bell does.
    partials = [(0.5, 0.55, 2.4), (1.0, 0.7, 1.6), (1.19, 0.45, 1.2), (1.5, 0.3, 0.9),
                (2.0, 0.55, 0.8), (2.51, 0.25, 0.5), (3.0, 0.2, 0.4), (4.07, 0.12, 0.25),
                (5.2, 0.07, 0.15)]
    tone = np.zeros(n)
    for ratio, amp, decay in partials:
        f = prime * ratio
        tone += amp * np.sin(2 * np.pi * f * t) * np.exp(-t / decay)
        tone += 0.6 * amp * np.sin(2 * np.pi * (f + 0.9 + 0.3 * ratio) * t + 1.0) * np.exp(
            -t / (decay * 0.85))
    tone *= 1.0 - np.exp(-t / 0.001)
    strike = spectral(white(rng, n) * exp_env(n, 0.01, 0.0003), bandpass(3500.0, 0.7))
    mix = tone + 0.25 * strike / np.max(np.abs(strike))
    wet = convolve(mix, room_ir(rng, 1.2, 0.45, 0.15)[0])
    return finish_effect(mix + 0.35 * normalise(wet, np.max(np.abs(mix))), 0.001, 0.15)


def metal_clink(rng, f):
    """One chain link striking another: a few inharmonic high partials, very short."""
    n = samples(0.06)
    t = taxis(n)
    out = np.zeros(n)
    for ratio, a in [(1.0, 1.0), (1.47, 0.6), (2.09, 0.45), (2.76, 0.3)]:
        out += a * np.sin(2 * np.pi * f * ratio * t + rng.random() * 6.28) * np.exp(
            -t / (0.012 + 0.01 * rng.random()))
    return out * (1.0 - np.exp(-t / 0.0002))


def creak(rng, seconds, f0, f1):
    """Wood under strain: a stick-slip pulse train that slows, through plank resonances."""
    n = samples(seconds)
    t = taxis(n)
    rate = f0 + (f1 - f0) * t / seconds + 6.0 * np.sin(2 * np.pi * 1.7 * t)
    phase = np.cumsum(rate) / SR
    pulses = np.zeros(n)
    ticks = np.nonzero(np.diff(np.floor(phase)) > 0)[0]
    pulses[ticks] = 0.6 + 0.4 * rng.random(len(ticks))
    body = np.zeros(n)
    for f, q in [(340.0, 0.25), (620.0, 0.2), (1150.0, 0.2)]:
        body += spectral(pulses, bandpass(f, q))
    swell = np.sin(np.pi * t / seconds) ** 0.7
    return body * swell


def make_bridge(workdir):
    rng = rng_for("bridge")
    seconds = 2.3
    n = samples(seconds)
    t = taxis(n)
    fall_end = 1.72  # the moment the bridge lands
    chains = np.zeros(n)
    # The chain pays out faster as the bridge falls: clinks get denser towards the end.
    when = 0.02
    while when < fall_end:
        f = 2300.0 + 2600.0 * rng.random()
        add_at(chains, metal_clink(rng, f) * (0.45 + 0.55 * rng.random()), samples(when))
        when += 0.075 * (1.0 - 0.7 * when / fall_end) * (0.5 + rng.random())
    chains += 0.25 * spectral(white(rng, n), bandpass(4200.0, 0.6)) * np.clip(
        (t - 0.1) / 0.5, 0, 1) * (t < fall_end)
    wood = np.zeros(n)
    add_at(wood, creak(rng, 0.75, 24.0, 40.0), samples(0.05))
    add_at(wood, creak(rng, 0.8, 35.0, 18.0), samples(0.85))
    # The landing: a deep boom with a woody crack and a rumble that settles.
    boom = pitch_drop_sine(95.0, 42.0, 0.05, seconds - fall_end, 0.22)
    crack = spectral(white(rng, len(boom)) * exp_env(len(boom), 0.03, 0.0005),
                     lowpass(1800.0, 2))
    rumble = spectral(white(rng, len(boom)), lowpass(160.0, 3)) * exp_env(len(boom), 0.25, 0.01)
    landing = boom + 0.7 * crack / np.max(np.abs(crack)) + 2.0 * rumble / np.max(np.abs(rumble))
    thump = np.zeros(n)
    add_at(thump, landing, samples(fall_end))
    chains /= np.max(np.abs(chains))
    wood /= np.max(np.abs(wood))
    thump /= np.max(np.abs(thump))
    mix = 0.45 * chains + 0.55 * wood + 1.0 * thump
    wet = convolve(mix, room_ir(rng, 1.0, 0.3, 0.1)[0])
    return finish_effect(mix + 0.25 * normalise(wet, 1.0), 0.002, 0.2)


def fm_chime(freq, seconds, index=2.5, ratio=3.5, decay=0.5):
    """A bell-like FM tone whose brightness fades faster than its body."""
    n = samples(seconds)
    t = taxis(n)
    mod = index * np.exp(-t / (decay * 0.4)) * np.sin(2 * np.pi * freq * ratio * t)
    tone = np.sin(2 * np.pi * freq * t + mod) * np.exp(-t / decay)
    return tone * (1.0 - np.exp(-t / 0.0008))


def make_crown_get(workdir):
    rng = rng_for("crown_get")
    seconds = 0.9
    n = samples(seconds)
    mix = np.zeros(n)
    # D major arpeggio rising to the octave, then a sparkle on top.
    for i, note in enumerate([74, 78, 81, 86, 90]):
        start = samples(0.07 * i)
        length = seconds - 0.07 * i
        add_at(mix, (0.8 + 0.05 * i) * fm_chime(midi_hz(note), length, 1.8, 3.5, 0.35), start)
        add_at(mix, 0.3 * fm_chime(midi_hz(note + 12), length, 1.0, 2.0, 0.2), start)
    sparkle = np.zeros(n)
    for i in range(7):
        f = midi_hz(98 + [0, 4, 7, 12, 7, 4, 12][i])
        add_at(sparkle, 0.12 * fm_chime(f, 0.3, 0.8, 1.0, 0.06), samples(0.32 + 0.045 * i))
    mix += sparkle
    wet = convolve(mix, room_ir(rng, 0.8, 0.25, 0.12)[0])
    return finish_effect(mix + 0.3 * normalise(wet, np.max(np.abs(mix))), 0.001, 0.12)


def brass(freq, seconds, vibrato=0.004):
    """A trumpet-like tone: FM whose brightness follows the loudness, as with real brass."""
    n = samples(seconds)
    t = taxis(n)
    env = np.minimum(1.0, t / 0.03) * (0.85 + 0.15 * np.exp(-t / 0.08))
    env *= fade_edges(np.ones(n), 0.0005, min(0.08, seconds / 3))
    vib = 1.0 + vibrato * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - 0.15) / 0.2, 0, 1)
    phase = 2 * np.pi * np.cumsum(freq * vib) / SR
    index = 0.5 + 2.6 * env
    return env * np.sin(phase + index * np.sin(phase))


def timpani(freq, seconds):
    n = samples(seconds)
    body = pitch_drop_sine(freq * 1.25, freq, 0.03, seconds, 0.45)
    t = taxis(n)
    overtone = 0.3 * np.sin(2 * np.pi * freq * 1.5 * t) * np.exp(-t / 0.2)
    return (body + overtone) * (1.0 - np.exp(-t / 0.001))


def make_win(workdir):
    rng = rng_for("win")
    seconds = 2.25
    n = samples(seconds)
    lead = np.zeros(n)
    # Two quick pick-ups and a climb to a held top note: a short royal fanfare in D.
    tune = [(0.00, 69, 0.12), (0.14, 69, 0.12), (0.28, 74, 0.24), (0.56, 78, 0.14),
            (0.72, 81, 0.14), (0.88, 86, 1.25)]
    for start, note, length in tune:
        add_at(lead, brass(midi_hz(note), length), samples(start))
    harmony = np.zeros(n)
    for start, note, length in [(0.28, 66, 0.24), (0.56, 69, 0.30), (0.88, 78, 1.25),
                                (0.88, 74, 1.25), (0.88, 62, 1.25)]:
        add_at(harmony, 0.5 * brass(midi_hz(note), length, 0.002), samples(start))
    drums = np.zeros(n)
    for start, f in [(0.28, 73.4), (0.56, 55.0), (0.88, 73.4), (1.0, 73.4), (1.12, 55.0)]:
        add_at(drums, timpani(f, seconds - start), samples(start))
    mix = lead + harmony + 0.7 * drums / np.max(np.abs(drums)) * np.max(np.abs(lead))
    mix = spectral(mix, lowpass(6000.0, 2))
    wet = convolve(mix, room_ir(rng, 1.2, 0.4, 0.15)[0])
    return finish_effect(mix + 0.3 * normalise(wet, np.max(np.abs(mix))), 0.001, 0.1)


def make_enemy_hey(workdir):
    raw, rate = espeak("Hey!", "en+m3", 30, 150, workdir)
    voice = trim_silence(resample(raw, rate, speed=0.88))
    n = len(voice)
    t = taxis(n)
    # A throaty rasp: amplitude roughness at a low rate, then saturation and a darker tone.
    voice = voice * (1.0 + 0.35 * np.sin(2 * np.pi * 31.0 * t))
    voice = compress(voice, 3.5)
    voice = spectral(voice, lambda f: lowpass(3200.0, 2)(f) * (1.0 + 0.8 * bandpass(600.0, 0.6)(f)))
    # A stone hall answers the shout.
    return finish_effect(make_reverb_tail(voice, "enemy_hey", 0.3), 0.004, 0.08)


def make_reverb_tail(x, name, amount):
    tail = np.concatenate([x, np.zeros(samples(0.15))])
    wet = convolve(tail, room_ir(rng_for(name), 0.5, 0.15, 0.06)[0])
    return tail + amount * normalise(wet, np.max(np.abs(x)))


TOBB_LINES = {
    "tobb_saying1": "For the crown!",
    "tobb_saying2": "Quietly now.",
    "tobb_saying3": "Steady... aim...",
    "tobb_saying4": "Let's go, old friend.",
}


def make_tobb(name):
    def build(workdir):
        raw, rate = espeak(TOBB_LINES[name], "en-gb+m2", 42, 160, workdir)
        voice = trim_silence(resample(raw, rate, speed=0.95))
        voice = compress(voice, 1.8)
        voice = spectral(voice, lambda f: lowpass(5000.0, 2)(f) * highpass(90.0, 2)(f))
        return finish_effect(make_reverb_tail(voice, name, 0.15), 0.004, 0.08)

    return build


# ---------------------------------------------------------------------------------------
# Music
# ---------------------------------------------------------------------------------------


class Loop:
    """A stereo loop of exactly `length` samples, kept as named stems (harp, drums, ...).

    Notes may ring past the end; `stems` folds those tails back onto the start, so the
    last bar flows straight into the first when the file repeats."""

    def __init__(self, length, tail_seconds=4.0):
        self.length = length
        self.tail = samples(tail_seconds)
        self.parts = {}

    def add(self, stem, sig, start, gain=1.0, pan=0.0):
        if stem not in self.parts:
            self.parts[stem] = np.zeros((2, self.length + self.tail))
        buf = self.parts[stem]
        start %= self.length
        left = gain * np.sqrt(0.5 * (1.0 - pan))
        right = gain * np.sqrt(0.5 * (1.0 + pan))
        end = min(buf.shape[1], start + len(sig))
        buf[0, start:end] += left * sig[: end - start]
        buf[1, start:end] += right * sig[: end - start]

    def stems(self):
        folded = {}
        for stem, buf in self.parts.items():
            out = buf[:, : self.length].copy()
            tail = buf[:, self.length :]
            for start in range(0, tail.shape[1], self.length):
                chunk = tail[:, start : start + self.length]
                out[:, : chunk.shape[1]] += chunk
            folded[stem] = out
        return folded


def periodic_tone(length, freq, partials, lfo_cycles=0, lfo_depth=0.0, phase0=0.0):
    """A sustained tone that repeats exactly after `length` samples.

    Each partial is rounded to a whole number of cycles per loop (a change of at most
    1/60 Hz here), and phase is computed in integers, so the end meets the start."""
    n = np.arange(length, dtype=np.int64)
    out = np.zeros(length)
    for k, amp in partials:
        cycles = int(round(freq * k * length / SR))
        out += amp * np.sin(2 * np.pi * ((cycles * n) % length) / length + phase0 * k)
    if lfo_cycles:
        lfo = np.sin(2 * np.pi * ((lfo_cycles * n) % length) / length)
        out *= 1.0 + lfo_depth * lfo
    return out


def circular_window_min(x, half):
    """Minimum over [n - half, n + half] for every n, reading x as a loop."""
    out = x.copy()
    span = 1
    while span < 2 * half + 1:  # doubling: out holds the minimum over `span` samples
        step = min(span, 2 * half + 1 - span)
        out = np.minimum(out, np.roll(out, -step))
        span += step
    return np.roll(out, half)


def circular_window_mean(x, half):
    """Mean over [n - half, n + half] for every n, reading x as a loop."""
    width = 2 * half + 1
    padded = np.concatenate([x[-half:], x, x[:half]])
    sums = np.concatenate([[0.0], np.cumsum(padded)])
    return (sums[width : width + len(x)] - sums[: len(x)]) / width


def circular_decaying_max(x, factor, reach):
    """max over k >= 0 of x[n - k] * factor**k, for k up to `reach`, reading x as a loop.

    Built by doubling: after each step the maximum covers twice as many past samples."""
    out = x.copy()
    span = 1
    while span < reach:
        out = np.maximum(out, np.roll(out, span) * factor**span)
        span *= 2
    return out


def limit(stereo, ceiling, half=220, release=0.08):
    """A look-ahead peak limiter for a loop: no sample ends above `ceiling`.

    The gain needed at each sample is held over +-half samples, then averaged over the
    same span; every gain in that average is already low enough for the sample in the
    middle, so the smoothed gain never lets a peak through, and it ramps down in ~10 ms
    instead of snapping (which would distort). It then recovers with a `release` time
    constant rather than at once, which keeps the drums from pumping the whole mix.
    All windows wrap, so the loop stays exact."""
    level = np.max(np.abs(stereo), axis=0)
    need = np.minimum(1.0, ceiling / np.maximum(level, 1e-9))
    gain = circular_window_mean(circular_window_min(need, half), half)
    recovery = np.exp(-1.0 / (release * SR))
    gain = 1.0 - circular_decaying_max(1.0 - gain, recovery, samples(release * 6))
    return stereo * gain


def mix_stems(stems, levels):
    """Sets each stem to its RMS level in dBFS (what a mixing desk's faders do by ear)."""
    total = None
    for name, level in levels.items():
        stem = stems[name]
        stem = stem * (10 ** (level / 20) / np.sqrt(np.mean(stem * stem)))
        total = stem if total is None else total + stem
    return total


def add_room(dry, rng, seconds, decay, bright_decay, amount):
    irs = room_ir(rng, seconds, decay, bright_decay, channels=2)
    wet = np.array([circular_convolve(dry[c], irs[c]) for c in range(2)])
    return dry + amount * wet * (np.sqrt(np.mean(dry * dry)) / np.sqrt(np.mean(wet * wet)))


# D dorian, written as MIDI notes: D4 = 62.
MENU_CHORDS = ["Dm", "C", "Dm", "G", "Dm", "C", "Am", "Dm",
               "F", "C", "G", "Dm", "F", "G", "Am", "C"]
CHORD_TONES = {
    "Dm": (50, 57, 62, 65), "C": (48, 55, 60, 64), "G": (43, 50, 55, 59),
    "Am": (45, 52, 57, 60), "F": (41, 48, 53, 57), "D": (50, 57, 62, 66),
    "A": (45, 52, 57, 61),
}
# (note, length in eighths); six eighths to a bar of 3/4.
MENU_TUNE = [
    [(69, 2), (74, 2), (76, 1), (77, 1)], [(76, 2), (72, 2), (67, 2)],
    [(69, 3), (67, 1), (65, 1), (64, 1)], [(62, 2), (71, 2), (74, 2)],
    [(77, 2), (76, 1), (74, 1), (69, 2)], [(67, 2), (72, 2), (76, 2)],
    [(76, 3), (74, 1), (72, 1), (71, 1)], [(69, 6)],
    [(72, 2), (77, 2), (81, 2)], [(79, 2), (76, 2), (72, 2)],
    [(74, 2), (71, 2), (67, 1), (69, 1)], [(65, 2), (69, 2), (74, 2)],
    [(72, 2), (69, 1), (72, 1), (77, 2)], [(76, 1), (74, 1), (71, 2), (67, 2)],
    [(69, 2), (72, 2), (76, 2)], [(79, 3), (76, 1), (74, 1), (72, 1)],
]


MENU_LEVELS = {"lute": -20.0, "lute_octave": -38.0, "harp": -24.0, "drone": -31.0}


def menu_stems():
    eighth = samples(60.0 / 84 / 2)  # 84 beats a minute: 15750 samples, a whole number
    bar = 6 * eighth
    length = bar * len(MENU_CHORDS)
    loop = Loop(length)
    cache = {}

    def note(midi, tau, bright, seconds):
        key = (midi, tau, bright, seconds)
        if key not in cache:
            cache[key] = pluck(midi_hz(midi), seconds, tau=tau, bright=bright)
        return cache[key]

    for b, chord in enumerate(MENU_CHORDS):
        root, fifth, octave, third = CHORD_TONES[chord]
        start = b * bar
        # Harp: a rolling figure up the chord and back, spread a little across the room.
        for i, m in enumerate([root, fifth, octave, third + 12, octave + 12, fifth + 12]):
            loop.add("harp", note(m, 1.4, 0.35, 3.2), start + i * eighth, 1.0 - 0.06 * i,
                     -0.35 + 0.1 * i)
        # Lute melody, played a hair behind the beat.
        pos = 0
        for m, length8 in MENU_TUNE[b]:
            at = start + pos * eighth + 90
            loop.add("lute", note(m, 1.1, 0.65, 2.8), at, 1.0, 0.25)
            loop.add("lute_octave", note(m + 12, 0.35, 0.5, 1.2), at, 1.0, 0.3)
            pos += length8
        assert pos == 6, f"menu bar {b + 1} has {pos} eighths"
    # The drone: a soft open fifth on D, breathing slowly over the whole loop.
    reed = [(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.18), (5, 0.1), (6, 0.06)]
    left = periodic_tone(length, midi_hz(38), reed, 4, 0.25)
    left += 0.7 * periodic_tone(length, midi_hz(45), reed, 6, 0.2, 1.3)
    right = periodic_tone(length, midi_hz(38) * 1.003, reed, 3, 0.3, 0.4)
    right += 0.7 * periodic_tone(length, midi_hz(45) * 0.998, reed, 5, 0.2, 2.1)
    drone = np.array([spectral(left + 0.4 * right, lowpass(900.0, 2), pad=False),
                      spectral(right + 0.4 * left, lowpass(900.0, 2), pad=False)])
    stems = loop.stems()
    stems["drone"] = drone
    return stems


def make_menu(workdir):
    dry = mix_stems(menu_stems(), MENU_LEVELS)
    # A stone hall: long, dark reverberation, folded round the loop like everything else.
    mix = add_room(dry, rng_for("menu"), 2.5, 0.9, 0.3, 0.5)
    return normalise(mix, MENU_PEAK)


# D major jig in 6/8: (note, length in eighths), six eighths to a bar.
JIG_A = [
    [(69, 1), (74, 1), (78, 1), (81, 1), (78, 1), (74, 1)],
    [(76, 1), (78, 1), (79, 1), (81, 2), (78, 1)],
    [(79, 1), (83, 1), (79, 1), (78, 1), (81, 1), (78, 1)],
    [(76, 1), (74, 1), (76, 1), (78, 1), (76, 1), (73, 1)],
    [(74, 1), (78, 1), (81, 1), (86, 2), (81, 1)],
    [(83, 1), (81, 1), (79, 1), (78, 1), (76, 1), (74, 1)],
    [(79, 1), (78, 1), (76, 1), (76, 1), (78, 1), (76, 1)],
    [(74, 3), (74, 2), (69, 1)],
]
JIG_B = [
    [(86, 1), (83, 1), (79, 1), (83, 1), (86, 1), (83, 1)],
    [(81, 1), (78, 1), (74, 1), (78, 1), (81, 1), (78, 1)],
    [(76, 1), (81, 1), (85, 1), (88, 2), (85, 1)],
    [(86, 1), (81, 1), (78, 1), (74, 3)],
    [(79, 1), (81, 1), (83, 1), (86, 1), (83, 1), (79, 1)],
    [(78, 1), (79, 1), (81, 1), (86, 1), (81, 1), (78, 1)],
    [(76, 1), (78, 1), (79, 1), (81, 1), (79, 1), (76, 1)],
    [(74, 3), (74, 2), (69, 1)],
]
# Two chords a bar, one per dotted-quarter beat.
JIG_A_CHORDS = [("D", "D"), ("D", "D"), ("G", "D"), ("A", "A"),
                ("D", "D"), ("G", "D"), ("G", "A"), ("D", "D")]
JIG_B_CHORDS = [("G", "G"), ("D", "D"), ("A", "A"), ("D", "D"),
                ("G", "G"), ("D", "D"), ("A", "A"), ("D", "D")]


def fife(freq, seconds, rng):
    """A wooden pipe: mostly odd harmonics, a breathy onset and a late vibrato."""
    n = samples(seconds)
    t = taxis(n)
    vib = 1.0 + 0.005 * np.sin(2 * np.pi * 6.0 * t) * np.clip((t - 0.12) / 0.1, 0, 1)
    phase = 2 * np.pi * np.cumsum(freq * vib) / SR
    tone = np.zeros(n)
    for k, a in [(1, 1.0), (2, 0.25), (3, 0.45), (4, 0.1), (5, 0.2), (6, 0.05), (7, 0.08)]:
        if freq * k < 14000:
            tone += a * np.sin(k * phase)
    breath = spectral(white(rng, n), bandpass(freq * 3, 0.5)) * 0.25
    env = np.minimum(1.0, t / 0.012) * (0.8 + 0.2 * np.exp(-t / 0.05))
    env *= fade_edges(np.ones(n), 0.0005, min(0.03, seconds / 3))
    chiff = np.exp(-t / 0.02)
    return env * (tone + breath * (0.3 + chiff))


def fiddle(freq, seconds):
    """A bowed string: a band-limited saw with a bow-pressure swell."""
    n = samples(seconds)
    t = taxis(n)
    vib = 1.0 + 0.004 * np.sin(2 * np.pi * 5.2 * t + 1.0)
    phase = 2 * np.pi * np.cumsum(freq * vib) / SR
    tone = np.zeros(n)
    k = 1
    while freq * k < 9000 and k <= 24:
        tone += np.sin(k * phase) / k * (1.0 if k % 2 else 0.8)
        k += 1
    env = np.minimum(1.0, t / 0.025) * fade_edges(np.ones(n), 0.0005, min(0.04, seconds / 3))
    return env * tone


def drum_low(rng):
    n = samples(0.4)
    skin = pitch_drop_sine(150.0, 62.0, 0.025, 0.4, 0.11)
    slap = spectral(white(rng, n) * exp_env(n, 0.01, 0.0003), lowpass(2500.0, 2))
    return skin + 0.5 * slap / np.max(np.abs(slap))


def drum_snare(rng):
    """A tabor with its snare: a rattle of band-passed noise over a short tone."""
    n = samples(0.25)
    t = taxis(n)
    tone = np.sin(2 * np.pi * 210.0 * t) * np.exp(-t / 0.04)
    rattle = spectral(white(rng, n), bandpass(3200.0, 0.9)) * exp_env(n, 0.07, 0.0005)
    return 0.6 * tone + 1.2 * rattle / np.max(np.abs(rattle))


def jingle(rng):
    """A tambourine shake: metallic partials on top of bright noise."""
    n = samples(0.12)
    t = taxis(n)
    noise = spectral(white(rng, n), highpass(6000.0, 2))
    metal = sum(np.sin(2 * np.pi * f * t) for f in (5400.0, 7300.0, 8900.0, 10700.0))
    return (noise / np.max(np.abs(noise)) + 0.25 * metal) * exp_env(n, 0.035, 0.0008)


def jig_stems():
    rng = rng_for("music")
    eighth = samples(60.0 / 360)  # dotted quarter = 120 a minute: one 6/8 bar per second
    bar = 6 * eighth
    parts = [(JIG_A, JIG_A_CHORDS, False), (JIG_A, JIG_A_CHORDS, True),
             (JIG_B, JIG_B_CHORDS, False), (JIG_B, JIG_B_CHORDS, True)]
    bars = sum(len(p[0]) for p in parts)
    length = bar * bars
    loop = Loop(length, 2.0)
    low_hits = [drum_low(rng) for _ in range(4)]
    snares = [drum_snare(rng) for _ in range(4)]
    jingles = [jingle(rng) for _ in range(6)]
    plucks = {}

    def pluck_note(midi, tau, seconds):
        key = (midi, tau, seconds)
        if key not in plucks:
            plucks[key] = pluck(midi_hz(midi), seconds, tau=tau, bright=0.7, pos=0.12)
        return plucks[key]

    b = 0
    for tune, chords, second_time in parts:
        for bar_notes, bar_chords in zip(tune, chords):
            start = b * bar
            pos = 0
            for m, len8 in bar_notes:
                at = start + pos * eighth
                accent = 1.0 if pos % 3 == 0 else 0.8
                loop.add("fife", fife(midi_hz(m), len8 * eighth / SR * 0.92, rng), at, accent, 0.15)
                if second_time:
                    # On the repeat a fiddle doubles the tune an octave down.
                    loop.add("fiddle", fiddle(midi_hz(m - 12), len8 * eighth / SR * 0.9), at, 1.0,
                             -0.3)
                pos += len8
            assert pos == 6, f"jig bar {b + 1} has {pos} eighths"
            for half, chord in enumerate(bar_chords):
                root, fifth, octave, third = CHORD_TONES[chord]
                beat = start + half * 3 * eighth
                # Bass on the beat, a strummed chord on the two off-beats of the group.
                loop.add("bass", pluck_note(root - 12 if root >= 48 else root, 0.35, 0.9), beat)
                for off in (1, 2):
                    for s, m in enumerate((fifth, octave, third + 12)):
                        loop.add("strum", pluck_note(m, 0.12, 0.45), beat + off * eighth + 120 * s,
                                 1.0 if off == 1 else 0.7, -0.2 + 0.2 * s)
                # Drums: a heavy beat on one, a snare on two; a tambourine on every eighth.
                if half == 0:
                    loop.add("drums", low_hits[b % 4], beat, 1.0)
                else:
                    loop.add("drums", snares[b % 4], beat, 0.55 if second_time else 0.4, 0.1)
                for e in range(3):
                    loop.add("jingle", jingles[(b * 6 + half * 3 + e) % 6], beat + e * eighth,
                             1.0 if e == 0 else 0.6, 0.35)
            if b % 8 == 7:
                # A snare roll at the end of each eight bars leads into the next strain.
                for e in range(3, 6):
                    loop.add("drums", snares[e % 4], start + e * eighth, 0.33, 0.1)
            b += 1
    # A bagpipe-like drone on D and A under the whole tune.
    reed = [(1, 1.0), (2, 0.6), (3, 0.5), (4, 0.3), (5, 0.25), (6, 0.15), (7, 0.1), (8, 0.08)]
    drone = periodic_tone(length, midi_hz(50), reed) + 0.8 * periodic_tone(
        length, midi_hz(57), reed, 0, 0, 0.7)
    drone = spectral(drone, lowpass(1500.0, 2), pad=False)
    stems = loop.stems()
    stems["drone"] = np.array([drone, np.roll(drone, 37)])  # a touch of width
    return stems


JIG_LEVELS = {"fife": -17.0, "fiddle": -27.0, "bass": -21.0, "strum": -25.0, "drums": -19.0,
              "jingle": -29.0, "drone": -29.0}


def make_music(workdir):
    dry = mix_stems(jig_stems(), JIG_LEVELS)
    mix = add_room(dry, rng_for("music"), 1.0, 0.3, 0.1, 0.25)
    # Loud: the game plays this track at a tenth of full volume. Saturate gently, then
    # let the limiter hold the peaks so the whole mix can sit near full scale.
    mix = normalise(mix, 1.0)
    mix = np.tanh(1.6 * mix) / np.tanh(1.6)
    mix = limit(mix * 10 ** (JIG_PUSH / 20), 1.0)
    return normalise(mix, MUSIC_PEAK)


# ---------------------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------------------

SOUNDS = {
    "bow_release": make_bow_release,
    "arrow_hit": make_arrow_hit,
    "bell": make_bell,
    "bridge": make_bridge,
    "crown_get": make_crown_get,
    "enemy_hey": make_enemy_hey,
    "win": make_win,
    "tobb_saying1": make_tobb("tobb_saying1"),
    "tobb_saying2": make_tobb("tobb_saying2"),
    "tobb_saying3": make_tobb("tobb_saying3"),
    "tobb_saying4": make_tobb("tobb_saying4"),
    "menu": make_menu,
    "music": make_music,
}


PEAKS = {"menu": MENU_PEAK, "music": MUSIC_PEAK}


def write_wav(path, data):
    data = np.atleast_2d(data)
    pcm = np.clip(np.round(data.T * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(data.shape[0])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(str(path), "rb") as w:
        raw = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float)
        return raw.reshape(-1, w.getnchannels()).T / 32768.0


def encode(data, mp3, workdir, peak):
    """Encodes to MP3 so that the *decoded* peak lands on `peak`.

    The encoder's rounding makes peaks overshoot by a few tenths of a dB (and clip on a
    loud mix), so the level is measured after a trial decode and corrected (a few trials at most)."""
    data = np.atleast_2d(data)
    wav = pathlib.Path(workdir) / "render.wav"
    back = pathlib.Path(workdir) / "decoded.wav"
    mode = ["-m", "m"] if data.shape[0] == 1 else ["-m", "j"]
    best = None
    for _ in range(4):
        write_wav(wav, data)
        subprocess.run(LAME + mode + [str(wav), str(mp3)], check=True)
        subprocess.run(["lame", "--quiet", "--decode", str(mp3), str(back)], check=True)
        got = np.max(np.abs(read_wav(back)))
        miss = abs(20 * np.log10(got / peak))
        if best is None or miss < best[0]:
            best = (miss, data)
        if miss < 0.1:
            return data
        data = data * (peak / got)
    # No trial came within 0.1 dB: keep the closest one (the encoder is deterministic).
    write_wav(wav, best[1])
    subprocess.run(LAME + mode + [str(wav), str(mp3)], check=True)
    return best[1]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=DEFAULT_OUT,
                        help="folder for the MP3 files (default: assets/sounds)")
    parser.add_argument("--only", nargs="*", choices=sorted(SOUNDS), help="make just these")
    parser.add_argument("--wav", action="store_true", help="also keep the rendered WAV files")
    args = parser.parse_args(argv)
    for tool in ("lame", "espeak-ng"):
        if shutil.which(tool) is None:
            print(f"make_sounds: {tool} is missing (apt-get install {tool})", file=sys.stderr)
            return 1
    try:
        args.out.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory() as workdir:
            for name in args.only or SOUNDS:
                data = SOUNDS[name](workdir)
                peak = PEAKS.get(name, EFFECT_PEAK)
                data = encode(data, args.out / f"{name}.mp3", workdir, peak)
                if args.wav:
                    write_wav(args.out / f"{name}.wav", data)
                frames = np.atleast_2d(data).shape[1]
                print(f"make_sounds: {name}.mp3 ({frames / SR:.2f} s)")
    except OSError as err:
        print(f"make_sounds: {err.filename or args.out}: {err.strerror or err}", file=sys.stderr)
        return 1
    except subprocess.CalledProcessError as err:
        print(f"make_sounds: {err.cmd[0]} failed with exit code {err.returncode}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
