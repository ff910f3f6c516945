"""The nine sound effects, each a short mono sound built from the synth blocks."""
import math

from synth import (RATE, bell_tone, osc, sweep_sine, glide, noise, decay, adsr, mul, add_into,
                   lowpass, bandpass, highpass, soft_clip, normalise, fade_edges, midi)


def _n(seconds):
    return int(seconds * RATE)


_bell = bell_tone


def game_start1():
    """The go-ahead logo slams down: a deep thud with a metallic ring over it."""
    n = _n(1.0)
    thud = mul(sweep_sine(110, 42, n, 6.0), decay(n, 0.45, 0.001))
    crack = mul(lowpass(noise(n, 11), [1800 * math.exp(-8 * i / n) + 200 for i in range(n)]),
                decay(n, 0.18, 0.0005))
    out = [0.0] * n
    add_into(out, thud, gain=1.0)
    add_into(out, crack, gain=0.7)
    add_into(out, _bell(midi(64), 1.0, 1, 0.8), gain=0.35)
    add_into(out, _bell(midi(71), 0.9, 2, 0.6), gain=0.2)
    return normalise(fade_edges(soft_clip(out, 1.3)), 0.85)


def game_start2():
    """Play begins: a short rising sweep into a bright major chord."""
    n = _n(0.9)
    out = [0.0] * n
    rise = _n(0.18)
    sweep = mul(glide(midi(55), midi(79), rise), adsr(rise, 0.01, 0.05, 0.8, 0.03))
    add_into(out, sweep, gain=0.35)
    chord_n = n - rise
    env = adsr(chord_n, 0.005, 0.12, 0.55, 0.4)
    for k, note in enumerate((67, 71, 74, 79)):
        tone = [0.0] * chord_n
        add_into(tone, osc("saw", midi(note), chord_n, detune_cents=-6, phase=0.13 * k))
        add_into(tone, osc("saw", midi(note), chord_n, detune_cents=7, phase=0.41 * k))
        tone = lowpass(tone, [3200 * math.exp(-3 * i / chord_n) + 900 for i in range(chord_n)])
        add_into(out, mul(tone, env), at=rise, gain=0.22)
    hit = mul(sweep_sine(160, 60, _n(0.2), 5.0), decay(_n(0.2), 0.15))
    add_into(out, hit, at=rise, gain=0.6)
    return normalise(fade_edges(out), 0.8)


def dash():
    """A dash: a rushing whoosh that climbs and fades, over a low rumble."""
    n = _n(0.8)
    env = [min(1.0, i / _n(0.12)) * math.exp(-3.2 * max(0, i - _n(0.12)) / n) for i in range(n)]
    cutoff = [400 + 2600 * math.sin(math.pi * min(1.0, i / (n * 0.7))) for i in range(n)]
    air = mul(lowpass(bandpass(noise(n, 21), cutoff, 1.6), 5000), env)
    rumble = mul(lowpass(noise(n, 22), 120), env)
    boom = mul(sweep_sine(70, 40, n, 3.0), env)
    out = [0.0] * n
    add_into(out, air, gain=1.0)
    add_into(out, rumble, gain=1.5)
    add_into(out, boom, gain=0.35)
    return normalise(fade_edges(out), 0.75)


def attack():
    """A punch thrown: a short swish of air and a soft low push."""
    n = _n(0.28)
    env = [min(1.0, i / _n(0.04)) * math.exp(-9 * max(0, i - _n(0.04)) / n) for i in range(n)]
    cutoff = [700 + 2300 * (i / n) for i in range(n)]
    swish = mul(bandpass(noise(n, 31), cutoff, 2.0), env)
    push = mul(sweep_sine(150, 70, n, 4.0), decay(n, 0.16, 0.01))
    out = [0.0] * n
    add_into(out, swish, gain=1.0)
    add_into(out, push, gain=0.25)
    return normalise(fade_edges(out), 0.7)


def explosion():
    """Every explosion: short, round and soft-edged, since many overlap."""
    n = _n(0.5)
    cutoff = [2200 * math.exp(-7 * i / n) + 150 for i in range(n)]
    body = mul(lowpass(noise(n, 41), cutoff, 0.8), decay(n, 0.4, 0.001))
    thump = mul(sweep_sine(95, 38, n, 5.0), decay(n, 0.3, 0.001))
    out = [0.0] * n
    add_into(out, body, gain=1.0)
    add_into(out, thump, gain=0.7)
    out = soft_clip(out, 1.5)
    return normalise(fade_edges(out), 0.6)


def damage():
    """The golem runs into a mountain: a heavy crunch and falling gravel."""
    n = _n(0.7)
    thud = mul(sweep_sine(80, 35, n, 5.0), decay(n, 0.4, 0.0005))
    crunch = mul(bandpass(noise(n, 51), 900, 0.9), decay(n, 0.22, 0.0005))
    gravel = [0.0] * n
    grain = _n(0.012)
    for k in range(26):
        at = int((k / 26.0) ** 1.5 * (n - grain))
        g = mul(highpass(noise(grain, 60 + k), 1500), decay(grain, 0.01, 0.0005))
        add_into(gravel, g, at=at, gain=0.5 * (1 - k / 30.0))
    out = [0.0] * n
    add_into(out, thud, gain=1.0)
    add_into(out, crunch, gain=0.8)
    add_into(out, gravel, gain=0.6)
    return normalise(fade_edges(soft_clip(out, 2.0)), 0.85)


def game_over():
    """The result is shown: a slow falling A-minor chime that rings out."""
    n = _n(2.2)
    out = [0.0] * n
    for k, note in enumerate((81, 76, 72, 69, 57)):
        at = _n(0.16 * k)
        add_into(out, _bell(midi(note), 2.2 - 0.16 * k, k, 0.7), at=at, gain=0.5 if k < 4 else 0.7)
    return normalise(fade_edges(out, fade_out=0.05), 0.75)


def click():
    """A menu click: a tiny stone tap."""
    n = _n(0.06)
    tick = mul(highpass(noise(n, 71), 2500), decay(n, 0.012, 0.0002))
    blip = mul(osc("sine", 1760, n), decay(n, 0.035, 0.0005))
    out = [0.0] * n
    add_into(out, tick, gain=0.6)
    add_into(out, blip, gain=0.7)
    return normalise(fade_edges(out, 0.0005, 0.005), 0.6)


def repair():
    """A repair crystal taken: a rising sparkle of bell notes."""
    n = _n(0.9)
    out = [0.0] * n
    for k, note in enumerate((76, 80, 83, 88, 92)):
        at = _n(0.055 * k)
        add_into(out, _bell(midi(note), 0.6, k, 0.5), at=at, gain=0.45)
    shimmer = mul(highpass(noise(n, 81), 6000), decay(n, 0.5, 0.05))
    add_into(out, shimmer, gain=0.08)
    return normalise(fade_edges(out, fade_out=0.05), 0.7)


EFFECTS = [
    ("00_se_game_start1.wav", game_start1), ("01_se_game_start2.wav", game_start2),
    ("02_se_dush.wav", dash), ("03_se_atack.wav", attack), ("04_se_explosion.wav", explosion),
    ("05_se_damage.wav", damage), ("06_se_game_over.wav", game_over), ("07_se_crick.wav", click),
    ("08_se_repair.wav", repair),
]
