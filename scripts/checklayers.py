#!/usr/bin/env python3
"""Lists every #include of a header that lies in a library outside the
including target's link closure, and every link of a library to one whose
kestrovan_library line comes after its own, and fails when there is one.

The targets come from the CMakeLists.txt files below frame/, app/ and tests/:
the libraries of the framework (kestrovan_library lines, in the library
order), the uploader's library and program, and the test programs, test
helpers and test libraries (kestrovan_tests, kestrovan_test_helper,
add_executable and add_library lines); their links from those lines and from
every target_link_libraries, whatever its keyword (PUBLIC, PRIVATE,
INTERFACE or none). A target reaches the libraries in the closure of its
links, followed through every target of the tree that is not a framework
library (kestrovan_frame, the uploader's library, the test helpers); a name
that no CMakeLists.txt declares (a package, GTest::gtest) reaches none.

A file of frame/ or app/ belongs to the library whose folder holds it most
closely, and includes only headers of that library's closure; an include is
looked up beside the including file, then in the include roots every library
shares (frame/source, frame/platform and the checkout itself). The sources of
the uploader's programs and of every target of tests/ include only headers of
the libraries their links reach; those of tests/ through the headers of
tests/ too (looked up in tests/ first). Targets made inside a CMake function
under a name it is given (the plug-in bundles of tests/componentplugins) are
not seen.

Usage: scripts/checklayers.py [checkout]
       scripts/checklayers.py --self-test   (the made-up checkout alone)
"""
import collections
import glob
import os
import re
import sys

SOURCE_SUFFIXES = ('.cpp', '.c', '.cc', '.h', '.hpp')
LINK_KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'LINK_PUBLIC', 'LINK_PRIVATE',
                 'LINK_INTERFACE_LIBRARIES', 'debug', 'optimized', 'general'}
LIBRARY_KINDS = {'STATIC', 'SHARED', 'MODULE', 'OBJECT', 'INTERFACE', 'UNKNOWN', 'IMPORTED',
                 'ALIAS', 'GLOBAL', 'EXCLUDE_FROM_ALL'}
BRACKET = re.compile(r'\[(=*)\[')
WORD = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')


def cmake_commands(text):
    """The commands of a CMake file, each as (name in lower case, arguments),
    with comments, quoted and bracket arguments and nested parentheses taken
    as CMake takes them."""
    commands, i, n = [], 0, len(text)

    def skip_comment(i):
        bracket = BRACKET.match(text, i + 1)
        if bracket:
            end = text.find(']' + bracket.group(1) + ']', bracket.end())
            return n if end < 0 else end + len(bracket.group(1)) + 2
        end = text.find('\n', i)
        return n if end < 0 else end + 1

    while i < n:
        c = text[i]
        if c == '#':
            i = skip_comment(i)
            continue
        word = WORD.match(text, i)
        if not word:
            i += 1
            continue
        j = word.end()
        while j < n and text[j] in ' \t':
            j += 1
        if j >= n or text[j] != '(':
            i = j
            continue
        args, depth, j = [], 1, j + 1
        while j < n and depth:
            c = text[j]
            if c in ' \t\r\n':
                j += 1
            elif c == '#':
                j = skip_comment(j)
            elif c == '(':
                depth += 1
                j += 1
            elif c == ')':
                depth -= 1
                j += 1
            elif c == '"':
                value, j = [], j + 1
                while j < n and text[j] != '"':
                    if text[j] == '\\' and j + 1 < n:
                        j += 1
                    value.append(text[j])
                    j += 1
                args.append(''.join(value))
                j += 1
            elif BRACKET.match(text, j):
                bracket = BRACKET.match(text, j)
                end = text.find(']' + bracket.group(1) + ']', bracket.end())
                end = n if end < 0 else end
                args.append(text[bracket.end():end])
                j = end + len(bracket.group(1)) + 2
            else:
                start = j
                while j < n and text[j] not in ' \t\r\n()#"':
                    j += 1
                args.append(text[start:j])
        commands.append((word.group(0).lower(), args))
        i = j
    return commands


def split_keyword(args, keyword, others):
    """The arguments before the keyword and those after it (up to the next of
    the others)."""
    if keyword not in args:
        return args, []
    at = args.index(keyword)
    after = []
    for arg in args[at + 1:]:
        if arg in others:
            break
        after.append(arg)
    return args[:at], after


class Tree:
    """The targets of the checkout: their sources, links and folders."""

    def __init__(self, root):
        self.root = root
        self.order = []  # the framework libraries, in the order of their lines
        self.folders = {}  # framework library (and the uploader's) -> folder it owns
        # What a target links for itself (PUBLIC, PRIVATE or no keyword), and
        # what it passes on to those that link it (PUBLIC, INTERFACE or none).
        self.links = collections.defaultdict(set)
        self.passed = collections.defaultdict(set)
        self.sources = collections.defaultdict(list)  # target -> source files
        self.declared = set()
        self.tests = set()  # the targets declared below tests/
        self.variables = {}
        cmakes = [os.path.join(root, 'frame', 'platform', 'CMakeLists.txt'),
                  os.path.join(root, 'frame', 'source', 'CMakeLists.txt')]
        for top in ('frame', 'app', 'tests'):
            cmakes += [c for c in sorted(glob.glob(os.path.join(root, top, '**', 'CMakeLists.txt'),
                                                   recursive=True)) if c not in cmakes]
        for cmake in cmakes:
            if os.path.isfile(cmake):
                self.read(cmake)

    def expand(self, arg, base):
        """The paths an argument names: ${var} of a glob, a path relative to
        the CMake file's folder or below the source folders; none for what lies
        in the build folder or cannot be known."""
        if '$<' in arg:
            return []
        whole = re.fullmatch(r'\$\{(\w+)\}', arg)
        if whole:
            return list(self.variables.get(whole.group(1), []))
        for name in ('CMAKE_CURRENT_SOURCE_DIR', 'CMAKE_CURRENT_LIST_DIR'):
            arg = arg.replace('${' + name + '}', base)
        for name in ('PROJECT_SOURCE_DIR', 'CMAKE_SOURCE_DIR'):
            arg = arg.replace('${' + name + '}', self.root)
        if '${' in arg:
            return []
        return [os.path.normpath(os.path.join(base, arg))]

    def add_sources(self, target, args, base):
        for arg in args:
            for path in self.expand(arg, base):
                if path.endswith(SOURCE_SUFFIXES) and os.path.isfile(path):
                    self.sources[target].append(path)

    def add_links(self, target, args, kind='PUBLIC'):
        for arg in args:
            if arg in LINK_KEYWORDS:
                kind = {'LINK_PUBLIC': 'PUBLIC', 'LINK_PRIVATE': 'PRIVATE',
                        'LINK_INTERFACE_LIBRARIES': 'INTERFACE'}.get(arg, arg)
                continue
            if '$' in arg:
                continue
            if kind in ('PUBLIC', 'PRIVATE', 'debug', 'optimized', 'general'):
                self.links[target].add(arg)
            if kind in ('PUBLIC', 'INTERFACE', 'debug', 'optimized', 'general'):
                self.passed[target].add(arg)

    def declare(self, target, base):
        self.declared.add(target)
        if base == os.path.join(self.root, 'tests') or base.startswith(
                os.path.join(self.root, 'tests') + os.sep):
            self.tests.add(target)

    def read(self, cmake):
        base = os.path.dirname(cmake)
        text = open(cmake, encoding='utf-8').read()
        for name, args in cmake_commands(text):
            if not args or '${' in args[0] and name not in ('file', 'list'):
                continue
            target = args[0]
            if name == 'kestrovan_library':
                rest, links = split_keyword(args[2:], 'LINKS', {'PACKAGES'})
                self.declare(target, base)
                self.order.append(target)
                self.folders[target] = os.path.normpath(os.path.join(base, args[1]))
                self.add_links(target, links)
                _, packages = split_keyword(args[2:], 'PACKAGES', {'LINKS'})
                self.add_links(target, packages)
            elif name == 'kestrovan_tests':
                _, links = split_keyword(args[2:], 'LINKS', set())
                self.declare(target, base)
                folder = os.path.normpath(os.path.join(base, args[1]))
                self.sources[target] += sorted(glob.glob(os.path.join(folder, '*.cpp')))
                # kestrovan_tests links these too.
                self.add_links(target, links + ['kestrovan_test_support'], 'PRIVATE')
            elif name == 'kestrovan_test_helper':
                sources, links = split_keyword(args[1:], 'LINKS', set())
                self.declare(target, base)
                self.add_sources(target, sources, base)
                self.add_links(target, links + ['kestrovan_test_support'])
            elif name in ('add_library', 'add_executable'):
                if 'ALIAS' in args or 'IMPORTED' in args:
                    continue
                self.declare(target, base)
                self.add_sources(target, [a for a in args[1:] if a not in LIBRARY_KINDS], base)
                # A library of app/ owns the folder of its sources.
                if name == 'add_library' and base.startswith(os.path.join(self.root, 'app')):
                    self.folders.setdefault(target, base)
            elif name == 'target_sources':
                self.add_sources(target, [a for a in args[1:] if a not in LINK_KEYWORDS], base)
            elif name == 'target_link_libraries':
                self.add_links(target, args[1:])
            elif name == 'file' and len(args) > 2 and args[0] in ('GLOB', 'GLOB_RECURSE'):
                found = []
                for pattern in args[2:]:
                    if pattern in ('CONFIGURE_DEPENDS', 'FOLLOW_SYMLINKS'):
                        continue
                    for path in self.expand(pattern, base):
                        found += sorted(glob.glob(path, recursive=args[0] == 'GLOB_RECURSE'))
                self.variables[args[1]] = found
            elif name == 'list' and len(args) > 2 and args[0] == 'REMOVE_ITEM':
                removed = {p for a in args[2:] for p in self.expand(a, base)}
                self.variables[args[1]] = [p for p in self.variables.get(args[1], [])
                                           if p not in removed]

    def reach(self, target):
        """The framework libraries (and the uploader's) that the target's
        links reach, the target's own included: what it links, and what each
        target it reaches so passes on."""
        seen = {target}
        pending = [t for t in self.links.get(target, ()) if t in self.declared]
        seen |= set(pending)
        while pending:
            for other in self.passed.get(pending.pop(), ()):
                if other not in seen and other in self.declared:
                    seen.add(other)
                    pending.append(other)
        return {name for name in seen if name in self.folders}


def owner_of(path, by_folder):
    folder = os.path.dirname(path)
    best = None
    for candidate in by_folder:
        if folder == candidate or folder.startswith(candidate + os.sep):
            if best is None or len(candidate) > len(best):
                best = candidate
    return by_folder.get(best)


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


def check(root):
    """The faults found, one line each; None when the checkout has no
    framework library."""
    tree = Tree(root)
    if not tree.order:
        return None
    by_folder = {folder: name for name, folder in tree.folders.items()}
    roots = [os.path.join(root, 'frame', 'source'), os.path.join(root, 'frame', 'platform'), root]
    include = re.compile(r'\s*#\s*include\s+"([^"]+)"')
    found = []
    for name, folder in sorted(tree.folders.items()):
        allowed = tree.reach(name)
        for path in sorted(glob.glob(os.path.join(folder, '**', '*'), recursive=True)):
            if not path.endswith(SOURCE_SUFFIXES) or owner_of(path, by_folder) != name:
                continue
            for where, number, text, target in includes_of(path, roots, include):
                target_library = owner_of(target, by_folder)
                if target_library and target_library not in allowed:
                    found.append(f'{os.path.relpath(where, root)}:{number}: {name} includes '
                                 f'"{text}" of {target_library}, outside its links')
    # The programs of the uploader (not its library, checked above) and every
    # target of tests/ include only headers of the libraries they link (and
    # theirs): a test that needs an upper piece has a double in tests/support.
    test_roots = [os.path.join(root, 'tests')] + roots
    for name in sorted(tree.sources):
        if name in tree.folders or name not in tree.declared:
            continue
        allowed = tree.reach(name)
        reported = set()
        for path in tree.sources[name]:
            search = test_roots if name in tree.tests else roots
            for where, number, text, target in includes_of(path, search, include):
                target_library = owner_of(target, by_folder)
                if target_library and target_library not in allowed and (where, number) not in reported:
                    reported.add((where, number))
                    found.append(f'{os.path.relpath(where, root)}:{number}: {name} includes '
                                 f'"{text}" of {target_library}, which it does not link')
    # The order of the kestrovan_library lines is the library order: each
    # library links only libraries whose lines come before its own.
    for name in tree.order:
        for other in sorted(tree.links.get(name, set()) | tree.passed.get(name, set())):
            if other in tree.order and tree.order.index(other) > tree.order.index(name):
                found.append(f'{name} links {other}, whose kestrovan_library line comes after its own')
    return found


def self_test(quiet=False):
    """Runs the check on a small made-up checkout that holds one fault of
    each kind it must find and includes of each kind it must accept; every
    run of the check does so first."""
    import tempfile

    files = {
        'frame/platform/CMakeLists.txt': 'kestrovan_library(kestrovan_platform_low low)\n',
        'frame/platform/low/low.h': '',
        'frame/source/CMakeLists.txt': (
            'add_library(kestrovan_frame INTERFACE)\n'
            '# kestrovan_library(kestrovan_commented commented LINKS kestrovan_top)\n'
            'kestrovan_library(kestrovan_base base LINKS kestrovan_platform_low)\n'
            'target_link_libraries(kestrovan_frame INTERFACE kestrovan_base)\n'
            'if(ON)\n  kestrovan_library(kestrovan_middle middle LINKS kestrovan_base)\nendif()\n'
            'target_link_libraries(kestrovan_frame INTERFACE kestrovan_middle)\n'
            'kestrovan_library(kestrovan_top top)\n'
            'target_link_libraries(kestrovan_top PRIVATE kestrovan_base # below\n'
            '                      INTERFACE kestrovan_middle)\n'
            'target_link_libraries(kestrovan_top INTERFACE kestrovan_side)\n'
            'kestrovan_library(kestrovan_side side)\n'),
        'frame/source/base/base.h': '#include "low/low.h"\n',
        'frame/source/base/base.cpp': '#include "base/base.h"\n#include "middle/middle.h"\n',
        'frame/source/middle/middle.h': '#include "base/base.h"\n',
        'frame/source/top/top.h': '',
        'frame/source/top/top.cpp': '#include "top/top.h"\n#include "low/low.h"\n',
        'app/CMakeLists.txt': (
            'file(GLOB app_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)\n'
            'list(REMOVE_ITEM app_sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)\n'
            'file(CONFIGURE OUTPUT x.cpp CONTENT "#include \\"app/app.h\\"\\n(")\n'
            'add_library(uploader SHARED ${app_sources})\n'
            'target_link_libraries(uploader PUBLIC kestrovan_frame)\n'
            'add_executable(uploader-program main.cpp)\n'
            'target_link_libraries(uploader-program PRIVATE uploader)\n'),
        'app/app.h': '#include "middle/middle.h"\n',
        'app/app.cpp': '#include "app/app.h"\n#include "top/top.h"\n',
        'app/main.cpp': '#include "app/app.h"\n#include "base/base.h"\n',
        'tests/CMakeLists.txt': (
            'add_library(kestrovan_test_support INTERFACE)\n'
            'kestrovan_test_helper(kestrovan_test_low support/lowhelper.cpp LINKS kestrovan_platform_low)\n'
            'kestrovan_tests(base_tests base LINKS kestrovan_base kestrovan_test_low)\n'
            'kestrovan_tests(app_tests app LINKS uploader)\n'
            'kestrovan_tests(bare_tests bare LINKS plain_name)\n'
            'file(GLOB shown_sources CONFIGURE_DEPENDS shown/*.cpp)\n'
            'add_executable(shown_tests ${shown_sources})\n'
            'target_link_libraries(shown_tests PRIVATE kestrovan_top)\n'),
        'tests/support/lowhelper.cpp': '#include "low/low.h"\n#include "base/base.h"\n',
        'tests/support/basedouble.h': '#include "middle/middle.h"\n',
        'tests/base/base_test.cpp': '#include "base/base.h"\n#include "support/basedouble.h"\n',
        'tests/app/app_test.cpp': '#include "app/app.h"\n#include "middle/middle.h"\n#include "top/top.h"\n',
        'tests/bare/bare_test.cpp': '#include "base/base.h"\n',
        'tests/shown/shown_test.cpp': '#include "middle/middle.h"\n#include "app/app.h"\n',
    }
    expected = [
        # An include up the order, and a link up it (INTERFACE).
        'frame/source/base/base.cpp:2: kestrovan_base includes "middle/middle.h" of kestrovan_middle, '
        'outside its links',
        'kestrovan_top links kestrovan_side, whose kestrovan_library line comes after its own',
        # The uploader's library reaches the libraries that kestrovan_frame
        # passes on, no more.
        'app/app.cpp:2: uploader includes "top/top.h" of kestrovan_top, outside its links',
        # A test helper's source; a header of tests/ that a test includes.
        'tests/support/lowhelper.cpp:2: kestrovan_test_low includes "base/base.h" of kestrovan_base, '
        'which it does not link',
        'tests/support/basedouble.h:1: base_tests includes "middle/middle.h" of kestrovan_middle, '
        'which it does not link',
        # A test program on the uploader's library, one on a name no
        # CMakeLists.txt declares, one made by add_executable.
        'tests/app/app_test.cpp:3: app_tests includes "top/top.h" of kestrovan_top, '
        'which it does not link',
        'tests/bare/bare_test.cpp:1: bare_tests includes "base/base.h" of kestrovan_base, '
        'which it does not link',
        'tests/shown/shown_test.cpp:2: shown_tests includes "app/app.h" of uploader, '
        'which it does not link',
    ]
    with tempfile.TemporaryDirectory() as root:
        for name, content in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as out:
                out.write(content)
        found = check(root)
    if sorted(found or []) != sorted(expected):
        print('checklayers self-test: expected')
        print('\n'.join(sorted(expected)))
        print('but found')
        print('\n'.join(sorted(found or [])))
        return 1
    if not quiet:
        print('checklayers self-test: every fault of the made-up checkout found, nothing more.')
    return 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == '--self-test':
        return self_test()
    if self_test(quiet=True):
        return 2
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    found = check(root)
    if found is None:
        print('checklayers: no kestrovan_library found below frame/', file=sys.stderr)
        return 2
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} includes or links break the library order.')
        return 1
    print('Every include stays within its target\'s link closure, every link goes down the order.')
    return 0


if __name__ == '__main__':
    sys.exit(main())
