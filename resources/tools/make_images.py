#!/usr/bin/env python3
"""Draws the program's icons and splash picture.

Icons named .svg are written straight into resources/images/; the PNG icons and
the splash bitmap are drawn as SVG sources under resources/tools/drawings/ and
rendered by the ostrel_rasterise tool (built from rasterise.cpp):

    cmake --build build --target ostrel_rasterise
    resources/tools/make_images.py build/resources/ostrel_rasterise
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)
IMAGES = os.path.join(RES, "images")
MEASURE = os.path.join(IMAGES, "measure")
DRAWINGS = os.path.join(HERE, "drawings")

INK = "#37474f"
BLUE = "#1e88e5"
RED = "#e53935"
GREEN = "#43a047"
AMBER = "#fb8c00"
GREY = "#90a4ae"


def svg(body, w=24, h=24):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
            'fill="none" stroke="%s" stroke-width="1.8" stroke-linecap="round" '
            'stroke-linejoin="round">\n%s\n</svg>\n' % (w, h, w, h, INK, body))


def eye(color=INK):
    return ('<path d="M2 12 C6 5 18 5 22 12 C18 19 6 19 2 12 Z" stroke="%s"/>'
            '<circle cx="12" cy="12" r="3" fill="%s" stroke="none"/>' % (color, color))


def slash(color=INK):
    return '<path d="M4 20 L20 4" stroke="%s" stroke-width="2.2"/>' % color


def arrow(direction, color=BLUE):
    shapes = {
        "up": "M12 3 L20 13 H15 V21 H9 V13 H4 Z",
        "down": "M12 21 L20 11 H15 V3 H9 V11 H4 Z",
        "left": "M3 12 L13 4 V9 H21 V15 H13 V20 Z",
        "right": "M21 12 L11 4 V9 H3 V15 H11 V20 Z",
    }
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="1"/>' % (shapes[direction], color, color)


def padlock(open_):
    shackle = "M8 11 V7 A4 4 0 0 1 16 7" + (" V5" if open_ else " V11")
    if open_:
        shackle = "M8 11 V7 A4 4 0 0 1 16 7"
    return ('<rect x="5" y="11" width="14" height="10" rx="2" fill="%s" stroke="%s"/>'
            '<path d="%s"/>' % (AMBER if open_ else INK, INK, shackle))


def floppy(extra=""):
    return ('<path d="M4 3 H17 L21 7 V21 H4 Z"/><rect x="8" y="3" width="8" height="5"/>'
            '<rect x="7" y="13" width="10" height="8" fill="%s" stroke="none" opacity="0.35"/>%s'
            % (BLUE, extra))


def camera_body(extra=""):
    return ('<path d="M3 8 H7 L9 5 H15 L17 8 H21 V19 H3 Z"/><circle cx="12" cy="13" r="3.5"/>' + extra)


def folder(extra=""):
    return '<path d="M3 6 H10 L12 8 H21 V19 H3 Z" fill="%s" fill-opacity="0.25"/>%s' % (AMBER, extra)


def line_style(dash):
    attr = ' stroke-dasharray="%s"' % dash if dash else ""
    return svg('<path d="M4 8 H60" stroke-width="2.5" stroke-linecap="butt"%s/>' % attr, 64, 16)


def gear():
    import math
    pts = []
    for i in range(16):
        a = math.pi * 2 * i / 16
        r = 10 if i % 2 == 0 else 7.5
        pts.append("%.2f,%.2f" % (12 + r * math.cos(a), 12 + r * math.sin(a)))
    return '<polygon points="%s"/><circle cx="12" cy="12" r="3"/>' % " ".join(pts)


def sun(color=AMBER):
    rays = "".join('<path d="M12 %d V%d" transform="rotate(%d 12 12)"/>' % (1, 4, a)
                   for a in range(0, 360, 45))
    return '<circle cx="12" cy="12" r="5" fill="%s" stroke="%s"/><g stroke="%s">%s</g>' % (color, color, color, rays)


def point(x, y, color=RED):
    return '<circle cx="%g" cy="%g" r="1.8" fill="%s" stroke="none"/>' % (x, y, color)


TOP_SVG = {
    "about": '<circle cx="12" cy="12" r="9"/><path d="M12 11 V17"/>' + point(12, 7.5, INK),
    "acstart": '<circle cx="12" cy="12" r="9"/><path d="M10 8 L16 12 L10 16 Z" fill="%s" stroke="%s"/>' % (GREEN, GREEN),
    "acstop": '<circle cx="12" cy="12" r="9"/><rect x="8.5" y="8.5" width="7" height="7" fill="%s" stroke="%s"/>' % (RED, RED),
    "close": '<path d="M6 6 L18 18 M18 6 L6 18" stroke-width="2.4"/>',
    "edf": '<path d="M3 16 L12 20 L21 16"/><path d="M3 12 L12 16 L21 12" stroke="%s"/><path d="M3 8 L12 4 L21 8 L12 12 Z" fill="%s" fill-opacity="0.3"/>' % (BLUE, BLUE),
    "evf": '<rect x="3" y="5" width="18" height="14" rx="2"/>' + '<circle cx="12" cy="12" r="4" stroke="%s"/>' % BLUE + point(12, 12, BLUE),
    "help": '<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5 A2.5 2.5 0 1 1 12 12 V14"/>' + point(12, 17, INK),
    "open": folder('<path d="M7 12 H21 L18 19 H3 Z" fill="%s" fill-opacity="0.5"/>' % AMBER),
    "qsave": floppy('<path d="M13 10 L10 15 H13 L11 20" stroke="%s"/>' % AMBER),
    "save": floppy(),
    "set": gear(),
    "tovikstart": '<rect x="3" y="3" width="18" height="18" rx="4"/><path d="M10 8 L16 12 L10 16 Z" fill="%s" stroke="%s"/>' % (GREEN, GREEN),
    "tovikstop": '<rect x="3" y="3" width="18" height="18" rx="4"/><rect x="8.5" y="8.5" width="7" height="7" fill="%s" stroke="%s"/>' % (RED, RED),
    "xy": '<path d="M12 2 V22 M2 12 H22 M12 2 L9 5 M12 2 L15 5 M22 12 L19 9 M22 12 L19 15 M12 22 L9 19 M12 22 L15 19 M2 12 L5 9 M2 12 L5 15" stroke="%s"/>' % BLUE,
}

TOP_PNG = {
    "advance": '<path d="M4 6 H20 M4 12 H20 M4 18 H20"/><circle cx="9" cy="6" r="2" fill="white"/><circle cx="15" cy="12" r="2" fill="white"/><circle cx="7" cy="18" r="2" fill="white"/>',
    "af": '<path d="M3 8 V3 H8 M16 3 H21 V8 M21 16 V21 H16 M8 21 H3 V16"/><circle cx="12" cy="12" r="4" stroke="%s"/>' % GREEN,
    "ai": '<rect x="6" y="6" width="12" height="12" rx="2"/><path d="M9 2 V6 M15 2 V6 M9 18 V22 M15 18 V22 M2 9 H6 M2 15 H6 M18 9 H22 M18 15 H22"/><circle cx="12" cy="12" r="2.5" fill="%s" stroke="none"/>' % BLUE,
    "aitool": '<rect x="4" y="4" width="12" height="12" rx="2"/><path d="M14 14 L21 21" stroke-width="2.6"/><circle cx="10" cy="10" r="2" fill="%s" stroke="none"/>' % GREY,
    "aitool_on": '<rect x="4" y="4" width="12" height="12" rx="2" fill="%s" fill-opacity="0.4"/><path d="M14 14 L21 21" stroke-width="2.6"/><circle cx="10" cy="10" r="2" fill="%s" stroke="none"/>' % (GREEN, GREEN),
    "bb": '<circle cx="12" cy="12" r="8"/><path d="M12 4 A8 8 0 0 0 12 20 Z" fill="%s"/>' % INK,
    "binning": '<rect x="3" y="3" width="18" height="18"/><path d="M12 3 V21 M3 12 H21" stroke="%s"/><rect x="3" y="3" width="9" height="9" fill="%s" fill-opacity="0.5" stroke="none"/>' % (GREY, BLUE),
    "bitdepth": '<path d="M3 21 H21"/><rect x="4" y="15" width="4" height="6" fill="%s"/><rect x="10" y="10" width="4" height="11" fill="%s"/><rect x="16" y="4" width="4" height="17" fill="%s"/>' % (GREY, BLUE, INK),
    "blacklevel": '<rect x="3" y="5" width="18" height="14"/><rect x="3" y="5" width="6" height="14" fill="%s" stroke="none"/><rect x="9" y="5" width="6" height="14" fill="%s" stroke="none"/>' % (INK, GREY),
    "bps": '<path d="M2 12 C5 4 8 4 10 12 S15 20 18 12 S21 6 22 8" stroke="%s"/>' % BLUE,
    "camera": camera_body(),
    "capture": camera_body('<circle cx="12" cy="13" r="1.5" fill="%s" stroke="none"/>' % RED),
    "cg": '<path d="M7 20 V6 M4 9 L7 5 L10 9"/><path d="M17 20 V10 M14 13 L17 9 L20 13" stroke="%s"/>' % BLUE,
    "classify": '<path d="M3 3 H11 L21 13 L13 21 L3 11 Z" fill="%s" fill-opacity="0.3"/>' % GREEN + point(7.5, 7.5, INK),
    "collapse": '<path d="M6 15 L12 9 L18 15" stroke-width="2.4"/>',
    "color": '<circle cx="9" cy="9" r="5" stroke="%s"/><circle cx="15" cy="9" r="5" stroke="%s"/><circle cx="12" cy="15" r="5" stroke="%s"/>' % (RED, GREEN, BLUE),
    "configuration": '<path d="M6 3 H15 L19 7 V21 H6 Z"/><path d="M9 11 H16 M9 14 H16 M9 17 H13"/>',
    "cooling": '<path d="M12 2 V22 M3.3 7 L20.7 17 M3.3 17 L20.7 7" stroke="%s"/><path d="M9 4 L12 6 L15 4 M9 20 L12 18 L15 20" stroke="%s"/>' % (BLUE, BLUE),
    "dfc": '<rect x="3" y="3" width="18" height="18" rx="2" fill="%s"/>' % INK + point(8, 9, "white") + point(15, 15, "white"),
    "dragMoveCursor": '<path d="M12 2 V22 M2 12 H22"/><path d="M12 2 L9 5 H15 Z M12 22 L9 19 H15 Z M2 12 L5 9 V15 Z M22 12 L19 9 V15 Z" fill="%s"/>' % INK,
    "expansion": '<path d="M6 9 L12 15 L18 9" stroke-width="2.4"/>',
    "exposure": '<rect x="3" y="3" width="18" height="18" rx="2"/><path d="M3 21 L21 3 V21 Z" fill="%s" stroke="none"/><path d="M6 8 H10 M8 6 V10"/><path d="M14 17 H18" stroke="white"/>' % INK,
    "ffc": '<rect x="3" y="3" width="18" height="18"/><path d="M3 9 H21 M3 15 H21 M9 3 V21 M15 3 V21" stroke="%s"/>' % GREY,
    "flip": '<path d="M12 3 V21" stroke-dasharray="2 2"/><path d="M9 6 L3 18 H9 Z" fill="%s"/><path d="M15 6 L21 18 H15 Z"/>' % BLUE,
    "folderx": folder('<path d="M10 11 L16 17 M16 11 L10 17" stroke="%s"/>' % RED),
    "fpnc": "".join(point(x, y, INK if (x + y) % 8 else BLUE) for x in (5, 9, 13, 17) for y in (5, 9, 13, 17)).replace('r="1.8"', 'r="1.2"') + '<rect x="2" y="2" width="20" height="20" rx="2"/>',
    "heat": '<path d="M12 2 C16 7 18 10 18 14 A6 6 0 0 1 6 14 C6 10 9 9 10 5 C11 8 12 9 12 9 Z" fill="%s" stroke="%s"/>' % (AMBER, RED),
    "hide": eye() + slash(),
    "hide_r": eye(GREY) + slash(RED),
    "histogram": '<path d="M3 21 H21"/>' + "".join('<rect x="%d" y="%d" width="2.5" height="%d" fill="%s" stroke="none"/>' % (3 + 3 * i, 21 - h, h, BLUE) for i, h in enumerate((3, 7, 12, 16, 10, 5))),
    "icon": '<circle cx="12" cy="12" r="10" fill="%s"/><circle cx="12" cy="12" r="6" fill="white" stroke="white"/><circle cx="12" cy="12" r="3" fill="%s" stroke="none"/>' % (INK, BLUE),
    "labelMoveCursor": '<path d="M5 4 H15 M10 4 V14"/><path d="M15 17 H23 M19 13 V21 M19 13 L17 15 M19 13 L21 15 M23 17 L21 15 M23 17 L21 19" stroke="%s"/>' % BLUE,
    "left": arrow("left"),
    "light": '<path d="M9 17 V15 C6 13 5 11 5 9 A7 7 0 0 1 19 9 C19 11 18 13 15 15 V17 Z" fill="%s" fill-opacity="0.5"/><path d="M9 20 H15"/>' % AMBER,
    "lightsource": '<circle cx="12" cy="13" r="5" fill="%s" fill-opacity="0.5"/><path d="M12 2 V5 M4 6 L6 8 M20 6 L18 8 M2 13 H5 M19 13 H22"/>' % AMBER,
    "line_dash_dot": None,
    "line_dash_dot_dot": None,
    "line_dashed": None,
    "line_dotted": None,
    "line_solid": None,
    "list": '<path d="M9 6 H21 M9 12 H21 M9 18 H21"/>' + point(4.5, 6, INK) + point(4.5, 12, INK) + point(4.5, 18, INK),
    "lock": padlock(False),
    "logo": '<circle cx="12" cy="12" r="10" stroke="%s" stroke-width="2.5"/><path d="M12 2 L15 12 L12 22 M2 12 L12 9 L22 12" stroke="%s"/><circle cx="12" cy="12" r="3" fill="%s" stroke="none"/>' % (INK, GREY, BLUE),
    "misc": point(5, 12, INK) + point(12, 12, INK) + point(19, 12, INK),
    "mode": '<rect x="2" y="7" width="20" height="10" rx="5"/><circle cx="17" cy="12" r="3.5" fill="%s" stroke="none"/>' % BLUE,
    "record_start": '<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="5" fill="%s" stroke="none"/>' % RED,
    "record_stop": '<circle cx="12" cy="12" r="9"/><rect x="8" y="8" width="8" height="8" fill="%s" stroke="none"/>' % RED,
    "res": '<rect x="6" y="6" width="12" height="12" stroke="%s"/><path d="M2 7 V2 H7 M17 2 H22 V7 M22 17 V22 H17 M7 22 H2 V17"/>' % GREY,
    "right": arrow("right"),
    "sample": '<path d="M9 2 H15 M10 2 V9 L4 20 H20 L14 9 V2"/><path d="M7 15 H17 L20 20 H4 Z" fill="%s" stroke="none"/>' % GREEN,
    "show": eye(),
    "show_r": eye(RED),
    "speed": '<path d="M3 17 A9 9 0 1 1 21 17"/><path d="M12 16 L17 9" stroke="%s" stroke-width="2.2"/>' % RED + point(12, 16, INK),
    "unlock": padlock(True),
    "unvisible": eye(GREY) + slash(GREY),
    "up": arrow("up"),
    "usm": '<path d="M12 3 L21 12 L12 21 L3 12 Z"/><path d="M12 3 L12 21 L3 12 Z" fill="%s" stroke="none"/>' % INK,
    "visible": eye(BLUE),
    "wb": '<circle cx="12" cy="12" r="8"/><path d="M12 4 A8 8 0 0 1 12 20 Z" fill="%s" stroke="none"/><path d="M12 4 V20"/>' % AMBER,
    "xy": TOP_SVG["xy"],
    "xydown": arrow("down", INK),
    "xyleft": arrow("left", INK),
    "xyright": arrow("right", INK),
    "xyup": arrow("up", INK),
}

LINE_DASH = {"line_solid": "", "line_dashed": "8 4", "line_dotted": "2.5 3",
             "line_dash_dot": "8 3 2.5 3", "line_dash_dot_dot": "8 3 2.5 3 2.5 3"}
PNG_SIZE = {"logo": (128, 128), "icon": (64, 64)}

S = 'stroke="%s"' % BLUE
MEASURE_SVG = {
    "angle": '<path d="M20 19 H4 L15 5" %s/>' % S + '<path d="M10 19 A6 6 0 0 0 7.7 14.3"/>',
    "angle1": '<path d="M20 19 H4 L15 5" %s/>' % S + point(20, 19) + point(4, 19) + point(15, 5),
    "angle2": '<path d="M3 19 L11 11 M13 19 L21 5" %s/>' % S + point(3, 19) + point(11, 11) + point(13, 19) + point(21, 5),
    "annulus": '<circle cx="12" cy="12" r="9" %s/><circle cx="12" cy="12" r="5" %s/>' % (S, S) + point(12, 12),
    "arbline": '<path d="M4 18 L20 6" %s/>' % S + point(4, 18) + point(20, 6),
    "arc": '<path d="M4 18 A10 10 0 0 1 20 18" %s/>' % S + point(4, 18) + point(12, 8) + point(20, 18),
    "arrow": '<path d="M4 20 L19 5 M19 5 H12 M19 5 V12" %s/>' % S,
    "calibration": '<rect x="2" y="8" width="20" height="8"/><path d="M6 8 V11 M10 8 V13 M14 8 V11 M18 8 V13" %s/>' % S,
    "circle": '<circle cx="12" cy="12" r="9" %s/>' % S + point(12, 12) + '<path d="M12 12 H21" stroke-dasharray="2 2"/>',
    "circle1": '<circle cx="12" cy="12" r="9" %s/>' % S + '<path d="M3 12 H21"/>' + point(3, 12) + point(21, 12),
    "circle2": '<circle cx="12" cy="12" r="9" %s/>' % S + point(3, 12) + point(17, 4.6) + point(17, 19.4),
    "circle3": '<circle cx="12" cy="12" r="9" %s/>' % S + point(12, 12) + point(21, 12),
    "curve": '<path d="M3 18 C7 4 13 22 21 6" %s/>' % S,
    "delete": '<path d="M4 6 H20 M9 6 V3 H15 V6 M6 6 L7 21 H17 L18 6"/><path d="M10 10 V17 M14 10 V17" stroke="%s"/>' % RED,
    "ellipse": '<ellipse cx="12" cy="12" rx="10" ry="6" %s/>' % S,
    "export": '<path d="M6 3 H14 L18 7 V21 H6 Z"/><path d="M12 10 V18 M9 15 L12 18 L15 15" %s/>' % S,
    "hline": '<path d="M3 12 H21" %s/>' % S + point(3, 12) + point(21, 12),
    "layerburn": '<path d="M3 15 L12 19 L21 15"/><path d="M3 10 L12 6 L21 10 L12 14 Z" fill="%s"/>' % AMBER,
    "layernorm": '<path d="M3 15 L12 19 L21 15"/><path d="M3 10 L12 6 L21 10 L12 14 Z" %s/>' % S,
    "parallel": '<path d="M3 8 H21" %s/><path d="M3 16 H21" %s/>' % (S, S),
    "point": '<path d="M12 4 V9 M12 15 V20 M4 12 H9 M15 12 H20"/>' + point(12, 12),
    "polygon": '<path d="M4 9 L12 3 L20 9 L17 20 H7 Z" %s/>' % S,
    "rectangle": '<rect x="3" y="6" width="18" height="12" %s/>' % S,
    "scalebar": '<path d="M3 14 H21 M3 10 V18 M21 10 V18"/><rect x="3" y="12" width="9" height="4" fill="%s" stroke="none"/>' % BLUE,
    "select": '<path d="M5 3 L5 19 L9 15 L12 21 L14.5 20 L11.5 14 L17 14 Z" fill="white"/>',
    "text": '<path d="M5 5 H19 M12 5 V20 M9 20 H15" %s stroke-width="2.2"/>' % S,
    "twoCircles": '<circle cx="7" cy="12" r="5" %s/><circle cx="17" cy="12" r="5" %s/>' % (S, S),
    "twoCircles1": '<circle cx="7" cy="12" r="5" %s/><circle cx="17" cy="12" r="5" %s/><path d="M7 12 H17" stroke-dasharray="2 2"/>' % (S, S) + point(7, 12) + point(17, 12),
    "twoCircles2": '<circle cx="7" cy="12" r="5" %s/><circle cx="17" cy="12" r="5" %s/><path d="M2 12 H22"/>' % (S, S),
    "twoParallel": '<path d="M3 6 H21 M3 10 H21" %s/><path d="M3 14 H21 M3 18 H21"/>' % S,
    "vline": '<path d="M12 3 V21" %s/>' % S + point(12, 3) + point(12, 21),
    "vtline": '<path d="M3 19 H21"/><path d="M12 19 V4" %s/><path d="M12 16 H15 V19"/>' % S,
    "vtline1": '<path d="M3 19 L21 11"/><path d="M10 16 L6.5 8" %s/>' % S + point(6.5, 8),
    "vtline2": '<path d="M3 19 H21"/><path d="M8 19 V5 M16 19 V9" %s/>' % S,
}

SPLASH = ('<svg xmlns="http://www.w3.org/2000/svg" width="480" height="270" viewBox="0 0 480 270">'
          '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#263238"/>'
          '<stop offset="1" stop-color="#1e88e5"/></linearGradient></defs>'
          '<rect width="480" height="270" fill="url(#g)"/>'
          '<g fill="none" stroke="white" stroke-opacity="0.85">'
          '<circle cx="140" cy="135" r="80" stroke-width="10"/><circle cx="140" cy="135" r="52" stroke-width="4"/>'
          '<circle cx="140" cy="135" r="24" fill="white" fill-opacity="0.25"/></g>'
          '<g stroke="white" stroke-width="6" stroke-linecap="round">'
          '<path d="M260 100 H420"/><path d="M260 135 H380" stroke-opacity="0.7"/>'
          '<path d="M260 170 H340" stroke-opacity="0.5"/></g></svg>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    for name, body in TOP_SVG.items():
        write(os.path.join(IMAGES, name + ".svg"), svg(body))
    for name, body in MEASURE_SVG.items():
        write(os.path.join(MEASURE, name + ".svg"), svg(body))
    jobs = []
    for name, body in TOP_PNG.items():
        source = os.path.join(DRAWINGS, name + ".svg")
        if name in LINE_DASH:
            write(source, line_style(LINE_DASH[name]))
            size = (64, 16)
        else:
            write(source, svg(body))
            size = PNG_SIZE.get(name, (32, 32))
        jobs += [source, os.path.join(IMAGES, name + ".png"), str(size[0]), str(size[1])]
    splash = os.path.join(DRAWINGS, "Ostrel.svg")
    write(splash, SPLASH)
    jobs += [splash, os.path.join(RES, "Ostrel.bmp"), "480", "270"]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run([tool] + jobs, check=True, env=env)
    print("%d svg, %d png" % (len(TOP_SVG) + len(MEASURE_SVG), len(TOP_PNG)))


if __name__ == "__main__":
    main()
