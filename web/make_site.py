#!/usr/bin/env python3
"""Writes the web page's folder, ready for any static web server and any
sub-path of it: the program (zop.js, zop.wasm) and the style under names
that carry a hash of their content (zop.<hash>.js, ...), so that no cache
ever mixes two versions; index.html, unhashed, naming them by relative URLs;
and service_worker.js, which keeps them for visits without the network.
Files of earlier builds (zop.<other hash>.*) are removed.

Usage: make_site.py PROGRAM_DIR PAGE_SOURCE_DIR OUTPUT_DIR
"""
import hashlib
import json
import os
import re
import sys

HASH_DIGITS = 12
OLD_FILE = re.compile(r"^zop(\.[0-9a-f]+)?\.(js|wasm|css)$")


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


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    program_dir, page_dir, output_dir = sys.argv[1:]
    files = {
        "zop.js": read(os.path.join(program_dir, "zop.js")),
        "zop.wasm": read(os.path.join(program_dir, "zop.wasm")),
        "zop.css": read(os.path.join(page_dir, "zop.css")),
    }
    names = {name: hashed_name(name, data) for name, data in files.items()}

    page = read(os.path.join(page_dir, "index.html")).decode("utf-8")
    page = replace_once(page, 'href="zop.css"', f'href="{names["zop.css"]}"')
    page = replace_once(page, 'src="zop.js" data-wasm="zop.wasm"',
                        f'src="{names["zop.js"]}" data-wasm="{names["zop.wasm"]}"')
    page = page.encode("utf-8")

    site = {"version": hashlib.sha256(page).hexdigest()[:HASH_DIGITS],
            "files": ["index.html"] + sorted(names.values())}
    worker = (f"var ZopSite = {json.dumps(site)};\n".encode("ascii") +
              read(os.path.join(page_dir, "service_worker.js")))

    os.makedirs(output_dir, exist_ok=True)
    for name in os.listdir(output_dir):
        if OLD_FILE.match(name) and name not in names.values():
            os.remove(os.path.join(output_dir, name))
    for name, data in files.items():
        write(os.path.join(output_dir, names[name]), data)
    write(os.path.join(output_dir, "index.html"), page)
    write(os.path.join(output_dir, "service_worker.js"), worker)


main()
