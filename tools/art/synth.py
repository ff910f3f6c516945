"""Sound building blocks in plain Python: oscillators, envelopes, filters, noise, WAV files."""
import math
import random
import struct

RATE = 44100
TABLE_SIZE = 2048
_tables = {}


def wavetable(shape, freq):
    """One band-limited cycle of 'saw', 'square', 'pulse' or 'sine', with no partial above
    Nyquist for this pitch, so high notes do not alias."""
    harmonics = max(1, min(64, int(RATE / 2 / max(freq, 1.0))))
    key = (shape, harmonics)
    if key in _tables:
        return _tables[key]
    t = [0.0] * TABLE_SIZE
    for h in range(1, harmonics + 1):
        if shape == "sine" and h > 1:
            break
        if shape == "saw":
            amp = 1.0 / h
        elif shape == "square":
            amp = 1.0 / h if h % 2 else 0.0
        elif shape == "pulse":  # 25 % duty
            amp = math.sin(math.pi * h * 0.25) / h
        else:
            amp = 1.0
        if amp == 0.0:
            continue
        # a gentle roll-off keeps the top of the spectrum soft
        amp *= 1.0 / (1.0 + (h / 24.0) ** 2)
        w = 2 * math.pi * h / TABLE_SIZE
        for i in range(TABLE_SIZE):
            t[i] += amp * math.sin(w * i)
    peak = max(abs(v) for v in t) or 1.0
    t = [v / peak for v in t]
    _tables[key] = t
    return t


def osc(shape, freq, n, detune_cents=0.0, phase=0.0, vibrato=(0.0, 0.0)):
    """n samples of a wavetable oscillator; vibrato is (rate in Hz, depth in cents)."""
    f = freq * 2 ** (detune_cents / 1200.0)
    table = wavetable(shape, f)
    mask = TABLE_SIZE - 1
    inc = f * TABLE_SIZE / RATE
    pos = phase * TABLE_SIZE
    out = [0.0] * n
    if vibrato[1]:
        vr = 2 * math.pi * vibrato[0] / RATE
        depth = vibrato[1] / 1200.0 * math.log(2)
        for i in range(n):
            out[i] = table[int(pos) & mask]
            pos += inc * (1.0 + depth * math.sin(vr * i) * min(1.0, i / (RATE * 0.25)))
    else:
        for i in range(n):
            out[i] = table[int(pos) & mask]
            pos += inc
    return out


def sweep_sine(f0, f1, n, curve=4.0, phase=0.0):
    """A sine whose pitch falls (or rises) exponentially from f0 to f1."""
    out = [0.0] * n
    p = phase
    for i in range(n):
        f = f1 + (f0 - f1) * math.exp(-curve * i / n)
        p += 2 * math.pi * f / RATE
        out[i] = math.sin(p)
    return out


def glide(f0, f1, n, phase=0.0):
    """A sine gliding evenly in pitch from f0 to f1."""
    out = [0.0] * n
    p = phase
    ratio = math.log(f1 / f0)
    for i in range(n):
        p += 2 * math.pi * f0 * math.exp(ratio * i / n) / RATE
        out[i] = math.sin(p)
    return out


def noise(n, seed):
    r = random.Random(seed)
    return [r.uniform(-1.0, 1.0) for _ in range(n)]


def adsr(n, a, d, s, r, hold=None):
    """Attack, decay, sustain level, release (seconds); the release starts at `hold` seconds
    (default: leaves room for the release at the end)."""
    a, d, r = int(a * RATE), int(d * RATE), int(r * RATE)
    hold_n = int(hold * RATE) if hold is not None else max(0, n - r)
    env = [0.0] * n
    level = 0.0
    for i in range(n):
        if i < hold_n:
            if i < a:
                level = (i + 1) / max(1, a)
            elif i < a + d:
                level = 1.0 - (1.0 - s) * (i - a) / max(1, d)
            else:
                level = s
            env[i] = level
            last = level
        else:
            k = i - hold_n
            env[i] = last * max(0.0, 1.0 - k / max(1, r)) if hold_n > 0 else 0.0
    return env


def decay(n, seconds, attack=0.002):
    """An exponential fall to -60 dB over `seconds`, after a short attack."""
    a = max(1, int(attack * RATE))
    k = math.log(1000.0) / (seconds * RATE)
    return [(i / a if i < a else 1.0) * math.exp(-k * i) for i in range(n)]


def mul(x, y):
    return [p * q for p, q in zip(x, y)]


def add_into(dst, src, at=0, gain=1.0, wrap=False):
    """Adds src * gain into dst from index `at`; with wrap, what runs past the end comes
    round to the start (how a loop's ringing notes carry into its beginning)."""
    n = len(dst)
    pos = 0
    while pos < len(src):
        j = (at + pos) % n if wrap else at + pos
        if j >= n:
            break
        k = min(len(src) - pos, n - j)
        dst[j:j + k] = [d + v * gain for d, v in zip(dst[j:j + k], src[pos:pos + k])]
        pos += k
        if not wrap:
            break


def bell_tone(freq, seconds, seed=0, bright=1.0):
    """A struck metal tone: a few inharmonic partials, the high ones dying first."""
    n = int(seconds * RATE)
    out = [0.0] * n
    for ratio, amp, life in ((1.0, 1.0, 1.0), (2.76, 0.45 * bright, 0.45),
                             (5.4, 0.25 * bright, 0.25), (8.93, 0.12 * bright, 0.12)):
        tone = osc("sine", freq * ratio, n, phase=0.1 * seed)
        add_into(out, mul(tone, decay(n, seconds * life, 0.001)), gain=amp)
    return out


def pluck(freq, seconds, seed=0, brightness=0.5):
    """A plucked string (Karplus-Strong): a burst of noise circulating in a tuned delay."""
    n = int(seconds * RATE)
    period = max(2, int(round(RATE / freq)))
    r = random.Random(seed)
    buf = [r.uniform(-1, 1) for _ in range(period)]
    # soften the burst so the string starts mellow
    for _ in range(int((1 - brightness) * 4)):
        buf = [(buf[i] + buf[i - 1]) * 0.5 for i in range(period)]
    out = [0.0] * n
    damp = 0.996
    prev = 0.0
    for i in range(n):
        j = i % period
        v = buf[j]
        out[i] = v
        buf[j] = damp * 0.5 * (v + prev)
        prev = v
    return out


def lowpass(x, cutoff, q=0.7):
    """A state-variable low-pass; cutoff may be a number or a list (per sample)."""
    return _svf(x, cutoff, q, 0)


def bandpass(x, cutoff, q=1.0):
    return _svf(x, cutoff, q, 1)


def highpass(x, cutoff, q=0.7):
    return _svf(x, cutoff, q, 2)


def _svf(x, cutoff, q, mode):
    low = band = 0.0
    damp = 1.0 / q
    out = [0.0] * len(x)
    per_sample = isinstance(cutoff, list)
    f = 2 * math.sin(math.pi * min(cutoff, RATE / 6) / RATE) if not per_sample else 0.0
    for i, v in enumerate(x):
        if per_sample:
            f = 2 * math.sin(math.pi * min(cutoff[i], RATE / 6) / RATE)
        low += f * band
        high = v - low - damp * band
        band += f * high
        out[i] = low if mode == 0 else band if mode == 1 else high
    return out


def one_pole(x, cutoff):
    a = math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y = v + (y - v) * a
        out[i] = y
    return out


def soft_clip(x, drive=1.0):
    return [math.tanh(v * drive) for v in x]


def normalise(x, peak):
    m = max(abs(v) for v in x) or 1.0
    return [v * peak / m for v in x]


def fade_edges(x, fade_in=0.002, fade_out=0.01):
    n = len(x)
    a, b = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(a, n)):
        x[i] *= i / a
    for i in range(min(b, n)):
        x[n - 1 - i] *= i / b
    return x


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


def write_wav(path, channels):
    """16-bit PCM WAV at 44.1 kHz from one list per channel (values -1..1)."""
    n = len(channels[0])
    frames = bytearray()
    pack = struct.Struct("<h").pack
    for i in range(n):
        for ch in channels:
            v = int(round(max(-1.0, min(1.0, ch[i])) * 32767))
            frames += pack(v)
    nch = len(channels)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(frames), b"WAVE", b"fmt ", 16,
                         1, nch, RATE, RATE * nch * 2, nch * 2, 16, b"data", len(frames))
    with open(path, "wb") as f:
        f.write(header + frames)


def read_wav(path):
    """Reads a 16-bit PCM or 32-bit float WAV into one list per channel."""
    with open(path, "rb") as f:
        raw = f.read()
    pos = 12
    fmt = None
    while pos < len(raw):
        cid, size = struct.unpack_from("<4sI", raw, pos)
        body = raw[pos + 8: pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif cid == b"data":
            tag, nch, _, _, _, bits = fmt
            if bits == 16:
                vals = struct.unpack("<%dh" % (len(body) // 2), body)
                vals = [v / 32768.0 for v in vals]
            else:
                vals = list(struct.unpack("<%df" % (len(body) // 4), body))
            return [vals[c::nch] for c in range(nch)]
        pos += 8 + size + (size & 1)
    raise ValueError("no data in " + path)
