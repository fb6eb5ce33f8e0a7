#!/usr/bin/env python3
"""Lists the entries of a VER2 IMG archive, one per line: name, size in
sectors and the MD5 of the entry's bytes, sorted by name.

An independent reader for the demo and the tests: it shares no code with the
installer, so an archive both agree on is read the way the game reads it.
Layout: "VER2", a 32-bit entry count, then 32-byte entries (32-bit offset and
two 16-bit sizes, all in 2048-byte sectors, and a 24-byte NUL-padded name).
The game takes the second size when it is not zero, the first otherwise."""
import hashlib
import struct
import sys

SECTOR = 2048


def entries(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 8 or data[:4] != b"VER2":
        raise SystemExit(f"{path}: not a VER2 archive")
    (count,) = struct.unpack_from("<I", data, 4)
    if 8 + 32 * count > len(data):
        raise SystemExit(f"{path}: the directory of {count} entries runs past the end")
    for i in range(count):
        offset, streaming, archived = struct.unpack_from("<IHH", data, 8 + 32 * i)
        raw = data[8 + 32 * i + 8 : 8 + 32 * i + 32]
        name = raw.split(b"\0", 1)[0].decode("latin-1")
        size = archived or streaming
        start, end = offset * SECTOR, (offset + size) * SECTOR
        if end > len(data):
            raise SystemExit(f"{path}: entry {name} runs past the end")
        yield name, size, hashlib.md5(data[start:end]).hexdigest()


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: img_entries.py ARCHIVE")
    for name, size, digest in sorted(entries(sys.argv[1]), key=lambda e: e[0].lower()):
        print(f"{digest} {size:5d} {name}")


if __name__ == "__main__":
    main()
