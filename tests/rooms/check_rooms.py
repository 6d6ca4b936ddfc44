#!/usr/bin/env python3
"""Holds every include of the program's rooms to the rules their CMake files
state (cmake/rooms.cmake): a room includes its own headers and those of the
rooms it USES, and besides the C++ standard library only the platform headers
it names in HEADERS. A room may hold rooms of its own (terminal/screen in
terminal/): a file belongs to the deepest room whose folder holds it, and an
include to the deepest room whose folder its path begins with. The rooms' USES
must not form a circle. The page of the browser edition (web/page/) holds no
C++, and its modules import only one another: by "./name.js", a module there
or one made at build time that a declaration there (name.d.ts) describes; none
imports the test build's entry (test_page.js).

Usage: check_rooms.py SOURCE_DIR   (exit 0: all hold; 1: a list of breaks)
"""
import pathlib
import re
import sys

# The C++ standard library's headers, and the C library's in their C++ form.
STANDARD_HEADERS = set("""
algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
climits clocale cmath compare concepts csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib
cstring ctime cwchar deque exception functional initializer_list iomanip ios iosfwd iostream
istream iterator limits list map memory new numeric optional ostream queue random ratio
set span sstream stdexcept string string_view tuple type_traits typeinfo unordered_map
unordered_set utility variant vector version
""".split())

ROOM_CALL = re.compile(r"zop_room(?:_program)?\(\s*([\w/]+)(.*?)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
PAGE = "web/page"
PAGE_TEST_ENTRY = "test_page.js"
IMPORT = re.compile(r'^\s*(?:import|export)\b[^;"]*?\bfrom\s+"([^"]+)"|^\s*import\s*\(?\s*"([^"]+)"', re.M)
PAGE_MODULE = re.compile(r"^\./([a-z0-9_]+)\.js$")


def room_rules(source_dir):
    rules = {}
    cmake_files = sorted(source_dir.glob("*/CMakeLists.txt")) + sorted(source_dir.glob("*/*/CMakeLists.txt"))
    for cmake_file in cmake_files:
        for name, body in ROOM_CALL.findall(cmake_file.read_text()):
            words = re.sub(r"#.*", "", body).split()
            sections, current = {"USES": [], "HEADERS": [], "SOURCES": [], "TARGET": []}, None
            for word in words:
                if word in sections:
                    current = word
                elif current:
                    sections[current].append(word)
            rules[name] = {"uses": set(sections["USES"]), "headers": set(sections["HEADERS"])}
    return rules


def owner(path, rules):
    """The deepest room whose folder the path (a/b/c.h) lies in, or None."""
    parts = path.split("/")
    for length in range(len(parts) - 1, 0, -1):
        room = "/".join(parts[:length])
        if room in rules:
            return room
    return None


def circles(rules):
    found = []

    def visit(room, path):
        for used in sorted(rules.get(room, {}).get("uses", ())):
            if used in path:
                found.append(" -> ".join(path[path.index(used):] + [used]))
            else:
                visit(used, path + [used])

    for room in sorted(rules):
        visit(room, [room])
    return sorted(set(found))


def breaks(source_dir, rules):
    found = []
    for room, rule in sorted(rules.items()):
        allowed_rooms = rule["uses"] | {room}
        any_header = "ANY" in rule["headers"]
        for path in sorted((source_dir / room).rglob("*")):
            where = path.relative_to(source_dir)
            if path.suffix not in (".cpp", ".h") or owner(where.as_posix(), rules) != room:
                continue
            for kind, header in INCLUDE.findall(path.read_text(errors="replace")):
                included = owner(header, rules)
                if kind == '"' and ".." in header.split("/"):
                    found.append(f"{where}: includes \"{header}\" by a relative path")
                elif kind == '"' and included is not None:
                    if included not in allowed_rooms:
                        found.append(f"{where}: includes \"{header}\", but {room}/ does not use {included}/")
                elif any_header or header in STANDARD_HEADERS or header in rule["headers"]:
                    continue
                else:
                    found.append(f"{where}: includes {kind}{header}, which {room}/ may not use")
    return found


def page_breaks(source_dir):
    page = source_dir / PAGE
    if not page.is_dir():
        return [f"{PAGE}/ is missing"]
    found = [f"{path.relative_to(source_dir)}: C++ in the page's folder" for path in sorted(page.rglob("*"))
             if path.suffix in (".cpp", ".h")]
    for path in sorted(page.glob("*.js")):
        where = path.relative_to(source_dir)
        for imported in (a or b for a, b in IMPORT.findall(path.read_text(errors="replace"))):
            module = PAGE_MODULE.match(imported)
            if not module:
                found.append(f'{where}: imports "{imported}", which is no module of the page ("./name.js")')
            elif not (page / f"{module[1]}.js").exists() and not (page / f"{module[1]}.d.ts").exists():
                found.append(f'{where}: imports "{imported}", which the page neither holds nor declares')
            elif f"{module[1]}.js" == PAGE_TEST_ENTRY:
                found.append(f'{where}: imports the test build\'s entry "{imported}"')
    return found


def main():
    source_dir = pathlib.Path(sys.argv[1]).resolve()
    rules = room_rules(source_dir)
    if not rules:
        print(f"no rooms found in {source_dir}")
        return 1
    problems = [f"the rooms' uses run in a circle: {c}" for c in circles(rules)]
    problems += breaks(source_dir, rules)
    problems += page_breaks(source_dir)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the rooms' rules")
        return 1
    print("rooms: " + ", ".join(f"{r} uses {' '.join(sorted(v['uses'])) or 'nothing'}"
                                for r, v in sorted(rules.items()))
          + f"; {PAGE} imports only itself")
    return 0


if __name__ == "__main__":
    sys.exit(main())
