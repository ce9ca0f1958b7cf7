#!/usr/bin/env python3
"""Seeds for fuzz_syntax_units: every unit of the given streams, each paired
with the nearest SPS and PPS before it, in the target's input layout:
header byte, mode 0, SPS length, SPS RBSP, PPS length, PPS RBSP, payload."""
import os
import re
import sys


def units(data):
    starts = [m.start() for m in re.finditer(b"\x00\x00\x01", data)]
    for i, s in enumerate(starts):
        end = starts[i + 1] if i + 1 < len(starts) else len(data)
        body = data[s + 3:end].rstrip(b"\x00")
        if body:
            yield body


def unescape(body):
    return body.replace(b"\x00\x00\x03", b"\x00\x00")


def main(out_dir, streams):
    os.makedirs(out_dir, exist_ok=True)
    count = 0
    for path in streams:
        sps = pps = b""
        with open(path, "rb") as f:
            data = f.read()
        for body in list(units(data))[:400]:
            kind = body[0] & 0x1F
            rbsp = unescape(body[1:])
            if kind == 7:
                sps = rbsp[:255]
            elif kind == 8:
                pps = rbsp[:255]
            seed = bytes([body[0], 0, len(sps)]) + sps + bytes([len(pps)]) + pps + rbsp[:4096]
            with open(os.path.join(out_dir, "seed%05d" % count), "wb") as out:
                out.write(seed)
            count += 1
    print(count, "seeds")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
