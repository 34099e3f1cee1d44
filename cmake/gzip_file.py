#!/usr/bin/env python3
"""Writes SOURCE gzip-compressed (level 9, no name or time in the header) to TARGET.

Usage: gzip_file.py SOURCE TARGET

The browser page unpacks the game's large files as they arrive (web/index.html): many hosts
serve files as they are, compressed by nobody. The same SOURCE gives the same bytes.
"""
import gzip
import sys


def main():
    source, target = sys.argv[1:3]
    with open(source, "rb") as data:
        packed = gzip.compress(data.read(), compresslevel=9, mtime=0)
    with open(target, "wb") as out:
        out.write(packed)


if __name__ == "__main__":
    main()
