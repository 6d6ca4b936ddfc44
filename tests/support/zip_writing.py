"""Writing the tests' ZIP archives with Python's zipfile, and patching their
headers afterwards: the sample issue's files, entries of any name, kind and
size, and the one fault each test wants."""
import os
import struct
import zipfile

ISSUE_FILES = ["README.007", "FILE1.007", "FILE2.007", "FILE3.007", "FILE4.007", "FILE5.007",
               "FILE6.007", "CONTACT.007", "DISTRIB.007", "BBSLIST.FRM"]
MiB = 1 << 20
CENTRAL_HEADER = b"PK\x01\x02"
LOCAL_HEADER = b"PK\x03\x04"
DATE = (1993, 9, 1, 0, 0, 0)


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


def unix_entry(name, mode):
    """An entry made on Unix with this mode (file type and permissions)."""
    info = zipfile.ZipInfo(name, date_time=DATE)
    info.create_system = 3
    info.external_attr = mode << 16
    return info


def write_zip(path, entries, method=zipfile.ZIP_DEFLATED, comment=b"", streamed=False):
    """entries: (name in the archive or a ZipInfo, bytes) in order; bytes
    given as a number are that many zero bytes, written a MiB at a time."""
    target = Stream(path) if streamed else path
    with zipfile.ZipFile(target, "w", compression=method) as archive:
        archive.comment = comment
        for name, data in entries:
            info = name if isinstance(name, zipfile.ZipInfo) else zipfile.ZipInfo(name, date_time=DATE)
            info.compress_type = method
            if isinstance(data, int):
                with archive.open(info, "w") as entry:
                    for _ in range(data // MiB):
                        entry.write(bytes(MiB))
            else:
                archive.writestr(info, data, compress_type=method)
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
