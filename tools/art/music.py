"""The three music loops: title, play and game over. Each is composed as note lists, rendered
into one exact loop (notes that ring past the end carry round into the start, and so does the
reverb), then encoded with LAME, whose Info tag lets the player drop the encoder's padding."""
import math
import os
import subprocess
import tempfile

from synth import (RATE, osc, sweep_sine, noise, decay, adsr, mul, add_into, lowpass,
                   bandpass, highpass, bell_tone, pluck, midi, write_wav, read_wav)


class Loop:
    """A stereo loop of a whole number of beats, with a reverb send."""

    def __init__(self, bpm, beats):
        self.spb = RATE * 60 // bpm
        assert self.spb * bpm == RATE * 60, "tempo must give whole samples per beat"
        self.n = self.spb * beats
        self.left = [0.0] * self.n
        self.right = [0.0] * self.n
        self.send_l = [0.0] * self.n
        self.send_r = [0.0] * self.n

    def place(self, sound, beat, gain=1.0, pan=0.0, send=0.0):
        at = int(round(beat * self.spb)) % self.n
        gl = gain * math.cos((pan + 1) * math.pi / 4)
        gr = gain * math.sin((pan + 1) * math.pi / 4)
        add_into(self.left, sound, at, gl, wrap=True)
        add_into(self.right, sound, at, gr, wrap=True)
        if send:
            add_into(self.send_l, sound, at, gl * send, wrap=True)
            add_into(self.send_r, sound, at, gr * send, wrap=True)

    def seconds(self, beats):
        return beats * self.spb / RATE


_cache = {}


def cached(key, make):
    if key not in _cache:
        _cache[key] = make()
    return _cache[key]


# --- instruments: each returns a mono list for one note -------------------------------------

def pad(note, seconds):
    def make():
        n = int((seconds + 1.2) * RATE)
        tone = [0.0] * n
        for cents, ph in ((-9, 0.0), (8, 0.37), (0, 0.71)):
            add_into(tone, osc("saw", midi(note), n, cents, ph), gain=0.33)
        tone = lowpass(tone, 1100 + note * 6, 0.8)
        return mul(tone, adsr(n, 0.45, 0.6, 0.75, 1.2, hold=seconds))
    return cached(("pad", note, seconds), make)


def bass(note, seconds, bright=900):
    def make():
        n = int((seconds + 0.08) * RATE)
        tone = [0.0] * n
        add_into(tone, osc("saw", midi(note), n), gain=0.6)
        add_into(tone, osc("square", midi(note - 12), n, phase=0.25), gain=0.45)
        cutoff = [180 + bright * math.exp(-9.0 * i / n) for i in range(n)]
        tone = lowpass(tone, cutoff, 1.1)
        return mul(tone, adsr(n, 0.004, 0.08, 0.7, 0.06, hold=seconds))
    return cached(("bass", note, seconds, bright), make)


def drone(note, seconds):
    def make():
        n = int((seconds + 1.0) * RATE)
        tone = [0.0] * n
        add_into(tone, osc("sine", midi(note), n), gain=0.8)
        add_into(tone, osc("saw", midi(note), n, 4), gain=0.25)
        tone = lowpass(tone, 260)
        return mul(tone, adsr(n, 0.6, 0.5, 0.8, 1.0, hold=seconds))
    return cached(("drone", note, seconds), make)


def lead(note, seconds):
    def make():
        n = int((seconds + 0.15) * RATE)
        tone = [0.0] * n
        add_into(tone, osc("pulse", midi(note), n, -5, vibrato=(5.2, 14)), gain=0.5)
        add_into(tone, osc("saw", midi(note), n, 6, 0.3, vibrato=(5.2, 14)), gain=0.35)
        tone = lowpass(tone, 2600, 0.9)
        return mul(tone, adsr(n, 0.012, 0.15, 0.7, 0.12, hold=seconds))
    return cached(("lead", note, seconds), make)


def chime(note, seconds):
    return cached(("chime", note, seconds), lambda: bell_tone(midi(note), seconds + 1.2, note, 0.6))


def harp(note, seconds=1.6):
    return cached(("harp", note, seconds), lambda: mul(pluck(midi(note), seconds, note, 0.4),
                                              decay(int(seconds * RATE), seconds)))


def stab(notes, seconds):
    def make():
        n = int((seconds + 0.1) * RATE)
        tone = [0.0] * n
        for k, note in enumerate(notes):
            add_into(tone, osc("saw", midi(note), n, -7 + 5 * k, 0.2 * k), gain=0.3)
            add_into(tone, osc("square", midi(note), n, 7, 0.5), gain=0.15)
        cutoff = [700 + 1700 * math.exp(-10.0 * i / n) for i in range(n)]
        tone = lowpass(tone, cutoff, 1.2)
        return mul(tone, adsr(n, 0.003, 0.1, 0.6, 0.08, hold=seconds))
    return cached(("stab", tuple(notes), seconds), make)


def kick():
    def make():
        n = int(0.35 * RATE)
        body = mul(sweep_sine(160, 48, n, 9.0), decay(n, 0.32, 0.0008))
        click = mul(highpass(noise(n, 901), 3000), decay(n, 0.006, 0.0002))
        add_into(body, click, gain=0.25)
        return body
    return cached("kick", make)


def snare():
    def make():
        n = int(0.25 * RATE)
        rattle = mul(bandpass(noise(n, 902), 3200, 0.7), decay(n, 0.16, 0.0008))
        tone = mul(sweep_sine(240, 180, n, 6.0), decay(n, 0.08, 0.0008))
        add_into(rattle, tone, gain=0.6)
        return rattle
    return cached("snare", make)


def hat(open_=False):
    def make():
        n = int((0.3 if open_ else 0.06) * RATE)
        return mul(highpass(noise(n, 903 + open_), 7000, 0.8),
                   decay(n, 0.25 if open_ else 0.035, 0.0005))
    return cached(("hat", open_), make)


def crash():
    def make():
        n = int(1.6 * RATE)
        return mul(highpass(noise(n, 905), 4500, 0.6), decay(n, 1.5, 0.001))
    return cached("crash", make)


def tom(freq=110, seconds=0.7):
    def make():
        n = int(seconds * RATE)
        body = mul(sweep_sine(freq * 1.5, freq, n, 7.0), decay(n, seconds * 0.9, 0.001))
        skin = mul(lowpass(noise(n, 906), 600), decay(n, 0.08, 0.0005))
        add_into(body, skin, gain=0.5)
        return body
    return cached(("tom", freq, seconds), make)


# --- the pieces ---------------------------------------------------------------------------

def _melody(loop, notes, start, voice, gain, pan=0.0, send=0.3, transpose=0):
    beat = start
    for note, length in notes:
        if note is not None:
            loop.place(voice(note + transpose, loop.seconds(length) * 0.92), beat, gain, pan, send)
        beat += length
    return beat


def title_music():
    """Slow and wide, D minor: pads, a low drone, a harp, a bell tune and distant drums."""
    loop = Loop(75, 64)
    chords = [(50, 53, 57, 62), (46, 50, 53, 58), (48, 53, 57, 60), (48, 52, 55, 60),
              (50, 53, 57, 62), (43, 50, 55, 58), (46, 50, 53, 58), (45, 49, 52, 57)]
    for i, chord in enumerate(chords):
        b = i * 8
        for k, note in enumerate(chord):
            loop.place(pad(note, loop.seconds(8)), b, 0.16, -0.6 + 0.4 * k, 0.5)
        loop.place(drone(chord[0] - 12, loop.seconds(8)), b, 0.35, 0.0, 0.1)
        arp = [chord[0] + 12, chord[2] + 12, chord[1] + 24, chord[2] + 12]
        for s in range(16):
            loop.place(harp(arp[s % 4]), b + s * 0.5, 0.22 if s % 4 else 0.3, 0.35, 0.45)
    tune = [(69, 2), (74, 2), (77, 3), (76, 1), (74, 4), (72, 2), (70, 2),
            (69, 2), (72, 2), (77, 2), (79, 2), (76, 6), (None, 2),
            (81, 2), (79, 1), (77, 1), (76, 2), (74, 2), (70, 2), (74, 2), (79, 4),
            (77, 2), (76, 2), (74, 2), (77, 2), (76, 4), (73, 2), (69, 2)]
    _melody(loop, tune, 0, chime, 0.22, -0.25, 0.55)
    for bar in range(16):
        loop.place(tom(70, 1.0), bar * 4, 0.55, 0.0, 0.35)
        loop.place(tom(70, 1.0), bar * 4 + 2, 0.3, 0.0, 0.35)
        if bar % 4 == 3:
            loop.place(tom(92, 0.6), bar * 4 + 3.5, 0.3, 0.2, 0.35)
    return loop


def game_music():
    """Driving but easy on the ear, E minor at 140: bass eighths, stabs, a lead and a bell tune,
    in four eight-bar parts so it keeps moving for minutes."""
    loop = Loop(140, 128)
    E, C, G, D, B, A = 40, 36, 43, 38, 35, 45
    parts = [[E, C, G, D, E, C, D, B], [A, E, C, G, A, E, C, D],
             [E, C, G, D, E, C, D, B], [C, D, E, E, C, D, B, B]]
    major = {B, D, G, C}
    for p, roots in enumerate(parts):
        for bar, root in enumerate(roots):
            b = (p * 8 + bar) * 4
            third = 4 if root in major else 3
            pattern = [0, 12, 0, 0, 12, 0, 7, 12]
            for s, step in enumerate(pattern):
                loop.place(bass(root + step, loop.seconds(0.45)), b + s * 0.5,
                           0.5 if s % 2 == 0 else 0.38, 0.0, 0.05)
            chord = (root + 24, root + 24 + third, root + 31)
            if p != 1:
                for off in (0, 1.5, 3):
                    loop.place(stab(chord, loop.seconds(0.4)), b + off, 0.22, 0.3, 0.2)
            else:
                for k, note in enumerate(chord):
                    loop.place(pad(note + 12, loop.seconds(4)), b, 0.1, -0.5 + 0.5 * k, 0.5)
            if p == 3:
                for s in range(8):
                    loop.place(harp(chord[s % 3] + 12 * (s // 3 % 2), 0.8), b + s * 0.5, 0.22,
                               -0.3, 0.4)
    # drums
    for bar in range(32):
        b = bar * 4
        part = bar // 8
        light = part == 3 and bar % 8 < 4
        for beat in range(4):
            if not light or beat == 0:
                loop.place(kick(), b + beat, 0.8, 0.0)
            if beat in (1, 3) and not light:
                loop.place(snare(), b + beat, 0.45, 0.05, 0.2)
        for s in range(8):
            loop.place(hat(), b + s * 0.5, 0.16 if s % 2 else 0.22, -0.3)
        if bar % 2 == 1:
            loop.place(hat(True), b + 3.5, 0.14, -0.3)
        if bar % 8 == 0:
            loop.place(crash(), b, 0.2, 0.4, 0.3)
        if bar == 31:
            for s in range(8):
                loop.place(snare(), b + 2 + s * 0.25, 0.16 + s * 0.03, 0.05, 0.2)
        if part == 3 and bar % 8 == 3:
            for s, f in enumerate((180, 150, 120, 95)):
                loop.place(tom(f, 0.4), b + 2 + s * 0.5, 0.4, -0.4 + 0.25 * s, 0.2)
    tune_a = [(76, 1), (74, .5), (76, .5), (79, 1), (71, 1), (72, 1.5), (74, .5), (76, 1), (79, 1),
              (74, 1), (71, 1), (67, 1), (71, 1), (69, 2), (66, 1), (69, 1),
              (76, 1), (74, .5), (76, .5), (79, 1), (81, 1), (83, 1.5), (81, .5), (79, 1), (76, 1),
              (78, 1), (74, 1), (69, 1), (74, 1), (75, 2), (78, 1), (71, 1)]
    _melody(loop, tune_a, 0, lead, 0.2, -0.15, 0.25)
    _melody(loop, tune_a, 64, lead, 0.2, -0.15, 0.25)
    _melody(loop, tune_a, 64, chime, 0.07, 0.4, 0.5, transpose=-12)
    tune_b = [(69, 2), (72, 1), (76, 1), (79, 2), (78, 1), (76, 1), (76, 2), (74, 1), (72, 1),
              (74, 3), (71, 1), (72, 2), (76, 1), (81, 1), (79, 2), (83, 1), (79, 1),
              (76, 1), (79, 1), (84, 1), (83, 1), (81, 3), (78, 1)]
    _melody(loop, tune_b, 32, chime, 0.2, 0.2, 0.45)
    return loop


def game_over_music():
    """Quiet after the fall, A minor: a harp, soft pads, a few bell notes."""
    loop = Loop(70, 32)
    chords = [(57, 60, 64), (53, 57, 60), (50, 53, 57), (52, 56, 59),
              (57, 60, 64), (53, 57, 60), (50, 53, 57), (52, 56, 59)]
    for i, chord in enumerate(chords):
        b = i * 4
        for k, note in enumerate(chord):
            loop.place(pad(note - 12, loop.seconds(4)), b, 0.13, -0.4 + 0.4 * k, 0.6)
        loop.place(drone(chord[0] - 24, loop.seconds(4)), b, 0.3, 0.0, 0.1)
        arp = [chord[0], chord[1], chord[2], chord[1] + 12, chord[2], chord[1]]
        for s in range(6):
            loop.place(harp(arp[s] + 12, 2.2), b + s * (4 / 6), 0.2, 0.3, 0.55)
    tune = [(76, 2), (72, 2), (69, 3), (67, 1), (65, 2), (69, 2), (68, 4),
            (69, 2), (72, 1), (76, 1), (77, 2), (76, 2), (74, 2), (71, 2), (76, 2), (68, 2)]
    _melody(loop, tune, 0, chime, 0.2, -0.2, 0.6)
    loop.place(tom(55, 1.6), 0, 0.4, 0.0, 0.5)
    loop.place(tom(55, 1.6), 16, 0.35, 0.0, 0.5)
    return loop


def _reverb(loop, work):
    """Runs the send through sox's reverb twice round, keeping the second pass, so the tail of
    the loop's end rings into its start."""
    peak = max(max(abs(v) for v in loop.send_l), max(abs(v) for v in loop.send_r), 1e-9)
    src = os.path.join(work, "send.wav")
    wet = os.path.join(work, "wet.wav")
    write_wav(src, [[v * 0.9 / peak for v in loop.send_l * 2],
                    [v * 0.9 / peak for v in loop.send_r * 2]])
    subprocess.run(["sox", "-D", src, "-e", "floating-point", "-b", "32", wet,
                    "reverb", "-w", "55", "45", "90", "100", "15"], check=True)
    wl, wr = read_wav(wet)
    scale = peak / 0.9
    return [v * scale for v in wl[loop.n:2 * loop.n]], [v * scale for v in wr[loop.n:2 * loop.n]]


def master(loop, work, wet_gain, target_rms):
    wl, wr = _reverb(loop, work)
    left = [d + w * wet_gain for d, w in zip(loop.left, wl)]
    right = [d + w * wet_gain for d, w in zip(loop.right, wr)]
    rms = math.sqrt(sum(v * v for v in left + right) / (2 * loop.n))
    g = target_rms / rms
    # a gentle limiter: per-sample, so the loop stays exactly periodic
    lim = 0.7
    shape = lambda v: v if abs(v) < lim * 0.8 else math.copysign(
        lim * 0.8 + (lim * 0.2) * math.tanh((abs(v) - lim * 0.8) / (lim * 0.2)), v)
    return [shape(v * g) for v in left], [shape(v * g) for v in right]


def encode(left, right, work, mp3_path, bitrate):
    """Encodes with LAME at a constant rate (which keeps the loop's first frames closest to
    the source) and decodes again to check the loop: returns the decoded length and the step
    from its last sample back to its first."""
    wav = os.path.join(work, "loop.wav")
    write_wav(wav, [left, right])
    subprocess.run(["lame", "--quiet", "-q", "2", "-b", str(bitrate), wav, mp3_path], check=True)
    dec = os.path.join(work, "decoded.wav")
    subprocess.run(["lame", "--quiet", "--decode", mp3_path, dec], check=True)
    dl, dr = read_wav(dec)
    return len(dl), max(abs(dl[0] - dl[-1]), abs(dr[0] - dr[-1]))


# file, composer, reverb level, loudness (RMS, kept well under the effects), bit rate in kbit/s
PIECES = [
    ("00_bgm_title.mp3", title_music, 0.5, 0.085, 192),
    ("01_bgm_game.mp3", game_music, 0.35, 0.075, 192),
    ("02_bgm_game_over.mp3", game_over_music, 0.6, 0.075, 192),
]


def main(sound_dir, out_dir):
    with tempfile.TemporaryDirectory() as work:
        for name, compose, wet, rms, bitrate in PIECES:
            loop = compose()
            left, right = master(loop, work, wet, rms)
            path = os.path.join(sound_dir, name)
            decoded, seam = encode(left, right, work, path, bitrate)
            jump = max(abs(left[0] - left[-1]), abs(right[0] - right[-1]))
            print("%s: %.1f s, %d bytes; decoded %d of %d samples; step at the loop point "
                  "%.4f (source %.4f)" % (name, loop.n / RATE, os.path.getsize(path), decoded,
                                          loop.n, seam, jump))
            if decoded != loop.n:
                raise SystemExit("the encoder's Info tag does not give back the loop's length")
