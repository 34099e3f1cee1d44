#!/usr/bin/env python3
"""Every file of the source tree that names the game's version names project()'s.

Usage: versions_test.py SOURCE_DIR VERSION DEB_VERSION

The packaged files that carry the version (the manual page, the metainfo, the Windows
README.txt and manifest) are made from templates by CMake; the pages and comments that name the
packages' files (racing-car-game-VERSION-..., racing-car-game_DEB_VERSION_amd64.deb) or the
game with its version ("Racing Car Game VERSION") are checked here, so that a new version is
written once, in CMakeLists.txt (and the changelog's first line, which CMake checks).
"""

import os
import re
import sys

# What names a version, and which of the two it must be.
MENTIONS = [
    (re.compile(r"racing-car-game-(\d+(?:\.\d+)+)"), "version"),
    (re.compile(r"racing-car-game_(\d[^_\s]*)_"), "deb_version"),
    (re.compile(r"Racing Car Game (\d+(?:\.\d+)+)"), "version"),
]
# Build trees and the repository's own files are not the source.
SKIPPED_DIRS = {".git", "build", "node_modules", "__pycache__"}
LARGEST = 1 << 20  # bytes; larger files are pictures and sounds


def text_files(root):
    for directory, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS
                         and not os.path.exists(os.path.join(directory, d, "CMakeCache.txt")))
        for name in sorted(files):
            path = os.path.join(directory, name)
            if not os.path.isfile(path) or os.path.islink(path) or \
                    os.path.getsize(path) > LARGEST:
                continue
            try:
                with open(path, encoding="utf-8") as f:
                    yield os.path.relpath(path, root), f.read()
            except UnicodeDecodeError:
                continue  # not text


def mentions(text):
    """(line number, version named, which version it must be) for each mention in `text`."""
    for number, line in enumerate(text.splitlines(), 1):
        for pattern, which in MENTIONS:
            for match in pattern.finditer(line):
                yield number, match.group(1), which


def main():
    root, version, deb_version = sys.argv[1:4]
    wanted = {"version": version, "deb_version": deb_version}
    problems, seen = [], set()
    for path, text in text_files(root):
        for number, named, which in mentions(text):
            seen.add(path)
            if named != wanted[which]:
                problems.append(f"{path}:{number}: {named}, not {wanted[which]}")
    for line in problems:
        print(line)
    # The front page names the files to download: without a mention there, the patterns above
    # no longer find what they are for.
    if "README.md" not in seen:
        print("README.md names no packaged file with its version")
        return 1
    if problems:
        print(f"{len(problems)} mention(s) of another version than CMakeLists.txt's {version} "
              f"(Debian package {deb_version})")
        return 1
    print(f"{len(seen)} file(s) name version {version} (Debian package {deb_version}) alone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
