#!/usr/bin/env python3
"""Draws the program's icons and writes them as XPM images.

Each design is drawn on a unit square (0..1, y downward) and rasterised at
the sizes an icon needs; 16-colour images use the standard 16-colour
palette, 2-colour images black and white. The background stays
transparent ("None"). Run from this directory: ./make_icons.py
"""

PALETTE16 = {
    'k': '#000000', 'r': '#800000', 'g': '#008000', 'y': '#808000',
    'b': '#000080', 'm': '#800080', 'c': '#008080', 'l': '#C0C0C0',
    'd': '#808080', 'R': '#FF0000', 'G': '#00FF00', 'Y': '#FFFF00',
    'B': '#0000FF', 'M': '#FF00FF', 'C': '#00FFFF', 'w': '#FFFFFF',
}
# In two colours every dark colour becomes black, every light one white.
DARK = set('krgbmcdB')


class Canvas:
    def __init__(self, n):
        self.n = n
        self.px = [[' '] * n for _ in range(n)]

    def _c(self, v):
        return int(round(v * self.n))

    def rect(self, x0, y0, x1, y1, col):
        for y in range(max(0, self._c(y0)), min(self.n, max(self._c(y0) + 1, self._c(y1)))):
            for x in range(max(0, self._c(x0)), min(self.n, max(self._c(x0) + 1, self._c(x1)))):
                self.px[y][x] = col

    def box(self, x0, y0, x1, y1, fill, edge='k'):
        self.rect(x0, y0, x1, y1, edge)
        one = 1.0 / self.n
        self.rect(x0 + one, y0 + one, x1 - one, y1 - one, fill)

    def ellipse(self, cx, cy, rx, ry, col):
        for y in range(self.n):
            for x in range(self.n):
                u = ((x + 0.5) / self.n - cx) / rx
                v = ((y + 0.5) / self.n - cy) / ry
                if u * u + v * v <= 1.0:
                    self.px[y][x] = col

    def xpm(self, name, two_colour, mono_map=None):
        rows = self.px
        if two_colour:
            mono_map = mono_map or {}
            rows = [[' ' if p == ' ' else
                     mono_map.get(p, 'k' if p in DARK else 'w') for p in row]
                    for row in rows]
        used = sorted({p for row in rows for p in row if p != ' '})
        lines = ['"%d %d %d 1"' % (self.n, self.n, len(used) + 1), '"  c None"']
        pal = {'k': '#000000', 'w': '#FFFFFF'} if two_colour else PALETTE16
        lines += ['"%s c %s"' % (p, pal[p]) for p in used]
        lines += ['"%s"' % ''.join(row) for row in rows]
        return ('/* XPM */\nstatic const char *const %s[] = {\n' % name +
                ',\n'.join(lines) + '};\n')


def computer(c):
    # monitor with a blue screen, stand, system unit and keyboard
    c.box(0.12, 0.04, 0.88, 0.58, 'l')
    c.box(0.19, 0.10, 0.81, 0.50, 'b')
    c.rect(0.24, 0.16, 0.50, 0.20, 'C')
    c.rect(0.24, 0.25, 0.66, 0.29, 'C')
    c.rect(0.24, 0.34, 0.58, 0.38, 'C')
    c.rect(0.42, 0.58, 0.58, 0.64, 'd')
    c.box(0.06, 0.64, 0.94, 0.78, 'l')
    c.rect(0.62, 0.69, 0.86, 0.72, 'k')
    c.rect(0.14, 0.69, 0.18, 0.73, 'G')
    c.box(0.02, 0.82, 0.98, 0.96, 'w')
    for i in range(8):
        c.rect(0.08 + i * 0.11, 0.86, 0.14 + i * 0.11, 0.88, 'd')


def chip(c):
    # a processor: dark body, pins on all four sides, a notch
    for i in range(5):
        p = 0.22 + i * 0.13
        c.rect(p, 0.06, p + 0.07, 0.20, 'l')
        c.rect(p, 0.80, p + 0.07, 0.94, 'l')
        c.rect(0.06, p, 0.20, p + 0.07, 'l')
        c.rect(0.80, p, 0.94, p + 0.07, 'l')
    c.box(0.18, 0.18, 0.82, 0.82, 'd')
    c.ellipse(0.32, 0.32, 0.06, 0.06, 'k')
    c.rect(0.40, 0.46, 0.70, 0.54, 'w')


def memory(c):
    # a memory module: green board, black chips, gold contacts
    c.box(0.02, 0.26, 0.98, 0.72, 'g')
    for i in range(4):
        x = 0.08 + i * 0.23
        c.box(x, 0.34, x + 0.17, 0.56, 'k')
    for i in range(8):
        x = 0.07 + i * 0.11
        c.rect(x, 0.62, x + 0.06, 0.72, 'Y')
    c.rect(0.46, 0.64, 0.52, 0.73, ' ')


def disk(c):
    # a hard disk: grey case, platter, head arm and activity light
    c.box(0.06, 0.12, 0.94, 0.88, 'l')
    c.ellipse(0.46, 0.46, 0.30, 0.30, 'd')
    c.ellipse(0.46, 0.46, 0.08, 0.08, 'w')
    c.rect(0.62, 0.58, 0.82, 0.64, 'k')
    c.rect(0.78, 0.60, 0.84, 0.80, 'k')
    c.rect(0.14, 0.76, 0.22, 0.82, 'R')


def network_drive(c):
    # a drive case on a network cable with two hosts
    c.box(0.14, 0.04, 0.86, 0.56, 'l')
    c.rect(0.22, 0.14, 0.78, 0.20, 'd')
    c.rect(0.22, 0.26, 0.78, 0.32, 'd')
    c.rect(0.22, 0.44, 0.30, 0.50, 'G')
    c.rect(0.47, 0.56, 0.53, 0.74, 'k')
    c.rect(0.04, 0.74, 0.96, 0.80, 'k')
    c.box(0.02, 0.82, 0.28, 0.98, 'C')
    c.box(0.72, 0.82, 0.98, 0.98, 'C')


# Two-colour renderings that need other than the dark/light split: the
# memory module's board turns white so that its chips and contacts show.
MONO_MAP = {memory: {'g': 'w', 'Y': 'k'}}

# (file, C name, design, size, two colours)
IMAGES = [
    ('main64.xpm', 'xpmMain64', computer, 64, False),
    ('system32.xpm', 'xpmSystem32', chip, 32, False),
    ('memory32.xpm', 'xpmMemory32', memory, 32, False),
    ('memory16m.xpm', 'xpmMemory16m', memory, 16, True),
    ('memory20m.xpm', 'xpmMemory20m', memory, 20, True),
    ('memory32m.xpm', 'xpmMemory32m', memory, 32, True),
    ('memory40.xpm', 'xpmMemory40', memory, 40, False),
    ('local32.xpm', 'xpmLocal32', disk, 32, False),
    ('local16m.xpm', 'xpmLocal16m', disk, 16, True),
    ('remote32.xpm', 'xpmRemote32', network_drive, 32, False),
]

if __name__ == '__main__':
    for fname, cname, design, size, mono in IMAGES:
        c = Canvas(size)
        design(c)
        with open(fname, 'w') as f:
            f.write(c.xpm(cname, mono, MONO_MAP.get(design)))
