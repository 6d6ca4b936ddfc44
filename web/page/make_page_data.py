#!/usr/bin/env python3
"""Writes the page's data, a module of its own (page_data.js), from the program's own tables: the font, the 8x16
glyph of every byte of code page 437, taken from GNU Unifont (Debian package
unifont, unifont.hex) for the characters that the code page table
(dos/code_page_437.h) gives each byte; and the sixteen colours of the
PC palette (dos/pc_palette.h); and the characters of the code page,
which the page needs for the UTF-8 copy of a print job, for the names in
a ZIP archive and for the screen's text; and the menu's keys of the files
(the MenuChoices table of reader/main_menu.cpp), by which the page's address
comes back to an article.

Usage: make_page_data.py UNIFONT_HEX CODE_PAGE_HEADER PALETTE_HEADER MENU_SOURCE OUTPUT_JS
"""
import json
import re
import sys

GLYPH_HEX_DIGITS = 32  # 16 rows of 8 pixels


def code_points(header):
    """The 256 characters of the CodePage437 table, byte 00h first."""
    text = open(header, encoding="utf-8").read()
    table = re.search(r"CodePage437\[256\]\s*=\s*\{(.*?)\};", text, re.S)
    if not table:
        sys.exit(f"{header}: no CodePage437 table")
    points = []
    for literal in re.findall(r"U'(\\x[0-9A-Fa-f]+|\\.|[^'\\])'", table.group(1)):
        if literal.startswith("\\x"):
            points.append(int(literal[2:], 16))
        elif literal.startswith("\\"):
            points.append(ord(literal[1]))
        else:
            points.append(ord(literal))
    if len(points) != 256:
        sys.exit(f"{header}: {len(points)} characters in CodePage437, not 256")
    return points


def palette(header):
    """The 16 colours of the PcPalette table, colour 0 first, as 0xRRGGBB."""
    text = open(header, encoding="utf-8").read()
    table = re.search(r"PcPalette\[16\]\s*=\s*\{(.*?)\};", text, re.S)
    colours = re.findall(r"0x[0-9A-Fa-f]{6}", table.group(1)) if table else []
    if len(colours) != 16:
        sys.exit(f"{header}: no PcPalette table of 16 colours")
    return colours


def menu_keys(source):
    """The menu's MenuChoices table as {file: key}."""
    text = open(source, encoding="utf-8").read()
    table = re.search(r"MenuChoices\[\]\s*=\s*\{(.*?)\};", text, re.S)
    choices = re.findall(r"\{'(.)',\s*\"([A-Z0-9.]+)\"\}", table.group(1)) if table else []
    if not choices:
        sys.exit(f"{source}: no MenuChoices table")
    return {file: key for key, file in choices}


def unifont_glyphs(hex_file):
    glyphs = {}
    for line in open(hex_file, encoding="ascii"):
        point, _, bitmap = line.strip().partition(":")
        glyphs[int(point, 16)] = bitmap
    return glyphs


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    glyphs = unifont_glyphs(sys.argv[1])
    points = code_points(sys.argv[2])
    rows = []
    for byte, point in enumerate(points):
        bitmap = glyphs.get(point)
        if bitmap is None or len(bitmap) != GLYPH_HEX_DIGITS:
            sys.exit(f"Unifont has no 8x16 glyph for U+{point:04X} (byte {byte:02X}h)")
        rows.append(bitmap.lower())
    menu = menu_keys(sys.argv[4])
    with open(sys.argv[5], "w", encoding="ascii") as out:
        out.write("// The glyphs of code page 437, 8x16 pixels, one byte a row, byte 00h first:\n")
        out.write("// from GNU Unifont (GPL-2+, Debian package unifont), made by make_page_data.py.\n")
        out.write('export const Glyphs = "')
        out.write("".join(rows))
        out.write('";\n')
        out.write("// The PC's sixteen colours as 0xRRGGBB, colour 0 first.\n")
        out.write("export const Palette = [" + ", ".join(palette(sys.argv[3])) + "];\n")
        out.write("// The character of every byte of code page 437, byte 00h first.\n")
        out.write("export const CodePage = " + json.dumps("".join(map(chr, points))) + ";\n")
        out.write("// The key that opens each file at the menu.\n")
        out.write("export const MenuKeys = " + json.dumps(menu) + ";\n")


main()
