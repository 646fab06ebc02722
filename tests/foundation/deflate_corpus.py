#!/usr/bin/env python3
"""Writes raw DEFLATE streams made by zlib, for the decoder's tests.

Usage: deflate_corpus.py OUTPUT_FILE

The data sets (text, binary, random; 0 bytes to 1 MiB) are generated from
fixed seeds and compressed with zlib.compressobj(wbits=-15, ...) at every
level and strategy (at 1 MiB a selection of them); a few streams also use sync and full flushes (empty
stored blocks between blocks) and small windows and memory levels.

Output format, all numbers little-endian:
  "KPDC" u32 data_count, then per data set: u32 name_len, name, u32 len, bytes
  u32 stream_count, then per stream: u32 data_index, u32 label_len, label,
  u32 len, compressed bytes
"""
import random
import struct
import sys
import zlib

SIZES = [0, 1, 100, 4000, 70000, 1 << 20]
LEVELS = [-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9]
STRATEGIES = {
    "default": zlib.Z_DEFAULT_STRATEGY,
    "filtered": zlib.Z_FILTERED,
    "huffman": zlib.Z_HUFFMAN_ONLY,
    "rle": zlib.Z_RLE,
    "fixed": zlib.Z_FIXED,
}
WORDS = ("ledger voucher sales purchase receipt payment journal contra debit credit "
         "balance opening closing stock item godown unit rate amount quantity tax "
         "cgst sgst igst cess invoice party bank cash discount freight round off").split()


def text_data(n, rng):
    out = []
    size = 0
    while size < n:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 12)))
        line += "\t%d.%02d\t%08d\n" % (rng.randint(0, 99999), rng.randint(0, 99), rng.randint(20200101, 20291231))
        out.append(line)
        size += len(line)
    return "".join(out).encode()[:n]


def binary_data(n, rng):
    out = bytearray()
    while len(out) < n:
        kind = rng.randint(0, 3)
        if kind == 0:  # records of small integers
            for _ in range(rng.randint(1, 40)):
                out += struct.pack("<IhBd", rng.randint(0, 5000), rng.randint(-300, 300), rng.randint(0, 3),
                                   rng.randint(0, 1000) / 4)
        elif kind == 1:  # a run of one byte
            out += bytes([rng.randint(0, 255)]) * rng.randint(1, 600)
        elif kind == 2:  # noise
            out += rng.randbytes(rng.randint(1, 200))
        else:  # a repeat of something earlier, possibly far back
            if out:
                start = rng.randint(max(0, len(out) - 40000), len(out) - 1)
                out += out[start:start + rng.randint(3, 300)]
    return bytes(out[:n])


def random_data(n, rng):
    return rng.randbytes(n)


def compress(data, level, strategy, wbits=-15, mem_level=8, flush_every=0, flush_mode=zlib.Z_SYNC_FLUSH):
    c = zlib.compressobj(level, zlib.DEFLATED, wbits, mem_level, strategy)
    if not flush_every:
        return c.compress(data) + c.flush()
    out = []
    for i in range(0, len(data), flush_every):
        out.append(c.compress(data[i:i + flush_every]))
        out.append(c.flush(flush_mode))
    out.append(c.flush())
    return b"".join(out)


def main():
    data_sets = []
    streams = []
    for kind, make in (("text", text_data), ("binary", binary_data), ("random", random_data)):
        for size in SIZES:
            rng = random.Random("%s-%d" % (kind, size))
            data = make(size, rng)
            index = len(data_sets)
            data_sets.append(("%s-%d" % (kind, size), data))
            big = size >= (1 << 20)
            for level in LEVELS:
                for sname, strategy in STRATEGIES.items():
                    # At 1 MiB (to keep the test quick): levels 0, 1, 5, 9 and
                    # the default with the default strategy, the others at 6.
                    if big and (level not in (-1, 0, 1, 5, 9) if sname == "default" else level != 6):
                        continue
                    streams.append((index, "level %d %s" % (level, sname), compress(data, level, strategy)))
            if size >= 4000 and not big:
                streams.append((index, "sync flushes", compress(data, 6, 0, flush_every=997)))
                streams.append((index, "full flushes", compress(data, 9, 0, flush_every=3001,
                                                               flush_mode=zlib.Z_FULL_FLUSH)))
                streams.append((index, "window 512", compress(data, 9, 0, wbits=-9)))
                streams.append((index, "memlevel 1", compress(data, 9, 0, mem_level=1)))
                streams.append((index, "memlevel 9", compress(data, 9, 0, mem_level=9)))

    out = bytearray(b"KPDC")
    out += struct.pack("<I", len(data_sets))
    for name, data in data_sets:
        out += struct.pack("<I", len(name)) + name.encode() + struct.pack("<I", len(data)) + data
    out += struct.pack("<I", len(streams))
    for index, label, comp in streams:
        out += struct.pack("<II", index, len(label)) + label.encode() + struct.pack("<I", len(comp)) + comp
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
