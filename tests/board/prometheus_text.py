"""A strict reader of Prometheus' text exposition format (0.0.4), for the board's /metrics: every
sample of a declared family, label values escaped, no series twice, histograms whole."""
import math
import re

NAME = r"[a-zA-Z_:][a-zA-Z0-9_:]*"
LABEL = r'([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\\n]|\\[\\"n])*)"'
SAMPLE = re.compile(r"^(%s)(?:\{((?:%s)(?:,%s)*)?\})? (\S+)$" % (NAME, LABEL, LABEL))
TYPES = {"counter", "gauge", "histogram", "summary", "untyped"}


def unescape(text):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), text)


def number(text):
    if text in ("+Inf", "-Inf", "NaN"):
        return float(text.replace("Inf", "inf").replace("NaN", "nan"))
    assert re.fullmatch(r"-?[0-9.]+(?:[eE][-+]?[0-9]+)?", text), "not a number: %r" % text
    return float(text)


def parse(text):
    """{family: {"type", "help", "samples": {(name, ((label, value), ...)): value}}}; AssertionError
    on anything the format does not allow."""
    assert text.endswith("\n"), "the last line is not ended"
    families, current = {}, None
    for line in text.split("\n")[:-1]:
        if line.startswith("# HELP ") or line.startswith("# TYPE "):
            kind, name, rest = line[2:6], *line[7:].split(" ", 1)
            assert re.fullmatch(NAME, name), line
            family = families.setdefault(name, {"type": None, "help": None, "samples": {}})
            if kind == "TYPE":
                assert family["type"] is None and not family["samples"], "TYPE late or twice: " + line
                assert rest in TYPES, line
                family["type"] = rest
            else:
                assert family["help"] is None, "HELP twice: " + line
                family["help"] = rest
            current = name
            continue
        assert line and not line.startswith("#"), "stray line: %r" % line
        match = SAMPLE.match(line)
        assert match, "not a sample: %r" % line
        name = match.group(1)
        labels = tuple((k, unescape(v)) for k, v in re.findall(LABEL, match.group(2) or ""))
        assert len({k for k, _ in labels}) == len(labels), "a label twice: " + line
        family = current if current is not None and name in (
            current, current + "_bucket", current + "_sum", current + "_count") else name
        assert family == current, "a sample outside its family: " + line
        samples = families[family]["samples"]
        assert (name, labels) not in samples, "a series twice: " + line
        samples[(name, labels)] = number(match.group(len(match.groups())))
    for name, family in families.items():
        assert family["type"] is not None, "no TYPE for " + name
        if family["type"] == "histogram":
            check_histogram(name, family["samples"])
    return families


def check_histogram(name, samples):
    groups = {}
    for (series, labels), value in samples.items():
        rest = tuple(kv for kv in labels if kv[0] != "le")
        groups.setdefault(rest, {"buckets": [], "sum": None, "count": None})
        if series == name + "_bucket":
            groups[rest]["buckets"].append((number(dict(labels)["le"]), value))
        elif series == name + "_sum":
            groups[rest]["sum"] = value
        elif series == name + "_count":
            groups[rest]["count"] = value
        else:
            raise AssertionError("not a histogram series: " + series)
    for rest, group in groups.items():
        buckets = sorted(group["buckets"])
        assert buckets and buckets[-1][0] == math.inf, "no +Inf bucket: %s %s" % (name, rest)
        counts = [count for _, count in buckets]
        assert counts == sorted(counts), "buckets not cumulative: %s %s" % (name, rest)
        assert group["count"] == buckets[-1][1] and group["sum"] is not None, "count or sum: %s" % name


def value(families, name, **labels):
    """One sample's value (0 when the series is absent from a declared family)."""
    family = re.sub(r"_(bucket|sum|count)$", "", name) if name not in families else name
    assert family in families, "no family " + family
    want = tuple(sorted(labels.items()))
    for (series, have), v in families[family]["samples"].items():
        if series == name and tuple(sorted(have)) == want:
            return v
    return 0.0
