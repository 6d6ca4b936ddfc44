#!/usr/bin/env python3
"""Writes the web page's folder, ready for any static web server and any
sub-path of it: the program (zop.js, zop.wasm), the style and the page's
modules, each under a name that carries a hash of its content
(page.<hash>.js, ...), so that no cache ever mixes two versions; index.html,
unhashed, naming them by relative URLs, the modules through an import map;
the web-app manifest and its icons (the title's yellow Z on the PC's blue,
drawn from the page's own glyphs), favicon.ico (the same Z, unhashed, where
browsers look for it; index.html holds it inline, as a data: URL, since the
browser asks for a page's icon anew each time its address changes, and the
address follows every page turn); and service_worker.js, which keeps them all for
visits without the network.
The modules are the entry's and those it imports, found from the entry on
in the page's folder, the folder of the data made at build time and the
program's. Files of earlier builds (<name>.<other hash>.*) are removed.

Usage: make_site.py PROGRAM_DIR PAGE_SOURCE_DIR PAGE_DATA_DIR OUTPUT_DIR ENTRY
       (ENTRY: main.js for the page readers get, test_page.js for the tests')
"""
import base64
import hashlib
import json
import os
import re
import struct
import sys
import zlib

HASH_DIGITS = 12
OLD_FILE = re.compile(r"^[a-z0-9_-]+\.[0-9a-f]{%d}\.(js|wasm|css|png|webmanifest)$" % HASH_DIGITS)
IMPORT = re.compile(r'^(?:import|export)\b[^;"]*?\bfrom\s+"\./([a-z0-9_]+\.js)"|^import\s+"\./([a-z0-9_]+\.js)"',
                    re.M)


def read(path):
    with open(path, "rb") as source:
        return source.read()


def write(path, data):
    partial = path + ".partial"
    with open(partial, "wb") as out:
        out.write(data)
    os.replace(partial, path)


def hashed_name(name, data):
    stem, dot, extension = name.rpartition(".")
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:HASH_DIGITS]}{dot}{extension}"


def replace_once(text, old, new):
    if text.count(old) != 1:
        sys.exit(f"index.html: expected {old!r} once")
    return text.replace(old, new)


# The icons: the title's Z (yellow, colour 14) on blue (colour 1), its inked
# pixels scaled to fill this share of the square.
ICON_SIZES = (192, 512)
FAVICON_SIZE = 32
ICON_GLYPH, ICON_INK, ICON_PAPER, ICON_FILL = 0x5A, 14, 1, 0.6
GLYPH_ROWS = 16
NAME, SHORT_NAME = "ZOP: Zantrel Oskin Pelvane, issue 7", "ZOP"


def page_data(data_dir):
    """The glyph rows (a list of 256 lists of 16 bytes) and the palette, from page_data.js."""
    text = read(os.path.join(data_dir, "page_data.js")).decode("ascii")
    hex_digits = re.search(r'Glyphs = "([0-9a-f]+)"', text).group(1)
    rows = bytes.fromhex(hex_digits)
    glyphs = [list(rows[at:at + GLYPH_ROWS]) for at in range(0, len(rows), GLYPH_ROWS)]
    palette = [int(colour, 16) for colour in re.findall(r"0x[0-9A-Fa-f]{6}", re.search(r"Palette = \[(.*?)\]", text).group(1))]
    return glyphs, palette


def png(size, pixel):
    """A square RGB PNG, pixel(x, y) -> 0xRRGGBB."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + b"".join(pixel(x, y).to_bytes(3, "big") for x in range(size)) for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(glyphs, palette, size):
    """The glyph's inked pixels, scaled by a whole factor and centred on the square."""
    glyph = glyphs[ICON_GLYPH]
    inked = [(x, y) for y in range(GLYPH_ROWS) for x in range(8) if glyph[y] & 0x80 >> x]
    left, right = min(x for x, _ in inked), max(x for x, _ in inked) + 1
    top, bottom = min(y for _, y in inked), max(y for _, y in inked) + 1
    scale = max(1, int(size * ICON_FILL) // max(right - left, bottom - top))
    x0 = (size - (right - left) * scale) // 2 - left * scale
    y0 = (size - (bottom - top) * scale) // 2 - top * scale

    def pixel(x, y):
        gx, gy = (x - x0) // scale, (y - y0) // scale
        on = 0 <= gx < 8 and 0 <= gy < GLYPH_ROWS and x >= x0 and y >= y0 and glyph[gy] & 0x80 >> gx
        return palette[ICON_INK] if on else palette[ICON_PAPER]
    return png(size, pixel)


def favicon(image):
    """An ICO file that holds one PNG image of FAVICON_SIZE pixels."""
    return (struct.pack("<HHH", 0, 1, 1) +
            struct.pack("<BBBBHHII", FAVICON_SIZE, FAVICON_SIZE, 0, 0, 1, 32, len(image), 6 + 16) + image)


def manifest(names, palette):
    return json.dumps({
        "name": NAME, "short_name": SHORT_NAME, "start_url": "./", "scope": "./", "display": "standalone",
        "background_color": "#%06x" % palette[0], "theme_color": "#%06x" % palette[ICON_PAPER],
        "icons": [{"src": names[f"icon-{size}.png"], "sizes": f"{size}x{size}", "type": "image/png"}
                  for size in ICON_SIZES],
    }, indent=1).encode("utf-8")


def without_comment_lines(text):
    """The module without its lines that hold a comment alone (// ..., and
    /* ... */ blocks that start and end a line of their own): about a tenth
    of what the page loads, gzipped. A line that mixes a comment with code,
    or a block that does not end a line, is kept as it is."""
    kept, block = [], []
    for line in text.split("\n"):
        bare = line.strip()
        if block:
            block.append(line)
            if "*/" in bare:
                if not (bare.endswith("*/") and bare.count("*/") == 1):
                    kept += block
                block = []
            continue
        alone = (bare.startswith("//") and "*/" not in bare or
                 bare.startswith("/*") and bare.endswith("*/") and bare.count("*/") == 1)
        if bare.startswith("/*") and "*/" not in bare:
            block = [line]
        elif not alone:
            kept.append(line)
    return "\n".join(kept + block)


def modules(entry, folders):
    """The entry and every module it imports, name: bytes; the page's own
    (all but the program's zop.js) without their comment lines."""
    found, waiting = {}, [entry]
    while waiting:
        name = waiting.pop()
        if name in found:
            continue
        places = [os.path.join(folder, name) for folder in folders if os.path.exists(os.path.join(folder, name))]
        if len(places) != 1:
            sys.exit(f"{name}: in {len(places)} of the folders {', '.join(folders)}, not in one")
        text = read(places[0]).decode("utf-8")
        found[name] = (text if name == "zop.js" else without_comment_lines(text)).encode("utf-8")
        waiting += [a or b for a, b in IMPORT.findall(text)]
    return found


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    program_dir, page_dir, data_dir, output_dir, entry = sys.argv[1:]
    files = modules(entry, [program_dir, page_dir, data_dir])
    files["zop.wasm"] = read(os.path.join(program_dir, "zop.wasm"))
    files["zop.css"] = read(os.path.join(page_dir, "zop.css"))
    glyphs, palette = page_data(data_dir)
    for size in ICON_SIZES:
        files[f"icon-{size}.png"] = icon(glyphs, palette, size)
    names = {name: hashed_name(name, data) for name, data in files.items()}
    files["manifest.webmanifest"] = manifest(names, palette)
    names["manifest.webmanifest"] = hashed_name("manifest.webmanifest", files["manifest.webmanifest"])
    imports = {f"./{name}": f"./{names[name]}" for name in sorted(files) if name.endswith(".js")}

    page = read(os.path.join(page_dir, "index.html")).decode("utf-8")
    page = replace_once(page, 'href="zop.css"', f'href="{names["zop.css"]}"')
    favicon_image = icon(glyphs, palette, FAVICON_SIZE)
    page = replace_once(page, 'href="favicon.ico"',
                        'href="data:image/png;base64,' + base64.b64encode(favicon_image).decode("ascii") + '"')
    page = replace_once(page, 'href="manifest.webmanifest"', f'href="{names["manifest.webmanifest"]}"')
    # Every module and the program are asked for at once, rather than each
    # module when the one before it has come and named it.
    preloads = "".join(f'<link rel="modulepreload" href="{names[name]}">\n'
                       for name in sorted(files) if name.endswith(".js") and name != entry)
    page = replace_once(page, '<script type="module" src="main.js" data-wasm="zop.wasm"></script>',
                        '<script type="importmap">' + json.dumps({"imports": imports}) + '</script>\n' +
                        f'<link rel="preload" href="{names["zop.wasm"]}" as="fetch" crossorigin>\n' + preloads +
                        f'<script type="module" src="{names[entry]}" data-wasm="{names["zop.wasm"]}"></script>')
    page = page.encode("utf-8")

    named = sorted(name for name in names.values() if name.encode("utf-8") in page)
    site = {"version": hashlib.sha256(page).hexdigest()[:HASH_DIGITS],
            "files": ["index.html", "favicon.ico"] + sorted(names.values()), "named": named}
    worker = (f"var ZopSite = {json.dumps(site)};\n".encode("ascii") +
              read(os.path.join(page_dir, "service_worker.js")))

    os.makedirs(output_dir, exist_ok=True)
    for name in os.listdir(output_dir):
        if OLD_FILE.match(name) and name not in names.values():
            os.remove(os.path.join(output_dir, name))
    for name, data in files.items():
        write(os.path.join(output_dir, names[name]), data)
    write(os.path.join(output_dir, "index.html"), page)
    write(os.path.join(output_dir, "favicon.ico"), favicon(favicon_image))
    write(os.path.join(output_dir, "service_worker.js"), worker)


main()
