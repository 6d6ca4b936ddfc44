#!/usr/bin/env python3
"""Writes the ZIP archives of the browser tests into a folder, made with
Python's zipfile from the sample issue: good ones (stored and deflated, the
files at the top and in a folder, names in any case) and bad ones, each
with the one fault its name says.

Usage: make_zip_fixtures.py ISSUE_DIR OUTPUT_DIR
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from zip_writing import ISSUE_FILES, MiB, issue, patch_entry, set_flags, set_sizes, write_zip  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    files = issue(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    top = list(files.items())
    at = lambda name: os.path.join(out, name)

    write_zip(at("top-stored.zip"), top, zipfile.ZIP_STORED, comment=b"ZOP issue 7, September 1993")
    write_zip(at("streamed.zip"), top, streamed=True)
    write_zip(at("top-deflated.zip"), top)
    write_zip(at("folder-lower-case.zip"),
              [("FILE_ID.DIZ", b"ZOP issue 7\r\n")] + [("zop7/", b"")] +
              [("zop7/" + name.lower(), data) for name, data in top])
    write_zip(at("folder-backslash.zip"), [("ISSUES\\ZOP7\\" + name, data) for name, data in top])
    write_zip(at("no-editorial.zip"), [(name, data) for name, data in top if name != "README.007"])
    write_zip(at("two-folders.zip"), [("A/" + name, data) for name, data in top] +
              [("B/readme.007", files["README.007"])])
    # Folder names with characters that turn the text or drive a terminal;
    # one of 60,000 characters.
    write_zip(at("two-folders-hidden-names.zip"), [("A\u202etxt.exe/" + name, data) for name, data in top] +
              [("B\x1b[2J\x07/README.007", files["README.007"])])
    write_zip(at("long-folder-name.zip"), [("\u202e" + "x" * 60000 + "/" + name, data) for name, data in top])
    write_zip(at("dot-dot.zip"), top + [("../evil.txt", b"outside")])
    write_zip(at("absolute.zip"), top + [("/etc/\x1b[2Jevil.txt", b"outside")])
    # A drive of any letter or digit: the program's rule (dos/archive_rules.h), not only A: to Z:.
    write_zip(at("drive-digit.zip"), top + [("1:EVIL.TXT", b"outside")])
    write_zip(at("bzip2.zip"), top, zipfile.ZIP_BZIP2)

    write_zip(at("encrypted.zip"), top)
    patch_entry(at("encrypted.zip"), "README.007", set_flags(0x0001))
    write_zip(at("encrypted-other.zip"), top + [("PASSWORD.TXT", b"secret")])
    patch_entry(at("encrypted-other.zip"), "PASSWORD.TXT", set_flags(0x0001))

    # Five articles recorded as 250 MiB each: none over the limit for one
    # entry, 1250 MiB in all.
    write_zip(at("over-total.zip"), top)
    for name in ISSUE_FILES[1:6]:
        patch_entry(at("over-total.zip"), name, set_sizes(250 * MiB))

    # README.007's local header names it README.008: which name holds is not
    # clear, so neither is taken.
    good = open(at("top-deflated.zip"), "rb").read()
    open(at("names-differ.zip"), "wb").write(good.replace(b"README.007", b"README.008", 1))
    open(at("truncated.zip"), "wb").write(good[:len(good) // 2])

    # README.007 deflated, a byte of its compressed data changed.
    write_zip(at("damaged.zip"), top)
    damaged = bytearray(open(at("damaged.zip"), "rb").read())
    damaged[30 + len("README.007") + 40] ^= 0xFF
    open(at("damaged.zip"), "wb").write(damaged)

    # An editorial of 300 MiB, over the limit of 256 MiB, recorded as such;
    # and the same one recorded as 1000 bytes, which must stop there.
    write_zip(at("over-limit.zip"), [("README.007", 300 * MiB)])
    write_zip(at("bomb.zip"), [("README.007", 300 * MiB)])
    patch_entry(at("bomb.zip"), "README.007", set_sizes(1000))

    open(at("notes.txt"), "wb").write(b"Not an archive at all.\r\n")


main()
