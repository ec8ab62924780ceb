#!/usr/bin/python3
"""Makes the crafted files in fuzz/ that cost a decoder far more than their size: tiny files that once kept the
program busy for many seconds or took hundreds of megabytes before they were opened or refused. Plain Python, no
modules to install. Run it in this folder (make-fixtures.sh does).
"""

import os
import struct


def segment(marker, payload):
    """A JPEG marker segment: the marker, its length (which counts itself) and its payload."""
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def entropy_bits(bits):
    """Bits as entropy-coded bytes: padded with ones, and a 0x00 stuffed after every 0xff."""
    bits += "1" * (-len(bits) % 8)
    out = bytearray()
    for at in range(0, len(bits), 8):
        out.append(int(bits[at:at + 8], 2))
        if out[-1] == 0xFF:
            out.append(0x00)
    return bytes(out)


def progressive_grey(size, scans, whole_scans=False, broken_comment_at=None):
    """A progressive grey JPEG whose frame claims `size` × `size` pixels in `scans` scans: a DC scan, then scans that
    refine every AC coefficient. A progressive decoder keeps every coefficient of the whole picture (size² / 64 blocks
    of 128 bytes) and walks all of them in every scan, whatever scale it is shown at.

    The scans hold one byte each, after which libjpeg skips the rest of the scan's blocks cheaply, or with
    `whole_scans` runs of 32767 empty blocks that cover every block, which libjpeg refines one by one, seven times
    dearer. With `broken_comment_at`, a comment whose length field says 0 stands in front of that scan (counted from
    1): libjpeg steps over such a marker and decodes every scan after it, so the check that counts the scans must not
    stop there."""
    quantisation = segment(0xDB, b"\x00" + bytes([1] * 64))
    frame = segment(0xC2, struct.pack(">BHHB", 8, size, size, 1) + b"\x01\x11\x00")
    # One code of one bit in each table: category 0 for the DC; for the AC the end of a run of 2^14 blocks and more
    # (14 bits follow it), which also ends a block at once in a scan with too little data.
    one_code = bytes([1] + [0] * 15)
    tables = segment(0xC4, b"\x00" + one_code + b"\x00" + b"\x10" + one_code + b"\xe0")
    blocks = ((size + 7) // 8) ** 2
    refine_data = entropy_bits(("0" + "1" * 14) * -(-blocks // 32767)) if whole_scans else b"\x00"
    dc_scan = segment(0xDA, b"\x01\x01\x00\x00\x00\x00") + b"\x00"
    refine = segment(0xDA, b"\x01\x01\x00\x01\x3f\x10") + refine_data  # bit 0 of bands 1..63
    body = [dc_scan] + [refine] * (scans - 1)
    if broken_comment_at is not None:
        body.insert(broken_comment_at - 1, b"\xff\xfe\x00\x00")
    return b"\xff\xd8" + quantisation + frame + tables + b"".join(body) + b"\xff\xd9"


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    fixtures = {
        "fuzz/jpeg-4096x4096-grey-1500-scans-behind-empty-comment.jpg":
            progressive_grey(4096, 1500, whole_scans=True, broken_comment_at=11),
        "fuzz/jpeg-16384x16384-grey-500-scans.jpg": progressive_grey(16384, 500),
    }
    for name, data in fixtures.items():
        with open(name, "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
