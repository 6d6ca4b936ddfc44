#!/usr/bin/env python3
"""Writes the archives of archive_table.tsv into a folder, made with Python's
zipfile from the sample issue: the archives that the terminal's reader and
the page's are both held to, each with the outcome the table gives it.

Usage: make_archive_table.py ISSUE_DIR OUTPUT_DIR [FILE...]  (all of them by default)
"""
import gzip
import os
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zip_writing import ISSUE_FILES, MiB, issue, patch_entry, set_sizes, unix_entry, write_zip  # noqa: E402

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "archive_table.tsv")
END_RECORD = b"PK\x05\x06"


def table_files():
    with open(TABLE, encoding="utf-8") as table:
        return [line.split("\t")[0] for line in table if line.strip() and not line.startswith("#")]


def rewrite(path, change):
    data = bytearray(open(path, "rb").read())
    change(data)
    open(path, "wb").write(data)


def flip_byte_of(text, offset):
    """Changes a bit of the byte at offset in the first place where text stands."""
    def change(data):
        data[data.index(text) + offset] ^= 0x01
    return change


def end_record_of(data):
    end = len(data) - 22
    assert data[end:end + 4] == END_RECORD, "an end record without a comment"
    return end


def cut_before_end_record(data):
    """The file cut where its end record starts: the entries and the directory whole."""
    del data[end_record_of(data):]


def spoil_end_record(data):
    """The end record's signature spoilt: the directory is never found."""
    end = end_record_of(data)
    data[end:end + 4] = b"PK\x00\x00"


def set_end_count(count):
    def change(data):
        end = end_record_of(data)
        struct.pack_into("<HH", data, end + 8, count, count)
    return change


def set_end_parts(this_part):
    def change(data):
        struct.pack_into("<HH", data, end_record_of(data) + 4, this_part, this_part)
    return change


def make_zip64_end(data):
    """A ZIP64 end record and its locator before the end record, whose counts
    and offsets then say so."""
    end = end_record_of(data)
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    tail = b"PK\x06\x06" + struct.pack("<QHHIIQQQQ", 44, 45, 45, 0, 0, count, count, size, offset)
    tail += b"PK\x06\x07" + struct.pack("<IQI", 0, end, 1)
    tail += END_RECORD + struct.pack("<HHHHIIH", 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    data[end:] = tail


def one_stream(path, names, text, size):
    """Entries of these names in the directory, all of one local header (the
    first name's) and one deflated stream: text, then CR LF to size bytes."""
    content = text + b"\r\n" * ((size - len(text)) // 2)
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(content) + packer.flush()
    crc = zlib.crc32(content)

    def header(signature_fields, name):
        return struct.pack(*signature_fields) + name

    first = names[0].encode("ascii")
    local = header(("<IHHHHHIIIHH", 0x04034b50, 20, 0, 8, 0, 0x2100, crc, len(packed), len(content), len(first), 0),
                   first) + packed
    directory = b"".join(header(("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 8, 0, 0x2100, crc, len(packed),
                                 len(content), len(name.encode("ascii")), 0, 0, 0, 0, 0, 0), name.encode("ascii"))
                         for name in names)
    end = END_RECORD + struct.pack("<HHHHIIH", 0, 0, len(names), len(names), len(directory), len(local), 0)
    open(path, "wb").write(local + directory + end)


def makers(files):
    """What writes each archive of the table, by its file name: a function of
    the path to write."""
    top = list(files.items())
    editorial = lambda text: [("README.007", text + b"\r\n")] + top[1:]
    empty_files = lambda count: [(f"many/{n}", b"") for n in range(count)]
    notes = b"Notes of the editors.\r\n"
    lower_case = [("readme.007", b"EDITORIAL IN LOWER CASE\r\n"), ("sub/README.007", b"SUB-FOLDER\r\n")]

    def changed(entries, change, method=zipfile.ZIP_DEFLATED):
        def make(path):
            write_zip(path, entries, method)
            rewrite(path, change)
        return make

    def streamed(change):
        def make(path):
            write_zip(path, top, streamed=True)
            rewrite(path, change)
        return make

    def inside_gzip(path):
        write_zip(path + ".zip", top)
        with open(path + ".zip", "rb") as plain, open(path, "wb") as packed:
            packed.write(gzip.compress(plain.read(), compresslevel=0, mtime=0))
        os.remove(path + ".zip")

    def over_the_limit_as_unpacked(path):
        write_zip(path, top + [("other/ZEROS.BIN", 300 * MiB)])
        patch_entry(path, "other/ZEROS.BIN", set_sizes(1000))

    return {
        "crc-error-outside-the-issue-folder.zip":
            changed(top + [("other/NOTES.TXT", notes)], flip_byte_of(notes, 3), zipfile.ZIP_STORED),
        "crc-error-beside-the-issue-files.zip":
            changed(top + [("NOTES.TXT", notes)], flip_byte_of(notes, 3), zipfile.ZIP_STORED),
        "end-record-counts-fewer.zip": changed(top + [("NOTES.TXT", notes)], set_end_count(10)),
        "end-record-counts-more.zip": changed(top + [("NOTES.TXT", notes)], set_end_count(12)),
        "zip64-end.zip": changed(top, make_zip64_end),
        "zip-cut-before-its-end-record.zip": changed(top, cut_before_end_record),
        "streamed-zip-without-its-end-record.zip": streamed(spoil_end_record),
        "several-parts.zip": changed(top, set_end_parts(1)),
        "zip-inside-gzip.zip.gz": inside_gzip,
        "one-entry-over-the-cap.zip":
            lambda path: write_zip(path, top + empty_files(10001 - len(top)), zipfile.ZIP_STORED),
        "entries-at-the-cap.zip":
            lambda path: write_zip(path, editorial(b"EDITORIAL AT THE CAP") + empty_files(10000 - len(top)),
                                   zipfile.ZIP_STORED),
        "entry-over-the-limit-as-unpacked.zip": over_the_limit_as_unpacked,
        "ten-names-one-stream.zip":
            lambda path: one_stream(path, ISSUE_FILES, b"ONE STREAM\r\n", 100 * MiB),
        "eleven-names-one-stream.zip":
            lambda path: one_stream(path, ISSUE_FILES + ["EXTRA.BIN"], b"ONE STREAM\r\n", 100 * MiB),
        "readme-as-a-folder-entry.zip": lambda path: write_zip(path, [("README.007/", b"")] + lower_case),
        "readme-as-a-folder-by-its-mode.zip":
            lambda path: write_zip(path, [(unix_entry("README.007", 0o40755), b"")] + lower_case),
        "readme-as-a-symbolic-link.zip":
            lambda path: write_zip(path, [(unix_entry("README.007", 0o120777), b"missing")] + lower_case),
    }


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    make = makers(issue(sys.argv[1]))
    out = sys.argv[2]
    if sorted(make) != sorted(table_files()):
        sys.exit(f"this script makes {sorted(make)}, the table lists {sorted(table_files())}")
    os.makedirs(out, exist_ok=True)
    for name in sys.argv[3:] or make:
        make[name](os.path.join(out, name))


main()
