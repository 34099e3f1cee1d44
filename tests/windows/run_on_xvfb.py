#!/usr/bin/env python3
"""Runs a command with an X server of its own (Xvfb, no window manager), as the end-to-end
tests do, and exits with the command's status.

Usage: run_on_xvfb.py COMMAND [ARG...]
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no __pycache__ beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="rcg-xvfb-") as temp:
        x = harness.XServer(os.path.join(temp, "xvfb.log"))
        try:
            return subprocess.run(sys.argv[1:], env=x.env, stdin=subprocess.DEVNULL).returncode
        finally:
            x.stop()


if __name__ == "__main__":
    sys.exit(main())
