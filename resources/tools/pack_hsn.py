#!/usr/bin/env python3
"""Packs the HSN/SAC text as the program's HSNSAC resource: the length of the
text as 4 bytes little-endian, then the text as one raw DEFLATE stream.
Run by the build:  python3 pack_hsn.py hsnsac.txt <output file>"""
import struct
import sys
import zlib


def main(src, out):
    with open(src, "rb") as f:
        text = f.read()
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = packer.compress(text) + packer.flush()
    data = struct.pack("<I", len(text)) + body
    try:
        with open(out, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
