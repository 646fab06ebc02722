#!/usr/bin/env python3
"""Python's json module as the outside party for the JSON reader and writer tests.

  echo IN OUT     IN holds documents written by our writer, one a line. Each is read
                  with json.loads and written back twice, ASCII-escaped with
                  indentation and as compact UTF-8, each followed by a zero byte.
  gen SEED N OUT  Writes N random documents in varied styles to OUT, each followed by a
                  zero byte.
  check A B       A holds documents from gen (zero-byte separated), B the same
                  documents after our reader and writer (one a line). Exits non-zero
                  and names the first document whose value differs.

Text is UTF-8 with lone surrogates passed through as three bytes each, the way our
reader writes an escaped lone surrogate.
"""
import json
import math
import random
import sys

sys.setrecursionlimit(20000)
ENC = "surrogatepass"


def strict_equal(a, b):
    """Equality that tells 1, 1.0 and True apart and compares floats bit for bit."""
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return a == b and math.copysign(1, a) == math.copysign(1, b)
    if isinstance(a, list):
        return len(a) == len(b) and all(strict_equal(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return list(a.keys()) == list(b.keys()) and all(strict_equal(a[k], b[k]) for k in a)
    return a == b


def rand_string(rng):
    pools = [
        lambda: chr(rng.randrange(0x20, 0x7F)),
        lambda: chr(rng.randrange(0, 0x20)),
        lambda: rng.choice('"\\/\x7f'),
        lambda: rng.choice("é₹नमस्ते中文Ωß"),
        lambda: chr(rng.randrange(0x80, 0xD800)),
        lambda: chr(rng.randrange(0xE000, 0x10000)),
        lambda: chr(rng.randrange(0x10000, 0x110000)),
        # A lone surrogate, never directly followed by another surrogate.
        lambda: chr(rng.randrange(0xD800, 0xE000)) + "x",
    ]
    return "".join(rng.choice(pools)() for _ in range(rng.randrange(0, 24)))


def rand_number(rng):
    kind = rng.randrange(6)
    if kind == 0:
        return rng.randrange(-1000, 1000)
    if kind == 1:
        return rng.randrange(-(10**30), 10**30)
    if kind == 2:
        return rng.uniform(-1e6, 1e6)
    if kind == 3:
        return rng.choice([0.0, -0.0, 0.1, 1e-300, 5e-324, 1.7976931348623157e308, 1e22, 123456789.125])
    if kind == 4:
        return rng.uniform(-10, 10) * 10.0 ** rng.randrange(-300, 300)
    return 2**63 + rng.randrange(10**6)


def rand_value(rng, depth):
    kind = rng.randrange(8 if depth < 6 else 5)
    if kind == 0:
        return rng.choice([None, True, False])
    if kind in (1, 2):
        return rand_number(rng)
    if kind in (3, 4):
        return rand_string(rng)
    if kind in (5, 6):
        return [rand_value(rng, depth + 1) for _ in range(rng.randrange(0, 6))]
    return {f"{i}{rand_string(rng)}": rand_value(rng, depth + 1) for i in range(rng.randrange(0, 6))}


def deep_value(rng, depth):
    v = rand_value(rng, 10)
    for i in range(depth):
        v = [v, i] if rng.randrange(2) else {"k": v, "\u00e9": i}
    return v


def dump_styled(v, rng):
    style = rng.randrange(4)
    if style == 0:
        return json.dumps(v)
    if style == 1:
        return json.dumps(v, ensure_ascii=False, separators=(",", ":"))
    if style == 2:
        return json.dumps(v, ensure_ascii=False, indent=rng.choice([1, 2, "\t", "\r\n"]))
    return json.dumps(v, indent=2, separators=(" ,\t", " :\n "))


def main():
    mode = sys.argv[1]
    if mode == "echo":
        with open(sys.argv[2], "rb") as f:
            lines = f.read().split(b"\n")
        with open(sys.argv[3], "wb") as out:
            for line in lines:
                if not line:
                    continue
                v = json.loads(line.decode("utf-8", ENC))
                out.write(json.dumps(v, indent=1).encode("ascii") + b"\0")
                out.write(json.dumps(v, ensure_ascii=False, separators=(",", ":")).encode("utf-8", ENC) + b"\0")
    elif mode == "gen":
        rng = random.Random(int(sys.argv[2]))
        n = int(sys.argv[3])
        with open(sys.argv[4], "wb") as out:
            for i in range(n):
                v = deep_value(rng, rng.choice([100, 300, 450])) if i % 50 == 0 else rand_value(rng, 0)
                out.write(dump_styled(v, rng).encode("utf-8", ENC) + b"\0")
    elif mode == "check":
        with open(sys.argv[2], "rb") as f:
            originals = [d for d in f.read().split(b"\0") if d]
        with open(sys.argv[3], "rb") as f:
            ours = [d for d in f.read().split(b"\n") if d]
        if len(originals) != len(ours):
            print(f"{len(originals)} documents sent, {len(ours)} came back")
            return 1
        for i, (a, b) in enumerate(zip(originals, ours)):
            va = json.loads(a.decode("utf-8", ENC))
            vb = json.loads(b.decode("utf-8", ENC))
            if not strict_equal(va, vb):
                print(f"document {i} differs:\n{a[:400]!r}\n{b[:400]!r}")
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
