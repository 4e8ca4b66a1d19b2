#!/usr/bin/env python3
"""The layering of the source tree: which top-level folder may include or link which.

    check_layering.py check ROOT    every #include and every target link of ROOT's sources
                                    must be an edge of ALLOWED; prints the ones that are not
    check_layering.py edges ROOT    prints every edge there is, with how often it occurs
    check_layering.py faults ROOT   plants edges that climb up into a copy of ROOT: each must
                                    fail the check, and the untouched copy must pass

A file's folder is its top-level folder; a file in a subsystem's tests/ folder counts as that
subsystem's tests ("laser_output/tests"), which sit on top with tests/, tools, bench and fuzz.
A link's edge runs from the folder of the CMake file that links to the folder of the one that
defines the linked target; targets defined in cmake/ (build flags) and outside the tree
(GoogleTest, threads, system libraries) are not edges.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# Today's edges between folders. platform, formats and sdk are at the bottom and include no
# other folder; the operators (laser_output, picture_readers, visualiser), the controller client
# and the stand-in host sit beside each other on them without reaching sideways; testing/ is
# test support over all of those, and only tests, bench and fuzz may reach it; the tools,
# bench, fuzz and tests are on top. A destination with a subfolder allows only that subfolder.
BELOW_TESTING = ["platform", "formats", "sdk", "host", "laser_output", "picture_readers",
                 "visualiser", "controller"]
ALLOWED = {
    "platform": [],
    "formats": [],
    "sdk": [],
    "host": ["platform", "sdk"],
    "laser_output": ["platform", "sdk"],
    "picture_readers": ["platform", "formats", "sdk"],
    "visualiser": ["platform", "sdk"],
    "controller": ["platform", "formats"],
    # The fake controller is a stand-in peer that the controller fixtures run; it lives with
    # its command line in tools/ and nothing else of tools/ is test support.
    "testing": BELOW_TESTING + ["tools/fake_controller"],
    "tools": ["platform", "formats", "sdk", "host", "visualiser/decoder",
              "controller/client/HSDsp.h"],
    "bench": BELOW_TESTING + ["testing", "tools/fake_controller"],
    "fuzz": BELOW_TESTING + ["testing", "tools/fake_controller"],
    "tests": BELOW_TESTING + ["testing", "tools"],
    "platform/tests": ["platform", "testing"],
    "host/tests": ["host", "platform", "sdk", "testing"],
    "laser_output/tests": ["laser_output", "host", "platform", "formats", "sdk", "testing"],
    "picture_readers/tests": ["picture_readers", "host", "platform", "formats", "sdk", "testing"],
    "visualiser/tests": ["visualiser", "host", "platform", "sdk", "testing"],
    "controller/tests": ["controller", "platform", "formats", "testing", "tools/fake_controller"],
    "tools/tests": ["tools", "platform", "testing"],
}

SOURCE_EXTENSIONS = (".h", ".hpp", ".c", ".cc", ".cpp", ".rc")
SKIPPED_FOLDERS = {"build", "out", "corpus", "__pycache__"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
DEFINES = ("add_library", "add_executable", "qv_add_test", "qv_add_plugin")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"}
ARGUMENT_KEYWORDS = {"SOURCES", "LIBS", "COMMAND", "TIER", "OUTPUT_NAME", "DEF"}


def folder_of(path):
    """The layering folder of a path relative to the root."""
    parts = path.split("/")
    if parts[0] == "tests":
        return "tests"
    if "tests" in parts[1:-1]:
        return parts[0] + "/tests"
    return parts[0]


def allows(source, destination, path):
    if source == destination:
        return True
    for allowed in ALLOWED.get(source, []):
        if destination == allowed or path == allowed or path.startswith(allowed + "/"):
            return True
    return False


def walk(root, wanted):
    for top in sorted(os.listdir(root)):
        if top.startswith(".") or top in SKIPPED_FOLDERS or top.startswith("build"):
            continue
        if not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders[:] = sorted(s for s in subfolders
                                   if not s.startswith(".") and s not in SKIPPED_FOLDERS)
            for name in sorted(files):
                if wanted(name):
                    full = os.path.join(folder, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/"), full


def read(full):
    with open(full, encoding="utf-8", errors="replace") as f:
        return f.read()


def sdk_headers(root):
    names = set()
    for _, full in walk(root, lambda name: name.endswith(".h")):
        relative = os.path.relpath(full, root).replace(os.sep, "/")
        if relative.startswith("sdk/"):
            names.add(os.path.basename(full))
    return names


def include_edges(root):
    """(source folder, destination folder, destination path, where) per quoted include; an
    include that names no file of the tree by its path from the root is a problem."""
    edges, problems = [], []
    sdk = sdk_headers(root)
    for relative, full in walk(root, lambda name: name.endswith(SOURCE_EXTENSIONS)):
        text = read(full)
        for match in INCLUDE.finditer(text):
            included = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            where = f"{relative}:{line}"
            if os.path.isfile(os.path.join(root, included)):
                edges.append((folder_of(relative), folder_of(included), included, where))
            elif included in sdk:
                # The host's SDK headers come from the include path, so that the published
                # ones can stand in for ours.
                edges.append((folder_of(relative), "sdk", "sdk/" + included, where))
            else:
                problems.append(f"{where}: #include \"{included}\" names no file by its path "
                                "from the repository root")
    return edges, problems


def cmake_commands(text):
    """(command name, argument words, line) of every command of a CMake file."""
    text = re.sub(r'"[^"]*"', lambda m: m.group(0).replace("#", "\0"), text)
    text = re.sub(r"#[^\n]*", "", text).replace("\0", "#")
    for match in re.finditer(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(", text):
        depth, at = 1, match.end()
        while at < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[at], 0)
            at += 1
        body = text[match.end():at - 1]
        body = re.sub(r"\$<[^<>]*(<[^<>]*>[^<>]*)*>", " ", body)  # generator expressions
        words = [w.strip('"') for w in re.findall(r'"[^"]*"|[^\s()]+', body)]
        yield match.group(1), words, text.count("\n", 0, match.start()) + 1


def cmake_files(root):
    return walk(root, lambda name: name == "CMakeLists.txt" or name.endswith(".cmake"))


def tests_folder(relative):
    """Where a test program's links start: its subsystem's tests, whichever CMake file names it."""
    top = relative.split("/")[0]
    return "tests" if top == "tests" else top + "/tests"


def link_edges(root):
    defined = {}
    tests = set()
    commands = []
    for relative, full in cmake_files(root):
        for command, words, line in cmake_commands(read(full)):
            commands.append((relative, command, words, line))
            if command in DEFINES and words and "${" not in words[0]:
                if "ALIAS" not in words and "IMPORTED" not in words:
                    defined[words[0]] = relative
                if command == "qv_add_test":
                    tests.add(words[0])
    edges = []
    for relative, command, words, line in commands:
        linked = []
        source = folder_of(relative)
        if command == "target_link_libraries" and words:
            linked = words[1:]
            if words[0] in tests:
                source = tests_folder(relative)
        elif command in ("qv_add_test", "qv_add_plugin") and "LIBS" in words:
            for word in words[words.index("LIBS") + 1:]:
                if word in ARGUMENT_KEYWORDS:
                    break
                linked.append(word)
            if command == "qv_add_test":
                source = tests_folder(relative)
        for name in linked:
            if name in LINK_KEYWORDS or name not in defined:
                continue
            home = os.path.dirname(defined[name])
            if home == "cmake" or relative.startswith("cmake/"):
                continue
            edges.append((source, folder_of(home + "/x"), home,
                          f"{relative}:{line}: links {name}"))
    return edges


def violations(root):
    include, problems = include_edges(root)
    for source, destination, path, where in include + link_edges(root):
        if source not in ALLOWED:
            problems.append(f"{where}: folder {source} has no place in the layering")
        elif not allows(source, destination, path):
            problems.append(f"{where}: {source} may not reach {path} ({destination})")
    return problems


def check(root):
    problems = violations(root)
    for problem in problems:
        print(problem)
    print(f"layering: {len(problems)} edge(s) outside the allowed table")
    return 1 if problems else 0


def edges(root):
    include, problems = include_edges(root)
    counts = {}
    for source, destination, _, _ in include + link_edges(root):
        if source != destination:
            counts[(source, destination)] = counts.get((source, destination), 0) + 1
    for (source, destination), count in sorted(counts.items()):
        print(f"{count:5} {source} -> {destination}")
    for problem in problems:
        print(problem)
    return 0


# Each fault: a file of the tree, the line added to its end, and what the report must name.
FAULTS = [
    ("platform/result.h", '#include "tools/qvhost/options.h"\n', "platform may not reach"),
    ("controller/client/HSDsp.h", '#include "laser_output/engine/laser_path_engine.h"\n',
     "controller may not reach"),
    ("tools/qvhost/run.cpp", '#include "testing/platform/wait_until.h"\n',
     "tools may not reach"),
    ("laser_output/engine/frame_builder.cpp", '#include "host/node.h"\n',
     "laser_output may not reach"),
    ("testing/platform/wait_until.cpp", '#include "tools/qvhost/options.h"\n',
     "testing may not reach"),
    ("visualiser/operator/tests/glowscope_cook_test.cpp",
     '#include "controller/client/tests/net_dsp_com_handler_test.cpp"\n',
     "visualiser/tests may not reach"),
    ("platform/shared/ip_socket.cpp", '#include "ip_socket.h"\n', "names no file"),
    ("platform/CMakeLists.txt", "target_link_libraries(qv_platform PRIVATE qv_host)\n",
     "links qv_host"),
    ("host/CMakeLists.txt", "target_link_libraries(qv_host PRIVATE qv_engine_testing)\n",
     "links qv_engine_testing"),
]


def faults(root):
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "tree")
        ignored = shutil.ignore_patterns(".*", "build*", "out", "corpus", "__pycache__")
        shutil.copytree(root, copy, ignore=ignored)
        failed = 0
        if (problems := violations(copy)):
            print("the untouched copy fails the check:")
            print("\n".join(problems))
            failed += 1
        for relative, line, expected in FAULTS:
            target = os.path.join(copy, relative)
            if not os.path.isfile(target):
                print(f"{relative}: no such file to plant a fault in")
                failed += 1
                continue
            original = read(target)
            with open(target, "a", encoding="utf-8") as f:
                f.write(line)
            result = subprocess.run([sys.executable, __file__, "check", copy],
                                    capture_output=True, text=True)
            found = [p for p in result.stdout.splitlines() if expected in p and relative in p]
            if not found or result.returncode == 0:
                print(f"{relative} + {line.strip()}: not reported (wanted \"{expected}\")")
                failed += 1
            else:
                print(f"{relative} + {line.strip()}: {found[0]}")
            with open(target, "w", encoding="utf-8") as f:
                f.write(original)
        print(f"layering faults: {len(FAULTS) - failed + 1}/{len(FAULTS) + 1} seen")
        return 1 if failed else 0


def main(argv):
    modes = {"check": check, "edges": edges, "faults": faults}
    if len(argv) != 3 or argv[1] not in modes:
        print(__doc__)
        return 2
    return modes[argv[1]](os.path.abspath(argv[2]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
