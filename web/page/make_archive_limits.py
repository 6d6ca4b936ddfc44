#!/usr/bin/env python3
"""Writes the archive limits of dos/archive_rules.h as a module of the page
(archive_limits.js), so that the page's ZIP reader holds an archive to the
program's own numbers. Each limit is read from its constexpr line, whose
value may be a number, std::uint64_t{N}, and the operators << and *.

Usage: make_archive_limits.py ARCHIVE_RULES_HEADER OUTPUT_JS
"""
import ast
import operator
import re
import sys

LIMITS = ("ArchiveEntryLimit", "ArchiveTotalLimit", "ArchiveEntryCountLimit")
OPERATORS = {ast.LShift: operator.lshift, ast.Mult: operator.mul}


def value(node):
    if isinstance(node, ast.Constant) and isinstance(node.value, int):
        return node.value
    if isinstance(node, ast.BinOp) and type(node.op) in OPERATORS:
        return OPERATORS[type(node.op)](value(node.left), value(node.right))
    raise ValueError(ast.dump(node))


def limit(text, name):
    found = re.search(r"constexpr\s+std::uint64_t\s+%s\s*=\s*([^;]+);" % name, text)
    if not found:
        sys.exit(f"no constexpr {name} in the header")
    expression = re.sub(r"std::uint64_t\{(\d+)\}", r"\1", found.group(1))
    try:
        return value(ast.parse(expression, mode="eval").body)
    except (SyntaxError, ValueError):
        sys.exit(f"{name}: {found.group(1)!r} is not a value this script reads")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    text = open(sys.argv[1], encoding="utf-8").read()
    with open(sys.argv[2], "w", encoding="ascii") as out:
        out.write("// The archive limits of dos/archive_rules.h, made by make_archive_limits.py.\n")
        for name in LIMITS:
            out.write(f"export const {name} = {limit(text, name)};\n")


main()
