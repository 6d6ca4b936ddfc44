#!/usr/bin/env python3
"""Writes the web page's folder, ready for any static web server and any
sub-path of it: the program (zop.js, zop.wasm), the style and the page's
modules, each under a name that carries a hash of its content
(page.<hash>.js, ...), so that no cache ever mixes two versions; index.html,
unhashed, naming them by relative URLs, the modules through an import map;
and service_worker.js, which keeps them for visits without the network.
The modules are the entry's and those it imports, found from the entry on
in the page's folder, the folder of the data made at build time and the
program's. Files of earlier builds (<name>.<other hash>.*) are removed.

Usage: make_site.py PROGRAM_DIR PAGE_SOURCE_DIR PAGE_DATA_DIR OUTPUT_DIR ENTRY
       (ENTRY: main.js for the page readers get, test_page.js for the tests')
"""
import hashlib
import json
import os
import re
import sys

HASH_DIGITS = 12
OLD_FILE = re.compile(r"^[a-z0-9_]+\.[0-9a-f]{%d}\.(js|wasm|css)$" % HASH_DIGITS)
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


def modules(entry, folders):
    """The entry and every module it imports, name: bytes."""
    found, waiting = {}, [entry]
    while waiting:
        name = waiting.pop()
        if name in found:
            continue
        places = [os.path.join(folder, name) for folder in folders if os.path.exists(os.path.join(folder, name))]
        if len(places) != 1:
            sys.exit(f"{name}: in {len(places)} of the folders {', '.join(folders)}, not in one")
        found[name] = read(places[0])
        waiting += [a or b for a, b in IMPORT.findall(found[name].decode("utf-8"))]
    return found


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    program_dir, page_dir, data_dir, output_dir, entry = sys.argv[1:]
    files = modules(entry, [program_dir, page_dir, data_dir])
    files["zop.wasm"] = read(os.path.join(program_dir, "zop.wasm"))
    files["zop.css"] = read(os.path.join(page_dir, "zop.css"))
    names = {name: hashed_name(name, data) for name, data in files.items()}
    imports = {f"./{name}": f"./{names[name]}" for name in sorted(files) if name.endswith(".js")}

    page = read(os.path.join(page_dir, "index.html")).decode("utf-8")
    page = replace_once(page, 'href="zop.css"', f'href="{names["zop.css"]}"')
    page = replace_once(page, '<script type="module" src="main.js" data-wasm="zop.wasm"></script>',
                        '<script type="importmap">' + json.dumps({"imports": imports}) + '</script>\n'
                        f'<script type="module" src="{names[entry]}" data-wasm="{names["zop.wasm"]}"></script>')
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
