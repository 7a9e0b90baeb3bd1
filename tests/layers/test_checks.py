#!/usr/bin/env python3
"""The layer and layout checks, held to what they must refuse.

A scratch tree in the tree's folders holds a violation of each kind the layer check must see
(an upward include from a header, from a source, written with a relative path or odd spacing,
or hidden behind an include the unit had already read; a flavour macro; a system header above
the OS layer), built twice as two flavours; each check is also run without a tool it needs and
over no file. With a build folder as its argument, the build's own include paths are probed:
an upward include does not compile there.

    test_checks.py [BUILD]
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TREE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
LAYERS = os.path.join(TREE, "scripts", "layers")
BUILD = None

# The scratch tree: a small file or two in each layer, all within their layers' reach.
CLEAN = {
    "platform/rtl/Text.h": '#pragma once\n#include <string>\n',
    "platform/Win32.h": '#pragma once\n#include "platform/rtl/Text.h"\n#ifdef _WIN32\n#endif\n',
    "shared/Protocol.h": '#pragma once\n#include <cstdint>\n',
    "program/sysinfo/Records.h": '#pragma once\n#include "platform/Win32.h"\n',
    "program/sysinfo/Records.cpp": '#include "program/sysinfo/Records.h"\n',
    "program/kernel/Table.cpp": '#include "program/sysinfo/Records.h"\n#include "shared/Protocol.h"\n',
    "platform/ui/Forms.h": '#pragma once\n#include "platform/rtl/Text.h"\n',
    "platform/ui/Panel.h": '#pragma once\n#include "platform/ui/Forms.h"\n',
    "platform/ui/Forms.cpp": '#include "platform/ui/Forms.h"\n',
    "program/components/List.cpp": '#include "platform/ui/Forms.h"\n',
    "program/app/Window.h": '#pragma once\n#include "program/sysinfo/Records.h"\n',
    "program/app/Window.cpp": '#include "program/app/Window.h"\n#include "platform/ui/Panel.h"\n',
    "driver/Driver.cpp": '#include "shared/Protocol.h"\n',
    "tests/test_app.cpp": '#include "program/app/Window.h"\n#include <unistd.h>\n',
}

# Each planted violation: the file, the lines added to it, and what the check must say.
PLANTED = [
    ("platform/ui/Forms.h", '#include "program/app/Window.h"\n',
     "platform/ui/Forms.h (window classes) includes program/app/Window.h (app)"),
    ("program/components/List.cpp", '#include "program/app/Window.h"\n',
     "program/components/List.cpp (components) includes program/app/Window.h (app)"),
    ("driver/Driver.cpp", '#include "program/app/Window.h"\n',
     "driver/Driver.cpp (driver) includes program/app/Window.h (app)"),
    ("program/sysinfo/Records.cpp", '#include "../app/Window.h"\n',
     "program/sysinfo/Records.cpp (sysinfo) includes program/app/Window.h (app)"),
    ("program/kernel/Table.cpp", '#include  "program/app/Window.h"\n',
     "program/kernel/Table.cpp (kernel) includes program/app/Window.h (app)"),
    # Window.cpp has read Window.h when Panel.h includes it: only Panel.h's own run shows it.
    ("platform/ui/Panel.h", '#include "program/app/Window.h"\n',
     "platform/ui/Panel.h (window classes) includes program/app/Window.h (app)"),
    ("program/sysinfo/Flavour.cpp", '#include <cstdint>\n#ifdef __MINGW32__\n#endif\n',
     "program/sysinfo/Flavour.cpp:2 asks which flavour it is in (__MINGW32__)"),
    ("program/kernel/Flavour.cpp", '#if 1 && \\\n  defined(WIN32)\n#endif\n',
     "program/kernel/Flavour.cpp:1 asks which flavour it is in (WIN32)"),
    ("program/sysinfo/Signals.cpp", '#include <signal.h>\n',
     "program/sysinfo/Signals.cpp (sysinfo) includes the system header /usr/include/signal.h"),
    ("program/kernel/Modules.cpp", '#include <libkmod.h>\n',
     "program/kernel/Modules.cpp (kernel) includes the system header {system}/libkmod.h"),
]
# What the second flavour's build defines and the first's does not.
SECOND_FLAVOUR = ["-D_WIN32", "-DWIN32", "-D__MINGW32__"]


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "a", encoding="utf-8") as f:
            f.write(text)


def configure(root, system, build, flags, compiler="g++"):
    """A build folder whose compile_commands.json compiles every source of the scratch tree."""
    folder = os.path.join(root, build)
    os.makedirs(folder, exist_ok=True)
    entries = []
    for base, _, names in os.walk(os.path.join(root, "tree")):
        for name in names:
            if name.endswith(".cpp"):
                source = os.path.join(base, name)
                command = [compiler, "-std=c++17", "-I", os.path.join(root, "tree"), "-isystem",
                           system] + flags + ["-o", source + ".o", "-c", source]
                entries.append({"directory": folder, "file": source, "arguments": command})
    with open(os.path.join(folder, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(entries, f)
    return folder


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def path_without(tool, folder):
    """A PATH that has every command of this one but the tool."""
    os.makedirs(folder, exist_ok=True)
    for directory in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for name in os.listdir(directory):
            link = os.path.join(folder, name)
            if name != tool and not os.path.lexists(link):
                os.symlink(os.path.join(directory, name), link)
    return folder


class ScratchTree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.tree = os.path.join(self.root, "tree")
        self.system = os.path.join(self.root, "system")
        write(self.tree, CLEAN)
        write(self.system, {"libkmod.h": "#pragma once\n"})

    def tearDown(self):
        shutil.rmtree(self.root)

    def check(self, *builds):
        return run([sys.executable, LAYERS, "--source", self.tree, "check", "--jobs", "4",
                    *builds])

    def flavours(self):
        return (configure(self.root, self.system, "linux", []),
                configure(self.root, self.system, "nt", SECOND_FLAVOUR))

    def test_the_clean_tree_passes(self):
        done = self.check(*self.flavours())
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("no file that every build reads asks which flavour", done.stdout)

    def test_each_planted_violation_fails(self):
        clean = os.path.join(self.root, "clean")
        shutil.copytree(self.tree, clean)
        for path, text, said in PLANTED:
            with self.subTest(path=path):
                shutil.rmtree(self.tree)
                shutil.copytree(clean, self.tree)
                write(self.tree, {path: text})
                done = self.check(*self.flavours())
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                self.assertIn(said.format(system=self.system), done.stdout)

    def test_the_tree_with_every_violation_fails(self):
        write(self.tree, {path: text for path, text, _ in PLANTED})
        done = self.check(*self.flavours())
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        # The flavour seam and the tests above every layer are not held to it.
        self.assertNotIn("platform/Win32.h:", done.stdout)
        self.assertNotIn("tests/", done.stdout)

    def test_a_check_that_cannot_look_fails(self):
        linux, nt = self.flavours()
        empty = configure(os.path.join(self.root, "none"), self.system, "b", [])
        tests_only = os.path.join(self.root, "tests-only")
        os.makedirs(tests_only)
        with open(os.path.join(linux, "compile_commands.json"), encoding="utf-8") as f:
            entries = [e for e in json.load(f) if "/tests/" in e["file"]]
        with open(os.path.join(tests_only, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump(entries, f)
        no_compiler = configure(self.root, self.system, "no-compiler", [],
                                compiler=os.path.join(self.root, "no-such-g++"))
        cases = [
            ("no compile commands", [os.path.join(self.root, "nowhere"), nt],
             "compile_commands.json cannot be read"),
            ("no file at all", [empty, nt], "names no source file of the tree's layers"),
            ("only tests", [tests_only, nt], "names no source file of the tree's layers"),
            ("no compiler", [no_compiler, nt], "there is no compiler"),
        ]
        for name, builds, said in cases:
            with self.subTest(name):
                done = self.check(*builds)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(said, done.stdout + done.stderr)

    def test_an_upward_include_does_not_compile_with_the_layers_views(self):
        views = os.path.join(self.root, "views")
        sources = [os.path.join(self.tree, p) for p in ("program/sysinfo/Records.cpp",
                                                        "tests/test_app.cpp")]
        done = run([sys.executable, LAYERS, "--source", self.tree, "views", views, *sources])
        self.assertEqual(done.returncode, 0, done.stderr)
        paths = dict(line.split("\t") for line in done.stdout.splitlines())
        self.assertEqual(paths[sources[1]], os.path.realpath(self.tree))
        sysinfo = paths[sources[0]]
        for include, compiles in [("platform/rtl/Text.h", True), ("program/sysinfo/Records.h", True),
                                  ("program/app/Window.h", False), ("shared/Protocol.h", False),
                                  ("platform/ui/Forms.h", False)]:
            with self.subTest(include):
                probe = run(["g++", "-std=c++17", "-fsyntax-only", "-I", sysinfo, "-x", "c++", "-"],
                            input=f'#include "{include}"\n', cwd=self.root)
                self.assertEqual(probe.returncode == 0, compiles, probe.stderr)


class BuildViews(unittest.TestCase):
    """The build's own include paths: each layer sees the layers under it alone."""

    PROBES = [
        ("sysinfo", "platform/rtl/SysUtils.h", True),
        ("sysinfo", "program/app/MainWindow.h", False),
        ("sysinfo", "program/kernel/HandleTable.h", False),
        ("window-classes", "platform/rtl/SysUtils.h", True),
        ("window-classes", "platform/Win32.h", False),
        ("window-classes", "platform/ui/qt/QtBackend.h", False),
        ("components", "program/app/MainWindow.h", False),
        ("driver", "program/app/MainWindow.h", False),
        ("rtl", "platform/Win32.h", False),
    ]

    def test_an_upward_include_does_not_compile(self):
        if BUILD is None:
            self.skipTest("no build folder given")
        for layer, include, compiles in self.PROBES:
            with self.subTest(layer=layer, include=include):
                view = os.path.join(BUILD, "layers", layer)
                self.assertTrue(os.path.isdir(view), view)
                self.assertTrue(os.path.exists(os.path.join(TREE, include)), include)
                # Run from the views' folder: a quoted include looks first beside the unit.
                probe = run(["g++", "-std=c++17", "-E", "-I", view, "-x", "c++", "-", "-o",
                             os.devnull], input=f'#include "{include}"\n',
                            cwd=os.path.join(BUILD, "layers"))
                self.assertEqual(probe.returncode == 0, compiles, probe.stderr)


class MissingTools(unittest.TestCase):
    """A check that lacks a tool it needs says so and fails, rather than passing on nothing."""

    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.repo = os.path.join(self.root, "repo")
        os.makedirs(os.path.join(self.repo, "scripts"))
        for name in ("check-format", "check-layers", "jobs.sh"):
            shutil.copy(os.path.join(TREE, "scripts", name), os.path.join(self.repo, "scripts"))
        shutil.copy(os.path.join(TREE, ".clang-format"), self.repo)
        run(["git", "init", "-q", self.repo], check=True)

    def tearDown(self):
        shutil.rmtree(self.root)

    def add(self, path, text):
        write(self.repo, {path: text})
        run(["git", "-C", self.repo, "add", path], check=True)

    def format_check(self, env=None):
        return run([os.path.join(self.repo, "scripts", "check-format")], env=env)

    def test_the_layout_check(self):
        done = self.format_check()
        self.assertEqual(done.returncode, 1)
        self.assertIn("the tree lists no C or C++ file", done.stdout)
        self.add("a.cpp", "int main()\n{\n    return 0;\n}\n")
        done = self.format_check()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        for tool in ("git", "clang-format"):
            with self.subTest(tool):
                env = dict(os.environ, PATH=path_without(tool, os.path.join(self.root, tool)))
                done = self.format_check(env)
                self.assertEqual(done.returncode, 1)
                self.assertIn(f"layout: {tool} is missing", done.stdout)
        self.add("b.cpp", "int  f( ) {return 1;}\n")
        done = self.format_check()
        self.assertEqual(done.returncode, 1)
        self.assertIn("b.cpp", done.stdout)

    def test_the_layer_check(self):
        for tool in ("cmake", "ninja", "python3", "g++", "i686-w64-mingw32-g++-win32"):
            with self.subTest(tool):
                env = dict(os.environ, PATH=path_without(tool, os.path.join(self.root, tool)))
                done = run([os.path.join(self.repo, "scripts", "check-layers")], env=env)
                self.assertEqual(done.returncode, 1)
                self.assertIn(f"layers: {tool} is missing", done.stdout)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
