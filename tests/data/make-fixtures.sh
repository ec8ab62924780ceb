#!/bin/sh
# Makes the small picture files the compositing tests read. Each is named after what it shows.
# Needs ImageMagick (convert) and Python 3 with Pillow (Debian: imagemagick, python3-pil). Run it in this folder.
set -eu
cd "$(dirname "$0")"
PYTHON=/usr/bin/python3

# ImageMagick's built-in 70 × 46 photograph, in the formats the program opens.
convert rose: rose.png
convert rose: -quality 92 rose.jpg
convert rose: rose.gif
convert rose: -define bmp:format=bmp3 bmp3:rose.bmp

# A PNG that carries a JPEG's name: the decoder must go by the content.
cp rose.png png-named.jpg

# A JPEG cut off in the middle of its picture data, as after an interrupted download.
head -c 1500 rose.jpg > truncated.jpg

# A text file named like a picture, and an empty "picture".
printf 'These are my notes, not a picture.\n' > not-a-picture.jpg
: > empty.bmp

# Two frames, red then blue: only the first one is shown.
convert -size 12x8 xc:red xc:blue -set delay 50 -loop 0 animated.gif

# The object tool exports its sprites as run-length encoded 8-bit bitmaps; rle8.png holds the same pixels.
convert -size 40x24 gradient:'#102030-#f0c080' -colors 12 +dither -type Palette -compress RLE bmp3:rle8.bmp
convert rle8.bmp rle8.png

"$PYTHON" - <<'PY'
import struct, zlib
from PIL import Image

# A JPEG stored 400 wide and 240 high whose EXIF orientation (6) says: turn a quarter clockwise to show it. Stored,
# the top-left quarter is red, the top-right quarter green and the bottom half blue; shown upright (240 × 400) the red
# is at the top right, the green at the bottom right and the blue on the left.
im = Image.new("RGB", (400, 240), (0, 0, 255))
im.paste((255, 0, 0), (0, 0, 200, 120))
im.paste((0, 255, 0), (200, 0, 400, 120))
exif = Image.Exif()
exif[0x0112] = 6
im.save("exif-rotate-90.jpg", quality=90, exif=exif.tobytes())

# Headers that promise far more pixels than any real picture, in front of almost no data: decompression bombs.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
ihdr = struct.pack(">IIBBBBB", 100000, 100000, 8, 2, 0, 0, 0)
idat = zlib.compress(b"\0" * 1024)
with open("bomb-header.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) + chunk(b"IEND", b""))

# The rose JPEG with its frame header changed to claim 65000 × 65000 pixels.
data = bytearray(open("rose.jpg", "rb").read())
sof = next(i for i in range(len(data) - 1) if data[i] == 0xFF and data[i + 1] in (0xC0, 0xC1, 0xC2))
data[sof + 5:sof + 9] = struct.pack(">HH", 65000, 65000)
open("bomb-header.jpg", "wb").write(bytes(data))

# A GIF whose screen and frame claim 65535 × 65535 pixels, with one tiny block of picture data.
gif = b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
gif += b"\x2c" + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02\x4c\x01\x00\x3b"
open("bomb-header.gif", "wb").write(gif)
PY

# The crafted files in fuzz/ that cost a decoder far more than their size.
"$PYTHON" make-fuzz-fixtures.py
