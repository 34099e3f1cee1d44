#!/usr/bin/env python3
"""Joins the launcher and the payload into the single-file download:
the launcher, then the payload (a ustar archive), then the 32-byte trailer that the
launcher checks (run-launcher/bundle.hpp): b"RCG-RUN\\n", the payload's offset and size
(64-bit little-endian), four zero bytes, and the CRC-32 of every byte before it.

Usage: make-run.py LAUNCHER PAYLOAD_TAR OUTPUT
"""
import struct
import sys
import zlib


def main(launcher_path, payload_path, output_path):
    with open(launcher_path, "rb") as launcher_file:
        launcher = launcher_file.read()
    with open(payload_path, "rb") as payload_file:
        payload = payload_file.read()
    head = launcher + payload + b"RCG-RUN\n" + struct.pack("<QQI", len(launcher), len(payload), 0)
    with open(output_path, "wb") as output:
        output.write(head + struct.pack("<I", zlib.crc32(head)))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: make-run.py LAUNCHER PAYLOAD_TAR OUTPUT")
    main(*sys.argv[1:])
