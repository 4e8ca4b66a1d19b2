#!/usr/bin/env python3
"""Compares the dump lines ("dump> ...") of an MS-ABI host's run with those of the stand-in
host's run of the same inputs.

A visualiser datagram carries a random key and is scrambled with it; both are undone here
(QV.glimpse layout: key at bytes 12..15, scrambled from byte 16, the key growing by 0x9E3779B9
every 4 bytes) and the datagram's CRC-32 is checked before its content is compared.

Exit status: 0 the dumps agree, 1 they differ, 2 a dump is missing or unreadable.
"""
import sys
import zlib

GLIMPSE = b"QV.glimpse"
KEY_INCREMENT = 0x9E3779B9


def unscrambled(data):
    if not data.startswith(GLIMPSE) or len(data) < 20:
        raise ValueError("a datagram that is no QV.glimpse datagram")
    out = bytearray(data)
    key = int.from_bytes(data[12:16], "little")
    for start in range(16, len(out), 4):
        for i in range(start, min(start + 4, len(out))):
            out[i] ^= (key >> (8 * (i - start))) & 0xFF
        key = (key + KEY_INCREMENT) & 0xFFFFFFFF
    out[12:16] = bytes(4)
    if int.from_bytes(out[16:20], "little") != zlib.crc32(bytes(out[20:])):
        raise ValueError("a datagram whose CRC-32 does not match once unscrambled")
    return bytes(out)


def dump_lines(path):
    lines = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            if not line.startswith("dump> "):
                continue
            line = line[len("dump> "):]
            if line.startswith("datagram "):
                size, content = line.split(" ")[1:3]
                data = bytes.fromhex(content)
                if len(data) != int(size):
                    raise ValueError(f"a datagram of {len(data)} bytes announced as {size}")
                line = f"datagram {size} {unscrambled(data).hex()}"
            lines.append(line)
    if not lines:
        raise ValueError(f"{path} holds no dump")
    return lines


def main():
    if len(sys.argv) != 3:
        print("usage: compare_dumps.py HOST_OUTPUT REFERENCE_OUTPUT", file=sys.stderr)
        return 2
    try:
        host, reference = dump_lines(sys.argv[1]), dump_lines(sys.argv[2])
    except (OSError, ValueError) as e:
        print(f"compare_dumps: {e}")
        return 2
    differing = [i for i in range(min(len(host), len(reference))) if host[i] != reference[i]]
    if not differing and len(host) == len(reference):
        print(f"dumps agree: {len(host)} lines")
        return 0
    print(f"dumps differ: {len(differing)} of {min(len(host), len(reference))} lines, "
          f"{len(host)} lines from the MS-ABI host, {len(reference)} from the stand-in host")
    for i in differing[:5]:
        print(f"line {i + 1}:\n  MS-ABI host: {host[i][:200]}\n  stand-in:    {reference[i][:200]}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
