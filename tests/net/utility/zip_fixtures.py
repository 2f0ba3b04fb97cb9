#!/usr/bin/env python3
"""Lays out the ZIP archives that the extraction tests read, byte by byte.

usage: zip_fixtures.py OUT

OUT/refused/NAME.zip are archives whose records disagree with themselves (the shapes that
overlapping-entry bombs and parser-confusion attacks are made of): an extractor must refuse each.
OUT/whole/NAME.zip are whole archives in the less common shapes real tools write, and
OUT/whole/NAME/ the tree each must extract to, byte for byte.
"""

import os
import shutil
import struct
import sys
import zlib

TIME, DATE = 0x6000, 0x5A21  # 2025-01-01 12:00:00
LOCAL, CENTRAL, END = b"PK\x03\x04", b"PK\x01\x02", b"PK\x05\x06"
DESCRIPTOR, END64, LOCATOR64 = b"PK\x07\x08", b"PK\x06\x06", b"PK\x06\x07"
STORE, DEFLATE = 0, 8
MAX32 = 0xFFFFFFFF
USAGE = "usage: zip_fixtures.py OUT"


def deflate(data):
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def local(name, method, crc, csize, usize, flags=0, extra=b"", sig=LOCAL):
    return (sig + struct.pack("<HHHHHIIIHH", 20, flags, method, TIME, DATE, crc, csize, usize,
                              len(name), len(extra)) + name + extra)


def central(name, method, crc, csize, usize, offset, flags=0, extra=b""):
    return (CENTRAL + struct.pack("<HHHHHHIIIHHHHHII", 20, 20, flags, method, TIME, DATE, crc,
                                  csize, usize, len(name), len(extra), 0, 0, 0, 0, offset) +
            name + extra)


def end(count, cd_size, cd_offset, comment=b""):
    return END + struct.pack("<HHHHIIH", 0, 0, count, count, cd_size, cd_offset,
                             len(comment)) + comment


def zip64_extra(*values):
    return struct.pack("<HH", 1, 8 * len(values)) + b"".join(struct.pack("<Q", v) for v in values)


def extended_time(seconds, *more):
    times = (seconds,) + more
    return struct.pack("<HHB", 0x5455, 1 + 4 * len(times), 1) + b"".join(
        struct.pack("<I", t) for t in times)


def unix_owner(uid, gid):
    return struct.pack("<HHBBIBI", 0x7875, 11, 1, 4, uid, 4, gid)


class Item:
    """One entry as a writer lays it out; the options are the unusual shapes."""

    def __init__(self, name, data=b"", method=DEFLATE, descriptor=None, zip64=False,
                 local_extra=b"", central_extra=b"", flags=0):
        self.name = name if isinstance(name, bytes) else name.encode()
        self.data = data
        self.method = method
        self.descriptor = descriptor  # None, "signed" or "unsigned"
        self.zip64 = zip64
        self.local_extra = local_extra
        self.central_extra = central_extra
        self.flags = flags | (0x08 if descriptor else 0)


def build(items, comment=b"", zip64=False):
    out = bytearray()
    directory = bytearray()
    for item in items:
        offset = len(out)
        packed = deflate(item.data) if item.method == DEFLATE else item.data
        crc, csize, usize = zlib.crc32(item.data), len(packed), len(item.data)
        if item.descriptor:
            out += local(item.name, item.method, 0, 0, 0, item.flags, item.local_extra)
            out += packed
            out += (DESCRIPTOR if item.descriptor == "signed" else b"") + struct.pack(
                "<III", crc, csize, usize)
        elif item.zip64:
            out += local(item.name, item.method, crc, MAX32, MAX32, item.flags,
                         zip64_extra(usize, csize) + item.local_extra)
            out += packed
        else:
            out += local(item.name, item.method, crc, csize, usize, item.flags, item.local_extra)
            out += packed
        if item.zip64:
            directory += central(item.name, item.method, crc, MAX32, MAX32, MAX32, item.flags,
                                 zip64_extra(usize, csize, offset) + item.central_extra)
        else:
            directory += central(item.name, item.method, crc, csize, usize, offset, item.flags,
                                 item.central_extra)
    cd_offset = len(out)
    out += directory
    if zip64:
        record = len(out)
        out += END64 + struct.pack("<QHHIIQQQQ", 44, 45, 45, 0, 0, len(items), len(items),
                                   len(directory), cd_offset)
        out += LOCATOR64 + struct.pack("<IQI", 0, record, 1)
        out += END + struct.pack("<HHHHIIH", 0, 0, 0xFFFF, 0xFFFF, MAX32, MAX32, len(comment))
        out += comment
    else:
        out += end(len(items), len(directory), cd_offset, comment)
    return bytes(out)


# ---- refused: the records disagree ----

def overlapping_data():
    """a.txt's data quotes b.txt's local header in a stored block, then runs on into b.txt's
    data: two entries share one deflate kernel, the overlap that zip bombs multiply."""
    plain = b"kernel " * 300
    kernel = deflate(plain)
    header_b = local(b"b.txt", DEFLATE, zlib.crc32(plain), len(kernel), len(plain))
    quote = b"\x00" + struct.pack("<HH", len(header_b), len(header_b) ^ 0xFFFF)
    data_a = header_b + plain
    packed_a = quote + header_b + kernel
    header_a = local(b"a.txt", DEFLATE, zlib.crc32(data_a), len(packed_a), len(data_a))
    out = header_a + quote + header_b + kernel
    directory = (central(b"a.txt", DEFLATE, zlib.crc32(data_a), len(packed_a), len(data_a), 0) +
                 central(b"b.txt", DEFLATE, zlib.crc32(plain), len(kernel), len(plain),
                         len(header_a) + len(quote)))
    return out + directory + end(2, len(directory), len(out))


def data_over_directory():
    """The entry's compressed size runs on into the central directory."""
    plain = b"the entry's own bytes"
    packed = deflate(plain)
    claimed = len(packed) + 16
    out = local(b"a.txt", DEFLATE, zlib.crc32(plain), claimed, len(plain)) + packed
    directory = central(b"a.txt", DEFLATE, zlib.crc32(plain), claimed, len(plain), 0)
    return out + directory + end(1, len(directory), len(out))


def header_in_comment():
    """The directory names a local header that lies in the archive comment."""
    plain = b"hidden in the comment"
    crc = zlib.crc32(plain)
    hidden = local(b"a.txt", STORE, crc, len(plain), len(plain)) + plain
    directory = central(b"a.txt", STORE, crc, len(plain), len(plain), len(CENTRAL) + 42 + 5 + 22)
    return directory + end(1, len(directory), 0, hidden)


def archive_in_comment():
    """The comment holds a second whole archive: readers that take the last end record and
    readers that take the first see different files."""
    outer = build([Item("outer.txt", b"seen by some readers")])
    comment_at = len(outer)  # the outer end record's comment follows it
    inner_plain = b"seen by the others"
    crc = zlib.crc32(inner_plain)
    inner = local(b"inner.txt", STORE, crc, len(inner_plain), len(inner_plain)) + inner_plain
    inner_cd = central(b"inner.txt", STORE, crc, len(inner_plain), len(inner_plain), comment_at)
    comment = inner + inner_cd + end(1, len(inner_cd), comment_at + len(inner))
    return outer[:-2] + struct.pack("<H", len(comment)) + comment


def shared_header():
    """Two directory entries of one name point at one local header."""
    plain = b"extracted twice"
    crc = zlib.crc32(plain)
    out = local(b"a.txt", STORE, crc, len(plain), len(plain)) + plain
    one = central(b"a.txt", STORE, crc, len(plain), len(plain), 0)
    return out + one + one + end(2, 2 * len(one), len(out))


def name_differs():
    """The local header names another file than its directory entry."""
    plain = b"which name is it?"
    crc = zlib.crc32(plain)
    out = local(b"safe.txt", STORE, crc, len(plain), len(plain)) + plain
    directory = central(b"evil.txt", STORE, crc, len(plain), len(plain), 0)
    return out + directory + end(1, len(directory), len(out))


def damaged_signature():
    plain = b"behind a damaged header"
    crc = zlib.crc32(plain)
    out = local(b"a.txt", STORE, crc, len(plain), len(plain), sig=b"PK\x03\x00") + plain
    directory = central(b"a.txt", STORE, crc, len(plain), len(plain), 0)
    return out + directory + end(1, len(directory), len(out))


def nul_in_name():
    """A reader of C strings takes "a" for the name."""
    return build([Item(b"a\x00b.txt", b"after the NUL", STORE)])


REFUSED = {
    "overlapping-data": overlapping_data,
    "data-over-directory": data_over_directory,
    "header-in-comment": header_in_comment,
    "archive-in-comment": archive_in_comment,
    "shared-header": shared_header,
    "name-differs": name_differs,
    "damaged-signature": damaged_signature,
    "nul-in-name": nul_in_name,
}

# ---- whole: unusual but sound; each with the tree it extracts to ----

TEXT = b"".join(b"line %d of a file that compresses\n" % i for i in range(400))

WHOLE = {
    # Streaming writers: sizes and CRC follow the data, with and without their signature.
    "data-descriptors": [
        Item("signed.txt", TEXT, descriptor="signed"),
        Item("unsigned.txt", TEXT[:999], descriptor="unsigned"),
        Item("stored.txt", b"stored, sizes after the data", STORE, descriptor="signed"),
    ],
    # Sizes and offsets in the zip64 extra field and a zip64 end record.
    "zip64": [
        Item("deflated.txt", TEXT, zip64=True),
        Item("folder/stored.bin", bytes(range(256)) * 3, STORE, zip64=True),
    ],
    # Timestamps and owners as Info-ZIP writes them, longer in the local header.
    "extra-fields": [
        Item("times.txt", TEXT[:5000], local_extra=extended_time(1735732800, 1735732801) +
             unix_owner(1000, 1000), central_extra=extended_time(1735732800) +
             unix_owner(1000, 1000)),
        Item("plain.txt", b"no extras here", STORE),
    ],
    "empty-entries": [
        Item("empty-stored.txt", b"", STORE),
        Item("empty-deflated.txt", b""),
        Item("folder/", b"", STORE),
        Item("folder/inner/", b"", STORE),
    ],
    # Names in the legacy code page (no UTF-8 flag) come out as UTF-8.
    "legacy-code-page": [
        Item(b"caf\x82.txt", b"cafe"),
        Item(b"\x8erger/na\x94.txt", b"umlauts", STORE),
    ],
    # Two entries of one name, as a flat packer writes them: the later one stays.
    "repeated-names": [
        Item("dup.txt", b"first"),
        Item("other.txt", b"between"),
        Item("dup.txt", b"second, the one that stays"),
    ],
}
WHOLE_OPTIONS = {"zip64": {"zip64": True},
                 "extra-fields": {"comment": b"an archive comment, as some tools write"}}


def usage_error(why):
    print("zip_fixtures.py: %s\n%s" % (why, USAGE), file=sys.stderr)
    sys.exit(64)


def main():
    args = sys.argv[1:]
    if args in (["--help"], ["-h"]):
        print(__doc__.strip())
        return
    options = [arg for arg in args if arg.startswith("-")]
    if options:
        usage_error("unknown option " + options[0])
    if len(args) != 1:
        usage_error("one folder, got %d arguments" % len(args))
    root = args[0]
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "refused"))
    os.makedirs(os.path.join(root, "whole"))
    for name, make in REFUSED.items():
        with open(os.path.join(root, "refused", name + ".zip"), "wb") as f:
            f.write(make())
    for name, items in WHOLE.items():
        with open(os.path.join(root, "whole", name + ".zip"), "wb") as f:
            f.write(build(items, **WHOLE_OPTIONS.get(name, {})))
        tree = os.path.join(root, "whole", name)
        os.makedirs(tree)
        for item in items:
            path = os.path.join(tree, item.name.decode("utf-8", "strict") if item.flags & 0x800
                                else item.name.decode("cp437"))
            if item.name.endswith(b"/"):
                os.makedirs(path, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(item.data)


if __name__ == "__main__":
    main()
