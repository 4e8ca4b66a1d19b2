#!/usr/bin/env python3
"""Compares our host SDK headers with the published ones, and compiles the plug-ins against
the published ones. Run through scripts/check-sdk, which documents the arguments.

layout OURS THEIRS HEADER: both header folders are read by clang for the Windows target of
mingw-w64 (the ABI of our DLLs). The AST names every record, enum, constant and typedef that
the folder declares at namespace scope; a second compile lays out each record and, for
polymorphic ones, its vtable. Every difference is printed; exit status 1 if there is one.

compile DB REPO PUBLISHED: compiles, with -fsyntax-only, every plug-in source of a
compile_commands.json whose include path names one of our SDK folders, with that folder
replaced by the published one(s).
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from difflib import SequenceMatcher

MINGW_CXX = "x86_64-w64-mingw32-g++"
CLANG_TARGET = "--target=x86_64-w64-mingw32"

# Our folders and the published folders that stand for them.
SDK_MAP = {"sdk/v2023": ["chop9"], "sdk/v2020": ["chop8", "sop2"]}

# Sources that belong to the stand-in host, its tools or tests, not to a plug-in.
NOT_PLUGIN = re.compile(r"(^|/)(host|tools|bench|tests)/")


def run(cmd, cwd=None):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)


def make_shim(root):
    """The published headers include <gl/gl.h>; mingw spells it <GL/gl.h>."""
    os.makedirs(os.path.join(root, "gl"), exist_ok=True)
    with open(os.path.join(root, "gl", "gl.h"), "w") as f:
        f.write("#include <GL/gl.h>\n")
    return root


def mingw_cxx_includes():
    """clang for the mingw target does not find the cross libstdc++ by itself."""
    out = run([MINGW_CXX, "-std=c++20", "-E", "-x", "c++", "-", "-v"]).stderr
    dirs, inside = [], False
    for line in out.splitlines():
        if line.startswith("#include <...>"):
            inside = True
        elif line.startswith("End of search list"):
            break
        elif inside and "/c++" in line:
            dirs += ["-isystem", os.path.normpath(line.strip())]
    return ["-nostdinc++"] + dirs


# ---- the AST: what a header folder declares ----

LOC = re.compile(r"(/[^\s:<>,']+):\d+:\d+")
NODE = re.compile(r"^([| `-]*)(\w+)")


def scan_ast(text, folder):
    """Records, templates, enums, constants and typedefs declared at namespace scope in files
    under folder."""
    folder = os.path.realpath(folder) + "/"
    decls = {"record": {}, "template": set(), "enum": {}, "constant": {}, "typedef": {},
             "system_typedef": {}}
    scopes = []  # (depth, kind, name) of the enclosing nodes
    current = ""  # clang prints a file name only when it changes
    pending = None  # (depth, what, key): a declaration waiting for a detail from its children
    enum = None
    for line in text.splitlines():
        m = NODE.match(line)
        if not m:
            continue
        depth, kind = len(m.group(1)) // 2, m.group(2)
        start = line.find("<")
        here = LOC.match(line, start + 1) if start >= 0 else None
        file_of_decl = here.group(1) if here else current
        for loc in LOC.finditer(line):
            current = loc.group(1)
        while scopes and scopes[-1][0] >= depth:
            scopes.pop()
        if pending and depth <= pending[0]:
            pending = None
        parents = [s for s in scopes if s[1] not in ("TranslationUnitDecl", "LinkageSpecDecl")]
        wanted = all(s[1] == "NamespaceDecl" for s in parents) and bool(file_of_decl) and \
            os.path.realpath(file_of_decl).startswith(folder)
        prefix = "".join(s[2] + "::" for s in parents)
        name = ""

        if kind == "NamespaceDecl":
            name = line.split()[-1]
        elif kind == "CXXRecordDecl":
            r = re.search(r" (class|struct|union) (\w+)( definition)?$", line)
            if r and "implicit" not in line.split():
                name = r.group(2)
                if wanted and r.group(3):
                    decls["record"][prefix + name] = {"tag": r.group(1), "polymorphic": False}
                    pending = (depth, "record", prefix + name)
        elif kind == "DefinitionData" and pending and pending[1] == "record":
            decls["record"][pending[2]]["polymorphic"] = " polymorphic" in line
        elif kind == "ClassTemplateDecl":
            name = line.split()[-1]
            if wanted:
                decls["template"].add(prefix + name)
        elif kind == "EnumDecl":
            r = re.search(r" (?:(?:class|struct) )?(\w+)(?: '([^']*)')?(?::'[^']*')?$", line)
            enum = None
            if r and wanted:
                name = r.group(1)
                enum = {"type": r.group(2) or "(none)", "values": []}
                decls["enum"][prefix + name] = enum
        elif kind == "EnumConstantDecl" and enum is not None:
            last = enum["values"][-1][1] if enum["values"] else -1
            enum["values"].append([re.search(r" (\w+) '[^']*'$", line).group(1), last + 1])
            pending = (depth, "enumerator", None)
        elif kind == "value" and pending and pending[1] == "enumerator":
            enum["values"][-1][1] = int(line.split()[-1])
        elif kind == "VarDecl" and wanted:
            r = re.search(r" (\w+) '([^']*)'(?::'[^']*')? cinit$", line)
            if r:
                decls["constant"][prefix + r.group(1)] = [r.group(2), None]
                pending = (depth, "constant", prefix + r.group(1))
        elif kind.endswith("Literal") and pending and pending[1] == "constant":
            decls["constant"][pending[2]][1] = line.split()[-1]
        elif kind in ("TypedefDecl", "TypeAliasDecl") and (wanted or not parents):
            r = re.search(r" (\w+) '([^']*)'", line)
            if r and wanted:
                decls["typedef"][prefix + r.group(1)] = r.group(2)
            elif r:
                decls["system_typedef"][r.group(1)] = r.group(2)
        scopes.append((depth, kind, name))
    return decls


def template_uses(folder, templates):
    """Template instantiations the folder's headers name, e.g. OP_SmartRef<OP_X>."""
    uses = set()
    bare = {t.split("::")[-1]: t for t in templates}
    for fn in os.listdir(folder):
        if not fn.endswith(".h"):
            continue
        text = open(os.path.join(folder, fn), errors="replace").read()
        for m in re.finditer(r"\b(\w+)\s*<\s*([\w:]+)\s*>", text):
            if m.group(1) in bare and len(m.group(2)) > 1:
                uses.add("%s<%s>" % (bare[m.group(1)], m.group(2)))
    return uses


# ---- the layouts ----

def layout_source(header, decls, extra):
    names = sorted(decls["record"]) + sorted(extra)
    namespaces = sorted({n.split("::")[0] for n in names if "::" in n})
    lines = ['#include "%s"' % header] + ["using namespace %s;" % ns for ns in namespaces]
    lines.append("void qv_layouts() {")
    lines += ["    (void)sizeof(%s);" % n for n in names]
    lines.append("}")
    # A constructor of a class derived from each polymorphic record emits its vtable.
    for i, n in enumerate(sorted(n for n, r in decls["record"].items() if r["polymorphic"])):
        lines.append("struct qv_probe_%d : %s { qv_probe_%d(); };" % (i, n, i))
        lines.append("qv_probe_%d::qv_probe_%d() {}" % (i, i))
    return "\n".join(lines) + "\n"


def parse_dumps(text):
    records, vtables = {}, {}
    for block in re.split(r"\n(?=\*\*\* Dumping AST Record Layout|Vtable for |VTable indices)",
                          text):
        if block.startswith("*** Dumping AST Record Layout"):
            rows = block.splitlines()[1:]
            head = re.match(r"\s*0 \| (?:(class|struct|union) )?(.+)$", rows[0])
            if not head:
                continue
            fields, sizes = [], ""
            for row in rows[1:]:
                field = re.match(r"^\s+(\d+(?::\d+-\d+)?) \| (.*)$", row)
                size = re.match(r"^\s+\| +\[?([^\]]*)\]?$", row)
                if field:
                    fields.append("%6s | %s" % field.groups())
                elif size:
                    sizes += " " + size.group(1)
                else:
                    break  # clang may print more after the layout
            records[head.group(2)] = {"tag": head.group(1), "fields": fields,
                                      "sizes": " ".join(sizes.replace(",", " ").split())}
        elif block.startswith("Vtable for"):
            name = re.match(r"Vtable for '([^']+)'", block).group(1)
            slots = [re.sub(r"^\s*\d+ \| ", "", r) for r in block.splitlines()[1:]
                     if re.match(r"^\s*\d+ \| ", r)]
            vtables[name] = slots
    return records, vtables


def describe(folder, header, shim, cxx_includes):
    """Everything we compare about one header folder."""
    folder = os.path.realpath(folder)  # clang then prints absolute file names
    # The published 2023 header uses offsetof without <cstddef>; mingw g++ gets it through
    # <utility>, clang with the cross libstdc++ does not.
    base = ["clang++", CLANG_TARGET, "-std=c++20", "-w", "-include", "stddef.h"] + \
        cxx_includes + ["-I", folder, "-I", shim]
    with tempfile.TemporaryDirectory() as tmp:
        tu = os.path.join(tmp, "tu.cpp")
        with open(tu, "w") as f:
            f.write('#include "%s"\n' % header)
        ast = run(base + ["-fsyntax-only", "-Xclang", "-ast-dump", tu])
        if ast.returncode != 0:
            sys.exit("check-sdk: %s/%s does not compile:\n%s" % (folder, header, ast.stderr))
        decls = scan_ast(ast.stdout, folder)
        extra = template_uses(folder, decls["template"])
        with open(tu, "w") as f:
            f.write(layout_source(header, decls, extra))
        dump = run(base + ["-S", "-emit-llvm", "-o", os.devnull, "-Xclang",
                           "-fdump-record-layouts", "-Xclang", "-fdump-vtable-layouts", tu])
        if dump.returncode != 0:
            sys.exit("check-sdk: layout probe failed for %s:\n%s" % (folder, dump.stderr))
    records, vtables = parse_dumps(dump.stdout)
    short = lambda n: re.sub(r"\b(class|struct|union) ", "", n)
    decls["layout"] = {short(n): r for n, r in records.items()
                       if short(n) in decls["record"] or short(n).split("<")[0] in
                       decls["template"]}
    decls["vtable"] = {n: v for n, v in vtables.items() if n in decls["record"]}
    return decls


def diff_lists(what, theirs, ours):
    out = []
    for op, a1, a2, b1, b2 in SequenceMatcher(None, theirs, ours, autojunk=False).get_opcodes():
        if op == "equal":
            continue
        out += ["    published %3d: %s" % (a1 + k, x) for k, x in enumerate(theirs[a1:a2])]
        out += ["    ours      %3d: %s" % (b1 + k, x) for k, x in enumerate(ours[b1:b2])]
    return ["%s:" % what] + out if out else []


def plain(type_name):
    """x64 has one calling convention, and a typedef may omit the class key."""
    return re.sub(r"\b(struct|class) | __attribute__\(\(cdecl\)\)", "", type_name)


def compare(theirs, ours):
    out = []
    for kind in ("record", "enum", "constant", "typedef"):
        for name in sorted(set(theirs[kind]) - set(ours[kind])):
            out.append("%s %s: missing from ours" % (kind, name))
        for name in sorted(set(ours[kind]) - set(theirs[kind])):
            # Ours declares a few types that the published headers take from system headers.
            system = theirs["system_typedef"].get(name) if kind == "typedef" else None
            if system is None or plain(system) != plain(ours[kind][name]):
                out.append("%s %s: not in the published headers" % (kind, name))
    for name in sorted(set(theirs["layout"]) & set(ours["layout"])):
        t, o = theirs["layout"][name], ours["layout"][name]
        if t["tag"] != o["tag"]:
            out.append("record %s: declared %s, published %s" % (name, o["tag"], t["tag"]))
        if t["sizes"] != o["sizes"]:
            out.append("record %s: ours %s; published %s" % (name, o["sizes"], t["sizes"]))
        out += diff_lists("record %s fields" % name, t["fields"], o["fields"])
    for name in sorted(set(theirs["vtable"]) | set(ours["vtable"])):
        t, o = theirs["vtable"].get(name, []), ours["vtable"].get(name, [])
        if len(t) != len(o):
            out.append("vtable %s: %d entries, published %d" % (name, len(o), len(t)))
        out += diff_lists("vtable %s" % name, t, o)
    for name in sorted(set(theirs["enum"]) & set(ours["enum"])):
        t, o = theirs["enum"][name], ours["enum"][name]
        if t["type"] != o["type"]:
            out.append("enum %s: underlying %s, published %s" % (name, o["type"], t["type"]))
        out += diff_lists("enum %s" % name, ["%s = %d" % tuple(v) for v in t["values"]],
                          ["%s = %d" % tuple(v) for v in o["values"]])
    for name in sorted(set(theirs["constant"]) & set(ours["constant"])):
        if theirs["constant"][name] != ours["constant"][name]:
            out.append("constant %s: %s = %s, published %s = %s" % (
                name, *ours["constant"][name], *theirs["constant"][name]))
    for name in sorted(set(theirs["typedef"]) & set(ours["typedef"])):
        if plain(theirs["typedef"][name]) != plain(ours["typedef"][name]):
            out.append("typedef %s: %s, published %s" % (name, ours["typedef"][name],
                                                        theirs["typedef"][name]))
    return out


def layout_main(ours, theirs, header):
    with tempfile.TemporaryDirectory() as tmp:
        shim = make_shim(tmp)
        includes = mingw_cxx_includes()
        t = describe(theirs, header, shim, includes)
        o = describe(ours, header, shim, includes)
    diffs = compare(t, o)
    for line in diffs:
        print(line)
    count = sum(1 for line in diffs if not line.startswith(" "))
    print("%d difference(s); compared %d records, %d vtables, %d enums, %d constants, "
          "%d typedefs" % (count, len(t["layout"]), len(t["vtable"]), len(t["enum"]),
                           len(t["constant"]), len(t["typedef"])))
    return 1 if diffs else 0


# ---- compiling the plug-ins against the published headers ----

def include_dir(args, i):
    """(flag, folder, arguments taken) when args[i] names an include folder."""
    for flag in ("-isystem", "-I"):
        if args[i] == flag and i + 1 < len(args):
            return flag, args[i + 1], 2
        if args[i].startswith(flag) and args[i] != flag:
            return flag, args[i][len(flag):], 1
    return None


def published_command(entry, ours):
    """The entry's compiler call with our SDK folder replaced by the published one(s), for
    -fsyntax-only; None when the entry does not use our SDK."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    new, swapped, i = [], False, 0
    while i < len(args):
        inc = include_dir(args, i)
        folder = inc and os.path.realpath(os.path.join(entry["directory"], inc[1]))
        if inc and folder in ours:
            for d in ours[folder]:
                new += [inc[0], d]
            swapped = True
        elif inc:
            new += args[i:i + inc[2]]
        elif args[i] == "-o":
            i += 1
        elif args[i] not in ("-c", "-Werror"):
            new.append(args[i])
        i += inc[2] if inc else 1
    return new + ["-fsyntax-only"] if swapped else None


def compile_main(db_path, repo, published):
    repo = os.path.realpath(repo)
    ours = {os.path.join(repo, k): [os.path.join(published, d) for d in v]
            for k, v in SDK_MAP.items()}
    jobs = []
    with tempfile.TemporaryDirectory() as tmp:
        shim = make_shim(tmp)
        for entry in json.load(open(db_path)):
            source = os.path.relpath(os.path.join(entry["directory"], entry["file"]), repo)
            command = None if NOT_PLUGIN.search(source) else published_command(entry, ours)
            if command:
                jobs.append((source, command + ["-isystem", shim], entry["directory"]))
        with ThreadPoolExecutor(int(os.environ.get("QV_JOBS", "3"))) as pool:
            results = list(pool.map(lambda job: run(job[1], cwd=job[2]), jobs))
    failed = 0
    for (source, _, _), result in zip(jobs, results):
        if result.returncode != 0:
            failed += 1
            errors = [l for l in result.stderr.splitlines() if " error: " in l]
            print("%s: %d error(s)" % (source, len(errors)))
            print("\n".join("    " + l for l in errors))
    if not jobs:
        print("no plug-in source in %s uses %s" % (db_path, " or ".join(SDK_MAP)))
        return 1
    print("%d of %d plug-in sources compile against the published headers"
          % (len(jobs) - failed, len(jobs)))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "layout":
        sys.exit(layout_main(*sys.argv[2:]))
    if len(sys.argv) == 5 and sys.argv[1] == "compile":
        sys.exit(compile_main(*sys.argv[2:]))
    sys.exit(__doc__)
