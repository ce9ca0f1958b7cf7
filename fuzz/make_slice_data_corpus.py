#!/usr/bin/env python3
"""Seeds for fuzz_slice_data_cavlc and fuzz_slice_data_cabac: the coded slices
(types 1 and 5) of the given streams, each with the SPS and PPS before it, in
the targets' layout: SPS length, SPS RBSP, PPS length, PPS RBSP, slice RBSP.
Usage: make_slice_data_corpus.py OUT_DIR cavlc|cabac STREAM..."""
import os
import sys

from make_syntax_corpus import units, unescape


def entropy_flag(pps):
    """entropy_coding_mode_flag: the bit after two ue(v) codes."""
    bits = "".join(format(b, "08b") for b in pps[:8])
    at = 0
    for _ in range(2):
        zeros = len(bits[at:]) - len(bits[at:].lstrip("0"))
        at += 2 * zeros + 1
    return bits[at:at + 1] == "1"


def main(out_dir, coder, streams):
    os.makedirs(out_dir, exist_ok=True)
    count = 0
    for path in streams:
        sps = pps = b""
        with open(path, "rb") as f:
            data = f.read()
        for body in list(units(data))[:200]:
            kind = body[0] & 0x1F
            rbsp = body[:1] + unescape(body[1:])
            if kind == 7:
                sps = rbsp[1:256]
            elif kind == 8:
                pps = rbsp[1:256]
            elif kind in (1, 5) and sps and pps and entropy_flag(pps) == (coder == "cabac"):
                seed = bytes([len(sps)]) + sps + bytes([len(pps)]) + pps + rbsp[:16384]
                with open(os.path.join(out_dir, "seed%05d" % count), "wb") as out:
                    out.write(seed)
                count += 1
    print(count, "seeds")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
