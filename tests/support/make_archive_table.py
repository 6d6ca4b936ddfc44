#!/usr/bin/env python3
"""Writes the archives of archive_table.tsv into a folder, made with Python's
zipfile from the sample issue: the archives that the terminal's reader and
the page's are both held to, each with the outcome the table gives it.

Usage: make_archive_table.py ISSUE_DIR OUTPUT_DIR
"""
import gzip
import os
import struct
import sys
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


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    files = issue(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    top = list(files.items())
    at = lambda name: os.path.join(out, name)
    editorial = lambda text: [("README.007", text + b"\r\n")] + top[1:]
    empty_files = lambda count: [(f"many/{n}", b"") for n in range(count)]
    notes = b"Notes of the editors.\r\n"
    lower_case = [("readme.007", b"EDITORIAL IN LOWER CASE\r\n"), ("sub/README.007", b"SUB-FOLDER\r\n")]

    write_zip(at("crc-error-outside-the-issue-folder.zip"), top + [("other/NOTES.TXT", notes)], 0)
    rewrite(at("crc-error-outside-the-issue-folder.zip"), flip_byte_of(notes, 3))
    write_zip(at("crc-error-beside-the-issue-files.zip"), top + [("NOTES.TXT", notes)], 0)
    rewrite(at("crc-error-beside-the-issue-files.zip"), flip_byte_of(notes, 3))
    write_zip(at("end-record-counts-fewer.zip"), top + [("NOTES.TXT", notes)])
    rewrite(at("end-record-counts-fewer.zip"), set_end_count(10))
    write_zip(at("end-record-counts-more.zip"), top + [("NOTES.TXT", notes)])
    rewrite(at("end-record-counts-more.zip"), set_end_count(12))
    write_zip(at("zip64-end.zip"), top)
    rewrite(at("zip64-end.zip"), make_zip64_end)
    write_zip(at("several-parts.zip"), top)
    rewrite(at("several-parts.zip"), set_end_parts(1))
    write_zip(at("zip-inside-gzip.zip"), top)
    with open(at("zip-inside-gzip.zip"), "rb") as plain, open(at("zip-inside-gzip.zip.gz"), "wb") as packed:
        packed.write(gzip.compress(plain.read(), compresslevel=0, mtime=0))
    os.remove(at("zip-inside-gzip.zip"))

    write_zip(at("one-entry-over-the-cap.zip"), top + empty_files(10001 - len(top)), 0)
    write_zip(at("entries-at-the-cap.zip"), editorial(b"EDITORIAL AT THE CAP") + empty_files(10000 - len(top)), 0)

    write_zip(at("entry-over-the-limit-as-unpacked.zip"), top + [("other/ZEROS.BIN", 300 * MiB)])
    patch_entry(at("entry-over-the-limit-as-unpacked.zip"), "other/ZEROS.BIN", set_sizes(1000))
    one_stream(at("eleven-names-one-stream.zip"), ISSUE_FILES + ["EXTRA.BIN"], b"ONE STREAM\r\n", 100 * MiB)

    write_zip(at("readme-as-a-folder-entry.zip"), [("README.007/", b"")] + lower_case)
    write_zip(at("readme-as-a-folder-by-its-mode.zip"), [(unix_entry("README.007", 0o40755), b"")] + lower_case)
    write_zip(at("readme-as-a-symbolic-link.zip"), [(unix_entry("README.007", 0o120777), b"missing")] + lower_case)

    made, listed = sorted(name for name in os.listdir(out)), sorted(table_files())
    if made != listed:
        sys.exit(f"made {made}, the table lists {listed}")


main()
