#!/usr/bin/env python3
"""Lists every #include of a header that lies in a library outside the
including library's link closure, and every link of a library to one whose
kestrovan_library line comes after its own, and fails when there is one.

The libraries, their folders and their links come from the kestrovan_library
lines (and `target_link_libraries(<library> PUBLIC ...)` additions) of the
CMakeLists.txt files below frame/. A file belongs to the library whose folder
holds it most closely; an include is looked up beside the including file,
then in the include roots every library shares (frame/source, frame/platform
and the checkout itself). A test program of tests/ (a kestrovan_tests line)
includes, through the headers of tests/ too, only headers of the libraries
it links and of theirs.

Usage: scripts/checklayers.py [checkout]
"""
import collections
import glob
import os
import re
import sys

SOURCE_SUFFIXES = ('.cpp', '.c', '.cc', '.h', '.hpp')


def read_libraries(root):
    """The libraries in the order of their kestrovan_library lines (the
    platform stand-ins first), their folders and their links."""
    folders, links, order = {}, collections.defaultdict(set), []
    cmakes = [os.path.join(root, 'frame', 'platform', 'CMakeLists.txt'),
              os.path.join(root, 'frame', 'source', 'CMakeLists.txt')]
    cmakes += [c for c in sorted(glob.glob(os.path.join(root, 'frame', '**', 'CMakeLists.txt'), recursive=True))
               if c not in cmakes]
    for cmake in cmakes:
        if not os.path.isfile(cmake):
            continue
        text = open(cmake, encoding='utf-8').read()
        base = os.path.dirname(cmake)
        for match in re.finditer(r'kestrovan_library\(\s*(\S+)\s+(\S+)([^)]*)\)', text, re.S):
            name, folder, rest = match.groups()
            folders[name] = os.path.normpath(os.path.join(base, folder))
            order.append(name)
            listed = re.search(r'LINKS(.*?)(?:PACKAGES|$)', rest, re.S)
            if listed:
                links[name] |= {x for x in listed.group(1).split() if x.startswith('kestrovan_')}
        for match in re.finditer(r'target_link_libraries\(\s*(kestrovan_\w+)\s+(?:PUBLIC|PRIVATE)\s+([^)]*)\)',
                                 text):
            links[match.group(1)] |= {x for x in match.group(2).split() if x.startswith('kestrovan_')}
    return folders, links, order


def closure(library, links):
    seen, pending = {library}, [library]
    while pending:
        for other in links.get(pending.pop(), ()):
            if other not in seen:
                seen.add(other)
                pending.append(other)
    return seen


def owner_of(path, by_folder):
    folder = os.path.dirname(path)
    best = None
    for candidate in by_folder:
        if folder == candidate or folder.startswith(candidate + os.sep):
            if best is None or len(candidate) > len(best):
                best = candidate
    return by_folder.get(best)


def read_test_programs(root, folders, links):
    """The test programs of tests/CMakeLists.txt (kestrovan_tests lines),
    each with its folder and the libraries its include may reach: the link
    closures of the framework libraries it links, directly or through the
    test helpers (kestrovan_test_helper lines). A program that links a
    library other than these (the uploader's own) may reach every one."""
    cmake = os.path.join(root, 'tests', 'CMakeLists.txt')
    if not os.path.isfile(cmake):
        return {}
    text = re.sub(r'#[^\n]*', '', open(cmake, encoding='utf-8').read())
    helpers = {}
    for match in re.finditer(r'kestrovan_test_helper\(\s*(\S+)([^)]*)\)', text, re.S):
        listed = re.search(r'LINKS(.*)', match.group(2), re.S)
        helpers[match.group(1)] = set(listed.group(1).split()) if listed else set()
    programs, linked = {}, collections.defaultdict(set)
    for match in re.finditer(r'kestrovan_tests\(\s*(\S+)\s+(\S+)([^)]*)\)', text, re.S):
        name, folder, rest = match.groups()
        programs[name] = os.path.normpath(os.path.join(root, 'tests', folder))
        listed = re.search(r'LINKS(.*)', rest, re.S)
        if listed:
            linked[name] |= set(listed.group(1).split())
    for match in re.finditer(r'target_link_libraries\(\s*(\S+)\s+(?:PUBLIC|PRIVATE|INTERFACE)\s+([^)]*)\)', text):
        if match.group(1) in programs:
            linked[match.group(1)] |= set(match.group(2).split())
    reach = {}
    for name in programs:
        allowed, pending, visited = set(), list(linked[name]), set()
        while pending:
            target = pending.pop()
            if target in visited:
                continue
            visited.add(target)
            if target in folders:
                allowed |= closure(target, links)
            elif target in helpers:
                pending.extend(helpers[target])
            elif '::' not in target and not target.startswith('kestrovan_test_'):
                allowed |= set(folders)
        reach[name] = (programs[name], allowed)
    return reach


def includes_of(path, roots, include):
    """Each include of the file, following the headers of tests/ into their
    own includes: (the including file, line number, text, target)."""
    seen, pending = set(), [path]
    while pending:
        current = pending.pop()
        if current in seen:
            continue
        seen.add(current)
        for number, line in enumerate(open(current, encoding='utf-8', errors='replace'), 1):
            match = include.match(line)
            if not match:
                continue
            for base in [os.path.dirname(current)] + roots:
                target = os.path.normpath(os.path.join(base, match.group(1)))
                if os.path.isfile(target):
                    yield current, number, match.group(1), target
                    if os.sep + 'tests' + os.sep in target:
                        pending.append(target)
                    break


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    folders, links, order = read_libraries(root)
    if not folders:
        print('checklayers: no kestrovan_library found below frame/', file=sys.stderr)
        return 2
    by_folder = {folder: name for name, folder in folders.items()}
    roots = [os.path.join(root, 'frame', 'source'), os.path.join(root, 'frame', 'platform'), root]
    include = re.compile(r'\s*#\s*include\s+"([^"]+)"')
    found = []
    for name, folder in sorted(folders.items()):
        allowed = closure(name, links)
        for path in sorted(glob.glob(os.path.join(folder, '**', '*'), recursive=True)):
            if not path.endswith(SOURCE_SUFFIXES) or owner_of(path, by_folder) != name:
                continue
            for where, number, text, target in includes_of(path, roots, include):
                target_library = owner_of(target, by_folder)
                if target_library and target_library not in allowed:
                    found.append(f'{os.path.relpath(where, root)}:{number}: {name} includes '
                                 f'"{text}" of {target_library}, outside its links')
    # A test program includes only headers of the libraries it links (and
    # theirs): a test that needs an upper piece has a double in tests/support.
    test_roots = [os.path.join(root, 'tests')] + roots
    for name, (folder, allowed) in sorted(read_test_programs(root, folders, links).items()):
        reported = set()
        for path in sorted(glob.glob(os.path.join(folder, '*'))):
            if not path.endswith(SOURCE_SUFFIXES):
                continue
            for where, number, text, target in includes_of(path, test_roots, include):
                target_library = owner_of(target, by_folder)
                if target_library and target_library not in allowed and (where, number) not in reported:
                    reported.add((where, number))
                    found.append(f'{os.path.relpath(where, root)}:{number}: {name} includes '
                                 f'"{text}" of {target_library}, which it does not link')
    # The order of the kestrovan_library lines is the library order: each
    # library links only libraries whose lines come before its own.
    for name in order:
        for other in sorted(links.get(name, ())):
            if other in order and order.index(other) > order.index(name):
                found.append(f'{name} links {other}, whose kestrovan_library line comes after its own')
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} includes or links break the library order.')
        return 1
    print('Every include stays within its library\'s link closure, every link goes down the order.')
    return 0


if __name__ == '__main__':
    sys.exit(main())
