#!/usr/bin/python3
"""How clean and how sharp the squeeze onto a television's screen is, read back from the sprites tellura-compose saves.

Usage: squeeze_quality.py TELLURA_COMPOSE [WORK_FOLDER] [DEPTH]

For the Wall Mount screen box (99 x 68, two tiles) and the Cheap one (15 x 15) it prints:
  - aliasing: the RMS distance, in grey levels, of the screen's pixels from the flat grey that a picture too fine for
    the box should become, for 3-pixel stripes and for a zone plate whose rings are all finer than the box can show
    (as PNG at ten times the box, and as JPEGs of 6000 x 4000 and 1000 x 700 that the decoder reduces first), beside
    the same figure for the fixture squeezed by Pillow's LANCZOS (no filter can make a box's edge pixels flat grey
    when the few source pixels they stand for hold part of a stripe: on a 15-pixel box that weighs heavily);
  - sharpness: the PSNR between the sprite made from a detailed 6000 x 4000 photo and the sprite made from Pillow's
    LANCZOS squeeze of the same photo (the screen's pixels only; higher is closer).
DEPTH is the sprite's bits per pixel, 24 (the default, exact) or 8 (the default of the program, reduced to 256 colours).
Needs Pillow (Debian: python3-pil). The fixtures are drawn once into WORK_FOLDER (default: a temporary folder).
"""

import math
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

PHOTO = (6000, 4000)
BOXES = {
    "wall-mount": (["--edition", "superstar", "--television", "wall-mount", "--channel", "news"], ["left", "right"],
                   (99, 68)),
    "cheap": (["--edition", "superstar", "--television", "cheap", "--channel", "news"], [None], (15, 15)),
}


def stripes(size, width):
    """Vertical black and white stripes `width` pixels wide."""
    image = Image.new("L", size, 0)
    draw = ImageDraw.Draw(image)
    for x in range(width, size[0], 2 * width):
        draw.rectangle([x, 0, x + width - 1, size[1] - 1], fill=255)
    return image.convert("RGB")


def zone_plate(size, box):
    """Rings whose spatial frequency grows from twice the box's finest (its Nyquist frequency) at the centre to the
    picture's own finest at the corners: every ring is too fine for the box, so the ideal squeeze is flat grey."""
    w, h = size
    nyquist = 0.5 * min(box[0] / w, box[1] / h)
    f0 = 2 * nyquist
    corner = math.hypot(w / 2, h / 2)
    k = (0.5 - f0) / corner
    data = bytearray(w * h)
    for y in range(h):
        dy = y + 0.5 - h / 2
        for x in range(w):
            r = math.hypot(x + 0.5 - w / 2, dy)
            data[y * w + x] = int(127.5 + 127.5 * math.cos(2 * math.pi * (f0 * r + k * r * r / 2)))
    return Image.frombytes("L", size, bytes(data)).convert("RGB")


def detailed_photo(size):
    """Dead leaves: overlapping discs of every size and colour, the usual stand-in for a photograph's detail (edges at
    every scale), with some sensor grain."""
    rnd = random.Random(12)
    image = Image.new("RGB", size, (128, 128, 128))
    draw = ImageDraw.Draw(image)
    for _ in range(30000):
        r = 4 * (1 - rnd.random()) ** -0.9  # power-law sizes: many small discs, a few big
        r = min(r, 900)
        x, y = rnd.uniform(-r, size[0] + r), rnd.uniform(-r, size[1] + r)
        colour = tuple(rnd.randrange(256) for _ in range(3))
        draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)
    return image


DEPTH = "24"


def compose(tool, args, tile, picture, folder):
    command = [tool] + args + (["--tile", tile] if tile else []) + ["--depth", DEPTH, "--output-dir", folder, picture]
    path = subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip()
    return Image.open(path).convert("RGB").tobytes()


def screen_pixels(tool, args, tiles, picture, folder):
    return [compose(tool, args, tile, picture, folder) for tile in tiles]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    tool = os.path.abspath(sys.argv[1])
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="tellura-squeeze-")
    global DEPTH
    DEPTH = sys.argv[3] if len(sys.argv) > 3 else "24"
    os.makedirs(folder, exist_ok=True)
    out = os.path.join(folder, "out")
    os.makedirs(out, exist_ok=True)

    def fixture(name, make):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            image = make()
            image.save(path, quality=95) if path.endswith(".jpg") else image.save(path)
        return path

    photo = fixture("photo.jpg", lambda: detailed_photo(PHOTO))
    black = fixture("black.png", lambda: Image.new("RGB", (8, 8), (0, 0, 0)))
    white = fixture("white.png", lambda: Image.new("RGB", (8, 8), (255, 255, 255)))

    for name, (args, tiles, box) in BOXES.items():
        # The screen's pixels are those that differ between a black and a white picture.
        dark = screen_pixels(tool, args, tiles, black, out)
        light = screen_pixels(tool, args, tiles, white, out)
        mask = [[i for i in range(0, len(d), 3) if d[i:i + 3] != l[i:i + 3]] for d, l in zip(dark, light)]
        count = sum(len(m) for m in mask)

        def rms_from(picture, grey):
            sprites = screen_pixels(tool, args, tiles, picture, out)
            total = sum((s[i + c] - grey) ** 2 for s, m in zip(sprites, mask) for i in m for c in range(3))
            return math.sqrt(total / (3 * count))

        small = (box[0] * 10, box[1] * 10)
        rows = [
            ("3-pixel stripes, PNG %dx%d" % small, fixture("stripes-%s.png" % name, lambda: stripes(small, 3)), 127.5),
            ("3-pixel stripes, JPEG 6000x4000", fixture("stripes.jpg", lambda: stripes(PHOTO, 3)), 127.5),
            ("3-pixel stripes, JPEG 1000x700", fixture("stripes-1000.jpg", lambda: stripes((1000, 700), 3)), 127.5),
            ("zone plate, PNG %dx%d" % small, fixture("zone-%s.png" % name, lambda: zone_plate(small, box)), None),
            ("zone plate, JPEG 1000x700", fixture("zone-%s-1000.jpg" % name, lambda: zone_plate((1000, 700), box)),
             None),
        ]
        print("%s (%dx%d, %d screen pixels)" % (name, box[0], box[1], count))
        for label, path, grey in rows:
            if grey is None:
                image = Image.open(path).convert("L")
                grey = sum(image.getdata()) / (image.width * image.height)
            # The yardstick: the same fixture squeezed by Pillow's LANCZOS, then put on the screen by the composer.
            pillow = os.path.join(folder, "pillow-" + os.path.basename(path) + "-%s.png" % name)
            if not os.path.exists(pillow):
                Image.open(path).convert("RGB").resize(box, Image.LANCZOS).save(pillow)
            print("  aliasing, %-34s %5.2f grey levels RMS   (Pillow's LANCZOS: %5.2f)" %
                  (label + ":", rms_from(path, grey), rms_from(pillow, grey)))

        reference = os.path.join(folder, "pillow-%s.png" % name)
        if not os.path.exists(reference):
            Image.open(photo).convert("RGB").resize(box, Image.LANCZOS).save(reference)
        ours = screen_pixels(tool, args, tiles, photo, out)
        theirs = screen_pixels(tool, args, tiles, reference, out)
        error = sum((a[i + c] - b[i + c]) ** 2 for a, b, m in zip(ours, theirs, mask) for i in m for c in range(3))
        mse = error / (3 * count)
        psnr = float("inf") if mse == 0 else 10 * math.log10(255 ** 2 / mse)
        print("  detailed photo against Pillow's LANCZOS squeeze:  %5.2f dB PSNR" % psnr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
