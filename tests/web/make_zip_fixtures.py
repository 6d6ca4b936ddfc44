#!/usr/bin/env python3
"""Writes the ZIP archives of the browser tests into a folder, made with
Python's zipfile from the sample issue: good ones (stored and deflated, the
files at the top and in a folder, names in any case) and bad ones, each
with the one fault its name says.

Usage: make_zip_fixtures.py ISSUE_DIR OUTPUT_DIR
"""
import os
import struct
import sys
import zipfile

ISSUE_FILES = ["README.007", "FILE1.007", "FILE2.007", "FILE3.007", "FILE4.007", "FILE5.007",
               "FILE6.007", "CONTACT.007", "DISTRIB.007", "BBSLIST.FRM"]
MiB = 1 << 20
CENTRAL_HEADER = b"PK\x01\x02"
LOCAL_HEADER = b"PK\x03\x04"


def issue(issue_dir):
    return {name: open(os.path.join(issue_dir, name), "rb").read() for name in ISSUE_FILES}


class Stream:
    """A file that cannot seek, as a pipe: zipfile then writes each entry's
    sizes after its data (a data descriptor), as zip tools writing to a pipe do."""

    def __init__(self, path):
        self.out = open(path, "wb")
        self.written = 0

    def write(self, data):
        self.written += len(data)
        return self.out.write(data)

    def tell(self):
        return self.written

    def flush(self):
        self.out.flush()

    def close(self):
        self.out.close()


def write_zip(path, entries, method=zipfile.ZIP_DEFLATED, comment=b"", streamed=False):
    """entries: (name in the archive, bytes) in order."""
    target = Stream(path) if streamed else path
    with zipfile.ZipFile(target, "w", compression=method) as archive:
        archive.comment = comment
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name, date_time=(1993, 9, 1, 0, 0, 0)), data,
                             compress_type=method)
    if streamed:
        target.close()


def patch_entry(path, name, patch):
    """Calls patch(data, header_at, is_central) for the local and the central
    header of the entry called name, and writes the archive back."""
    data = bytearray(open(path, "rb").read())
    encoded = name.encode("ascii")
    for signature, name_at, is_central in ((LOCAL_HEADER, 30, False), (CENTRAL_HEADER, 46, True)):
        at = data.find(signature)
        while at >= 0:
            length = struct.unpack_from("<H", data, at + (28 if is_central else 26))[0]
            if data[at + name_at:at + name_at + length] == encoded:
                patch(data, at, is_central)
            at = data.find(signature, at + 4)
    open(path, "wb").write(data)


def set_flags(bits):
    def patch(data, at, is_central):
        flags_at = at + (8 if is_central else 6)
        struct.pack_into("<H", data, flags_at, struct.unpack_from("<H", data, flags_at)[0] | bits)
    return patch


def set_sizes(size):
    def patch(data, at, is_central):
        struct.pack_into("<I", data, at + (24 if is_central else 22), size)
    return patch


def big_entry(path, name, size):
    """An archive whose one entry is size zero bytes, deflated as it is written."""
    info = zipfile.ZipInfo(name, date_time=(1993, 9, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(path, "w") as archive:
        with archive.open(info, "w") as entry:
            for _ in range(size // MiB):
                entry.write(bytes(MiB))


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

    good = open(at("top-deflated.zip"), "rb").read()
    open(at("truncated.zip"), "wb").write(good[:len(good) // 2])

    # README.007 deflated, a byte of its compressed data changed.
    write_zip(at("damaged.zip"), top)
    damaged = bytearray(open(at("damaged.zip"), "rb").read())
    damaged[30 + len("README.007") + 40] ^= 0xFF
    open(at("damaged.zip"), "wb").write(damaged)

    # An editorial of 300 MiB, over the limit of 256 MiB, recorded as such;
    # and the same one recorded as 1000 bytes, which must stop there.
    big_entry(at("over-limit.zip"), "README.007", 300 * MiB)
    big_entry(at("bomb.zip"), "README.007", 300 * MiB)
    patch_entry(at("bomb.zip"), "README.007", set_sizes(1000))

    open(at("notes.txt"), "wb").write(b"Not an archive at all.\r\n")


main()
