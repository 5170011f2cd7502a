#!/usr/bin/env python3
"""Draws the glyph buttons' stock pictures as XPM files.

Each picture is a bitmap holding two images side by side: the normal one and a greyed one
for a disabled button. The shapes are described here in pixel coordinates and rasterised by
sampling, so the files can be drawn again after a change: run this script in its folder.
"""

import math
import pathlib

WIDTH = 18
SAMPLES = 4  # per pixel and axis

NONE = "None"
GREY = "#808080"
WHITE = "#FFFFFF"


def segment(x0, y0, x1, y1, radius):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)
        t = max(0.0, min(1.0, t))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= radius * radius
    return inside


def polyline(points, radius):
    parts = [segment(*points[i], *points[i + 1], radius) for i in range(len(points) - 1)]
    return lambda x, y: any(part(x, y) for part in parts)


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ring(cx, cy, radius, half_width, start=0.0, end=360.0):
    def inside(x, y):
        distance = math.hypot(x - cx, y - cy)
        if abs(distance - radius) > half_width:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
        return start <= angle <= end
    return inside


def box(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s1, s2, s3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def rasterise(shape, height):
    """The pixels more than half covered by the shape."""
    covered = set()
    step = 1.0 / SAMPLES
    for py in range(height):
        for px in range(WIDTH):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if shape(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                        hits += 1
            if hits * 2 > SAMPLES * SAMPLES:
                covered.add((px, py))
    return covered


def paint(layers, height):
    """Layers are (shape, fill, outline); later layers cover earlier ones."""
    image = [[NONE] * WIDTH for _ in range(height)]
    for shape, fill, outline in layers:
        pixels = rasterise(shape, height)
        if outline:
            for (px, py) in pixels:
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        x, y = px + dx, py + dy
                        if 0 <= x < WIDTH and 0 <= y < height and (x, y) not in pixels:
                            image[y][x] = outline
        for (px, py) in pixels:
            image[py][px] = fill
    return image


def greyed(image):
    """The embossed look of a disabled picture: the shape in grey over a white copy of it
    one pixel down and right."""
    height = len(image)
    out = [[NONE] * WIDTH for _ in range(height)]
    for y in range(height):
        for x in range(WIDTH):
            if image[y][x] != NONE and x + 1 < WIDTH and y + 1 < height:
                out[y + 1][x + 1] = WHITE
    for y in range(height):
        for x in range(WIDTH):
            if image[y][x] != NONE:
                out[y][x] = GREY
    return out


def write_xpm(path, name, normal):
    height = len(normal)
    disabled = greyed(normal)
    rows = [normal[y] + disabled[y] for y in range(height)]
    colours = sorted({c for row in rows for c in row}, key=lambda c: (c != NONE, c))
    keys = ".abcdefghijklmnopqrstuvwxyz"
    code = {colour: keys[i] for i, colour in enumerate(colours)}
    lines = ["/* XPM */", f"static const char* {name}[] = {{",
             f'"{2 * WIDTH} {height} {len(colours)} 1",']
    lines += [f'"{code[c]} c {c}",' for c in colours]
    lines += ['"' + "".join(code[c] for c in row) + '",' for row in rows]
    lines[-1] = lines[-1].rstrip(",")
    lines.append("};")
    path.write_text("\n".join(lines) + "\n")


GREEN = ("#00C000", "#005000")
RED = ("#FF0000", "#800000")
BLUE = ("#0000FF", "#000080")


def tick(dx=0.0, dy=0.0, radius=1.2):
    return polyline([(3.5 + dx, 9.5 + dy), (7 + dx, 13 + dy), (14.5 + dx, 4.5 + dy)], radius)


def cross(inset, radius):
    low, high = inset, 18 - inset
    return union(segment(low, low, high, high, radius), segment(high, low, low, high, radius))


GLYPHS = {
    "bbok": ([(tick(), *GREEN)], 18),
    "bbyes": ([(tick(radius=1.5), *GREEN)], 18),
    "bbcancel": ([(cross(4.5, 1.3), *RED)], 18),
    "bbabort": ([(cross(3.5, 1.1), *RED)], 18),
    "bbno": ([(union(ring(9, 9, 6.3, 0.8), segment(4.6, 4.6, 13.4, 13.4, 0.8)), *RED)], 18),
    "bbhelp": ([(union(ring(9, 6.5, 3.3, 1.1, 0, 200), segment(12.3, 6.5, 9, 10.5, 1.1),
                       segment(9, 10.5, 9, 11.8, 1.1), disc(9, 15, 1.3)), *BLUE)], 18),
    "bbclose": ([(box(5, 2, 13, 16), "#808000", "#000000"),
                 (box(1, 16, 17, 17), "#000000", None),
                 (disc(11, 9.5, 1.1), "#FFFF00", None)], 18),
    "bbretry": ([(union(ring(9, 9.5, 5.5, 0.9, 70, 360),
                        triangle((11.5, 9.5), (17.5, 9.5), (14.5, 5))), *GREEN)], 18),
    "bbignore": ([(union(disc(10, 3, 1.7), segment(10, 5, 8.5, 10.5, 1.0),
                         polyline([(5, 9), (9.5, 6), (13, 8.5)], 0.8),
                         polyline([(8.5, 10.5), (6, 13), (4, 16)], 0.9),
                         polyline([(8.5, 10.5), (11.5, 13), (13.5, 16)], 0.9)), *GREEN)], 18),
    "bball": ([(union(polyline([(2, 8), (4.5, 10.5), (9.5, 3)], 0.9),
                      polyline([(7, 13), (9.5, 15.5), (16, 6.5)], 0.9)), *GREEN)], 19),
}


def main():
    folder = pathlib.Path(__file__).resolve().parent
    for name, (layers, height) in GLYPHS.items():
        write_xpm(folder / f"{name}.xpm", name, paint(layers, height))


if __name__ == "__main__":
    main()
