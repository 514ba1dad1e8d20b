#!/usr/bin/env python3
"""Fails on an include that its folder may not make.

Usage: check-layers.py ARROWS ROOT

ARROWS holds one line a folder: the folder, then the folders it may include; "folder=Unit,Unit"
lets only those units (file names without extension) include that folder. The build writes it from
the layer list in CMake (layers.txt). Every #include "..." of the folders' sources, and every
custom-widget header of their forms, must name a file of the same folder or of a folder it may
include. Each offending include is printed as FILE:LINE: #include "NAME"; the exit status is 1 when
there is one, 2 when the arrows or a folder cannot be read.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
FORM_HEADER = re.compile(r'<header>([^<]+)</header>')
SOURCES = ('.h', '.cpp', '.ui')


def read_arrows(path):
    arrows = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            allowed = {}
            for word in words[1:]:
                folder, _, units = word.partition('=')
                allowed[folder] = set(units.split(',')) if units else None
            arrows[words[0]] = allowed
    return arrows


def includes(path):
    """(line number, name) of each include of a source, or of each custom-widget header of a form."""
    pattern = FORM_HEADER if path.endswith('.ui') else INCLUDE
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            for match in pattern.finditer(line):
                yield number, match.group(1).strip()


def included_folder(root, folder, name):
    """The folder, relative to root, of the file an include names: beside the including file first,
    as the compiler looks, then below the root. A bare name is the folder's own (its generated forms)."""
    if '/' not in name:
        return folder
    beside = os.path.normpath(os.path.join(folder, name))
    if os.path.exists(os.path.join(root, beside)):
        return os.path.dirname(beside)
    return os.path.dirname(os.path.normpath(name))


def violations(arrows, root):
    for folder, allowed in sorted(arrows.items()):
        directory = os.path.join(root, folder)
        for file_name in sorted(os.listdir(directory)):
            path = os.path.join(directory, file_name)
            if not file_name.endswith(SOURCES) or not os.path.isfile(path):
                continue
            unit = os.path.splitext(file_name)[0]
            for number, name in includes(path):
                target = included_folder(root, folder, name)
                if target == folder:
                    continue
                units = allowed.get(target, ())
                if units is None or unit in units:
                    continue
                yield '%s/%s:%d: #include "%s": %s may not include %s' % (folder, file_name, number, name,
                                                                          folder, target or '.')


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        arrows = read_arrows(argv[1])
        found = list(violations(arrows, argv[2]))
    except OSError as e:
        print('check-layers: %s' % e, file=sys.stderr)
        return 2
    for line in found:
        print(line)
    if found:
        print('%d include(s) against the layers' % len(found))
        return 1
    print('%d folders keep their layers' % len(arrows))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
