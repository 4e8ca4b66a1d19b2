#!/usr/bin/env python3
"""Compares our host SDK headers with the published ones, and compiles the plug-ins against
the published ones. Run through scripts/check-sdk, which documents the arguments.

The host is built by Microsoft's compiler; our DLLs by mingw-w64. clang reads a header folder
for either ABI: "gnu" (x86_64-w64-mingw32, with the cross libstdc++ and the system headers) or
"msvc" (x86_64-pc-windows-msvc, freestanding, with a few stand-in headers written here, as no
Microsoft header is on the machine). The AST names every record, enum, constant and typedef
that the folder declares at namespace scope; a second compile lays out each record and, for
polymorphic ones, its virtual table.

abi OURS HEADER: our folder for both ABIs. Every record must be laid out alike and every
virtual table hold the same functions in the same slots, as the host (MSVC) and a plug-in
(GNU) see them. Two slots are spelt differently by design: MSVC's scalar deleting destructor
is our scalarDeletingDestructor(unsigned int), and a virtual returning a class by value is our
nameInto(result pointer, ...) answering that pointer. A GNU table may go on past MSVC's with
the destructor slots of a base that the plug-in deletes through its own type. Needs no vendor
file; CI runs it.

data THEIRS HEADER SOURCE: writes, as JSON on standard output, what the published folder
declares and how MSVC lays it out: records (size, alignment, every field), virtual tables slot
by slot, enums, constants and typedefs; SOURCE says where the headers came from. No header
text is kept, only these facts, so the data can live in the repository (published/*.json):

    sdk_check.py data DIR/chop9 CHOP_CPlusPlusBase.h "..." > published/chop9.json

published OURS HEADER DATA: ours against that data, for both ABIs: ours for MSVC must be the
published layout exactly, and ours for GNU (our DLLs) must present the same records and tables
as the abi check allows. Unlike abi, this sees a fault both our layouts share. CI runs it.

faults SDK: the abi check must see each of a few faults put into a copy of our folders
(SDK is the folder holding v2023 and v2020): the overloads in declaration order, a virtual
destructor where MSVC has one slot, the operator base's destructor first, downloadTexture
returning its class by value. Exit status 1 when one goes unseen.

published-faults SDK DATA_DIR: the same for the published check, which must see faults that
both ABIs share: two virtual functions swapped, a field added to a record, two enumerators
swapped.

layout OURS THEIRS HEADER [DATA]: ours against the published folder three ways: both for MSVC
(the same declarations, layouts and tables), ours for GNU against theirs for MSVC (what our
DLLs present to the host, as in abi), and both for GNU (declarations and layouts; the tables
differ there by design). With DATA, also the published folder against that data: whether the
data is still what these headers lay out. Every difference is printed; exit status 1 if there
is one.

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
MSVC_TARGET = "--target=x86_64-pc-windows-msvc"

# Our folders and the published folders that stand for them.
SDK_MAP = {"sdk/v2023": ["chop9"], "sdk/v2020": ["chop8", "sop2"]}

# Sources that belong to the stand-in host, its tools, tests or test support, not to a plug-in.
NOT_PLUGIN = re.compile(r"(^|/)(host|tools|bench|tests|testing)/")


def run(cmd, cwd=None):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)


def make_shim(root):
    """The published headers include <gl/gl.h>; mingw spells it <GL/gl.h>."""
    os.makedirs(os.path.join(root, "gl"), exist_ok=True)
    with open(os.path.join(root, "gl", "gl.h"), "w") as f:
        f.write("#include <GL/gl.h>\n")
    return root


# What the headers take from the C and C++ libraries and the system, for the freestanding MSVC
# compile: declarations only, enough to lay the records out.
MSVC_STANDINS = {
    "windows.h": "typedef struct HWND__* HWND;\ntypedef struct HINSTANCE__* HINSTANCE;\n",
    "gl/gl.h": "typedef unsigned int GLenum;\ntypedef unsigned int GLuint;\ntypedef int GLint;\n",
    "assert.h": "#define assert(e) ((void)0)\n",
    "cassert": "#include <assert.h>\n",
    "cstddef": "#include <stddef.h>\n",
    "cstdint": "#include <stdint.h>\n",
    "cfloat": "#include <float.h>\n",
    "cstring": "#include <stddef.h>\nextern \"C\" void* memset(void*, int, size_t);\n"
               "extern \"C\" void* memcpy(void*, const void*, size_t);\n",
    "cmath": "extern \"C\" float sqrtf(float);\nextern \"C\" double sqrt(double);\n"
             "namespace std {\nusing ::sqrt;\nusing ::sqrtf;\n"
             "inline float sqrt(float x) { return ::sqrtf(x); }\n}\n",
    "utility": "namespace std {\n"
               "template <class T> struct remove_reference { using type = T; };\n"
               "template <class T> struct remove_reference<T&> { using type = T; };\n"
               "template <class T> struct remove_reference<T&&> { using type = T; };\n"
               "template <class T> constexpr typename remove_reference<T>::type&& move(T&& t) "
               "noexcept {\n"
               "    return static_cast<typename remove_reference<T>::type&&>(t);\n}\n}\n",
}


def make_msvc_standins(root):
    for name, text in MSVC_STANDINS.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("#pragma once\n" + text)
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
    heads = r"\*\*\* Dumping AST Record Layout|V[Ff]?[Tt]able for |VF?Table indices"
    for block in re.split(r"\n(?=%s)" % heads, text):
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
        elif block.startswith("Vtable for") or block.startswith("VFTable for"):
            # MSVC names a table by the base that holds its pointer: "'Base' in 'Derived'".
            name = re.findall(r"'([^']+)'", block.splitlines()[0])[-1]
            slots = [re.sub(r"^\s*\d+ \| ", "", r) for r in block.splitlines()[1:]
                     if re.match(r"^\s*\d+ \| ", r)]
            # Only the function slots: the RTTI and offset-to-top entries are the ABI's own.
            vtables[name] = [e for e in slots
                             if not e.endswith(" RTTI") and not e.startswith("offset_to_top")]
    return records, vtables


def abi_flags(abi, tmp):
    """clang's arguments for reading headers as the given ABI's compiler does."""
    if abi == "msvc":
        return [MSVC_TARGET, "-ffreestanding", "-nostdinc++", "-I",
                make_msvc_standins(os.path.join(tmp, "msvc"))]
    return [CLANG_TARGET] + mingw_cxx_includes() + ["-I", make_shim(os.path.join(tmp, "gnu"))]


def describe(folder, header, flags):
    """Everything we compare about one header folder, read with flags (see abi_flags)."""
    folder = os.path.realpath(folder)  # clang then prints absolute file names
    # The published 2023 header uses offsetof without <cstddef>; mingw g++ gets it through
    # <utility>, clang with the cross libstdc++ does not.
    base = ["clang++", "-std=c++20", "-w", "-include", "stddef.h"] + flags + ["-I", folder]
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


def describe_both(folder, header):
    """(MSVC, GNU) descriptions of one folder."""
    with tempfile.TemporaryDirectory() as tmp:
        return (describe(folder, header, abi_flags("msvc", tmp)),
                describe(folder, header, abi_flags("gnu", tmp)))


def diff_lists(what, theirs, ours, names=("published", "ours")):
    out = []
    width = max(len(n) for n in names)
    for op, a1, a2, b1, b2 in SequenceMatcher(None, theirs, ours, autojunk=False).get_opcodes():
        if op == "equal":
            continue
        out += ["    %-*s %3d: %s" % (width, names[0], a1 + k, x)
                for k, x in enumerate(theirs[a1:a2])]
        out += ["    %-*s %3d: %s" % (width, names[1], b1 + k, x)
                for k, x in enumerate(ours[b1:b2])]
    return ["%s:" % what] + out if out else []


def plain(type_name):
    """x64 has one calling convention, and a typedef may omit the class key."""
    return re.sub(r"\b(struct|class) | __attribute__\(\(cdecl\)\)", "", type_name)


def compare(theirs, ours, records=True, vtables=True):
    """Declarations, enums, constants and typedefs, and the records' and tables' layouts unless
    told not to (when the two sides are laid out for different ABIs)."""
    out = []
    for kind in ("record", "enum", "constant", "typedef"):
        for name in sorted(set(theirs[kind]) - set(ours[kind])):
            out.append("%s %s: missing from ours" % (kind, name))
        for name in sorted(set(ours[kind]) - set(theirs[kind])):
            # Ours declares a few types that the published headers take from system headers.
            system = theirs["system_typedef"].get(name) if kind == "typedef" else None
            if system is None or plain(system) != plain(ours[kind][name]):
                out.append("%s %s: not in the published headers" % (kind, name))
    for name in sorted(set(theirs["layout"]) & set(ours["layout"])) if records else []:
        t, o = theirs["layout"][name], ours["layout"][name]
        if t["tag"] != o["tag"]:
            out.append("record %s: declared %s, published %s" % (name, o["tag"], t["tag"]))
        if t["sizes"] != o["sizes"]:
            out.append("record %s: ours %s; published %s" % (name, o["sizes"], t["sizes"]))
        out += diff_lists("record %s fields" % name, t["fields"], o["fields"])
    for name in sorted(set(theirs["vtable"]) | set(ours["vtable"])) if vtables else []:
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


# ---- across the two ABIs ----

DELETING = "(the scalar deleting destructor)"
MSVC_DELETING = re.compile(r"^.*::~\w+\(\) \[scalar deleting\]( \[pure\])?$")
GNU_DELETING = re.compile(r"^void \*.*::scalarDeletingDestructor\(unsigned int\)( \[pure\])?$")
# R *C::nameInto(R *, ARGS) QUALS, which MSVC calls as R C::name(ARGS) QUALS.
GNU_RESULT_INTO = re.compile(r"^(?P<r>.+) \*(?P<c>.+)::(?P<n>\w+)Into\((?P=r) \*(?:, )?"
                             r"(?P<args>.*)\)(?P<q>( const)?( \[pure\])?)$")
GNU_DESTRUCTOR = re.compile(r"^.*::~\w+\(\) \[(complete|deleting)\]$")


def msvc_slot(entry):
    return DELETING if MSVC_DELETING.match(entry) else entry


def gnu_slot(entry):
    """A GNU table entry as MSVC would print the same slot."""
    if GNU_DELETING.match(entry):
        return DELETING
    into = GNU_RESULT_INTO.match(entry)
    if into:
        return "%s %s::%s(%s)%s" % (into["r"], into["c"], into["n"], into["args"], into["q"])
    return entry


def plain_sizes(sizes):
    """sizeof and align: the rest (dsize, nvsize) differ in meaning between the ABIs."""
    return " ".join(p for p in sizes.split() if p.split("=")[0] in ("sizeof", "align"))


def plain_field(field):
    return field.replace(" vftable pointer)", " vtable pointer)")


def returns_class(entry, decls):
    """Whether a table entry returns one of the folder's classes by value."""
    for record in sorted(decls["record"], key=len, reverse=True):
        at = entry.find(record + "::")
        if at > 0 and entry[at - 1] in " *&":
            returned = entry[:at].strip()
            if returned.endswith(("*", "&")):
                return False
            # The printed type may leave out the namespace.
            bare = re.sub(r"^const ", "", returned).split("<")[0].split("::")[-1]
            return bare in {n.split("::")[-1] for n in set(decls["record"]) | decls["template"]}
    return False


def compare_abi(host, plugin, host_name="MSVC", plugin_name="GNU"):
    """Differences between the layouts the host (MSVC) and a plug-in (GNU) see; notes."""
    out, notes = [], []
    for name in sorted(set(host["record"]) ^ set(plugin["record"])):
        out.append("record %s: declared for %s only" % (
            name, host_name if name in host["record"] else plugin_name))
    for name in sorted(set(host["layout"]) | set(plugin["layout"])):
        h, p = host["layout"].get(name), plugin["layout"].get(name)
        if not h or not p:
            out.append("record %s: laid out for %s only" % (name, host_name if h else plugin_name))
            continue
        if plain_sizes(h["sizes"]) != plain_sizes(p["sizes"]):
            out.append("record %s: %s %s; %s %s" % (name, plugin_name, plain_sizes(p["sizes"]),
                                                   host_name, plain_sizes(h["sizes"])))
        out += diff_lists("record %s fields" % name, [plain_field(f) for f in h["fields"]],
                          [plain_field(f) for f in p["fields"]], (host_name, plugin_name))
    for name in sorted(set(host["vtable"]) | set(plugin["vtable"])):
        h = [msvc_slot(e) for e in host["vtable"].get(name, [])]
        p = [gnu_slot(e) for e in plugin["vtable"].get(name, [])]
        for i, e in enumerate(plugin["vtable"].get(name, [])):
            if returns_class(e, plugin):
                out.append("vtable %s: %s slot %d returns a class by value, whose address MSVC "
                           "passes after this and GNU before it: %s" % (name, plugin_name, i, e))
        extra = p[len(h):]
        if h == p[:len(h)] and extra and all(GNU_DESTRUCTOR.match(e) for e in extra):
            notes.append("vtable %s: %d destructor slots after the host's %d" % (
                name, len(extra), len(h)))
            p = p[:len(h)]
        out += diff_lists("vtable %s" % name, h, p, (host_name, plugin_name))
    return out, notes


def report(diffs, summary):
    for line in diffs:
        print(line)
    count = sum(1 for line in diffs if not line.startswith(" "))
    print("%d difference(s); %s" % (count, summary))
    return 1 if diffs else 0


def counts(d):
    return "%d records, %d vtables" % (len(d["layout"]), len(d["vtable"]))


def abi_main(ours, header):
    host, plugin = describe_both(ours, header)
    diffs, notes = compare_abi(host, plugin)
    for line in notes:
        print(line)
    if not host["vtable"] or not host["layout"]:
        diffs.append("nothing compared: no record or vtable found in %s" % ours)
    return report(diffs, "compared %s between MSVC and GNU" % counts(host))


# ---- the published layout, kept as data ----

def to_json(value, depth=0):
    """JSON with sorted keys and one field, slot or enumerator a line, for readable diffs."""
    pad, inner = "  " * depth, "  " * (depth + 1)
    if isinstance(value, dict) and value:
        items = ["%s%s: %s" % (inner, json.dumps(k), to_json(value[k], depth + 1))
                 for k in sorted(value)]
        return "{\n%s\n%s}" % (",\n".join(items), pad)
    if isinstance(value, list) and value:
        # A list in a list is a pair (an enumerator and its value): one line.
        items = [inner + (json.dumps(v) if isinstance(v, list) else to_json(v, depth + 1))
                 for v in value]
        return "[\n%s\n%s]" % (",\n".join(items), pad)
    return json.dumps(value)


def data_main(theirs, header, source):
    with tempfile.TemporaryDirectory() as tmp:
        decls = describe(theirs, header, abi_flags("msvc", tmp))
    decls["template"] = sorted(decls["template"])
    # The dump's wording is clang's: a later clang may print a slot or a type differently.
    decls["source"] = "%s; laid out by %s for %s" % (
        source, run(["clang++", "--version"]).stdout.splitlines()[0], MSVC_TARGET[9:])
    print(to_json(decls))
    return 0


def load_data(path):
    with open(path) as f:
        decls = json.load(f)
    decls["template"] = set(decls["template"])
    return decls


def against_published(theirs_msvc, ours_msvc, ours_gnu):
    """Ours for MSVC must be the published layout; ours for GNU must present its records and
    tables to the host."""
    print("-- ours against published, both for MSVC")
    status = report(compare(theirs_msvc, ours_msvc), "compared %s, %d enums, %d constants, "
                    "%d typedefs" % (counts(theirs_msvc), len(theirs_msvc["enum"]),
                                     len(theirs_msvc["constant"]), len(theirs_msvc["typedef"])))
    print("-- ours for GNU (our DLLs) against published for MSVC (the host)")
    diffs, notes = compare_abi(theirs_msvc, ours_gnu, "published MSVC", "ours GNU")
    for line in notes:
        print(line)
    diffs += compare(theirs_msvc, ours_gnu, records=False, vtables=False)
    return status | report(diffs, "compared %s, the enums, constants and typedefs" %
                           counts(theirs_msvc))


def published_main(ours, header, data):
    theirs = load_data(data)
    print("published layout: %s" % theirs["source"])
    if not theirs["vtable"] or not theirs["layout"]:
        return report(["nothing compared: no record or vtable in %s" % data], "no data")
    return against_published(theirs, *describe_both(ours, header))


# Our folder and header for each generation of the published headers.
GENERATIONS = {"chop9": ("v2023", "CHOP_CPlusPlusBase.h"),
               "chop8": ("v2020", "CHOP_CPlusPlusBase.h"),
               "sop2": ("v2020", "SOP_CPlusPlusBase.h")}
# (name, generation, file, heading, [(text, replacement), ...]): each a fault that every
# comparison of a check must report under that heading.
ABI_FAULTS = [
    ("overloads in declaration order", "sop2", "CPlusPlus_Common.h", "vtable OP_SOPInput:", [(
        "    virtual const SOP_CustomAttribData* getCustomAttribute(const char* "
        "customAttribName) const = 0;\n    virtual const SOP_CustomAttribData* "
        "getCustomAttribute(int32_t customAttribIndex) const = 0;\n",
        "    virtual const SOP_CustomAttribData* getCustomAttribute(int32_t "
        "customAttribIndex) const = 0;\n    virtual const SOP_CustomAttribData* "
        "getCustomAttribute(const char* customAttribName) const = 0;\n")]),
    ("a virtual destructor in a host interface", "chop8", "CPlusPlus_Common.h",
     "vtable OP_String:", [(
        "#else\n    ~OP_String() = default;\n"
        "    virtual void* scalarDeletingDestructor(unsigned int flags) = 0;\n",
        "#else\n    virtual ~OP_String() = default;\n")]),
    ("the operator base's destructor first", "sop2", "SOP_CPlusPlusBase.h",
     "vtable SOP_CPlusPlusBase:", [
        ("#if !defined(_MSC_VER)\n  public:\n    virtual ~SOP_CPlusPlusBase() = default;\n"
         "#endif\n", ""),
        ("#else\n    // MSVC's scalar deleting destructor",
         "#else\n    virtual ~SOP_CPlusPlusBase() = default;\n"
         "    // MSVC's scalar deleting destructor")]),
    ("a class returned by value", "chop9", "CPlusPlus_Common.h", "vtable TD::OP_TOPInput:", [(
        "    virtual OP_SmartRef<OP_TOPDownloadResult>* downloadTextureInto(\n",
        "    virtual OP_SmartRef<OP_TOPDownloadResult> downloadTextureValue(\n"
        "        const OP_TOPInputDownloadOptions& opts, void* reserved1) const = 0;\n"
        "    virtual OP_SmartRef<OP_TOPDownloadResult>* downloadTextureInto(\n")]),
]
# Faults that both ABIs share, which only the published layout shows.
PUBLISHED_FAULTS = [
    ("two virtual functions swapped", "chop9", "CPlusPlus_Common.h", "vtable TD::OP_SOPInput:", [(
        "    virtual const SOP_ColorInfo* getVtxColors() const = 0;\n"
        "    virtual const SOP_TextureInfo* getVtxTextures() const = 0;\n"
        "    virtual const SOP_ColorInfo* getPrimColors() const = 0;\n",
        "    virtual const SOP_ColorInfo* getPrimColors() const = 0;\n"
        "    virtual const SOP_TextureInfo* getVtxTextures() const = 0;\n"
        "    virtual const SOP_ColorInfo* getVtxColors() const = 0;\n")]),
    # Into the padding before the reserved array: the record keeps its size.
    ("a field added to a record", "sop2", "SOP_CPlusPlusBase.h",
     "record SOP_GeneralInfo fields:", [(
        "    bool directToGPU;\n", "    bool directToGPU;\n    bool cookOnStart;\n")]),
    ("two enumerators swapped", "chop8", "CPlusPlus_Common.h", "enum OP_CPUMemPixelType:", [(
        "    RGBA8Fixed,\n    RGBA32Float,\n", "    RGBA32Float,\n    RGBA8Fixed,\n")]),
]


def faults_main(sdk, faults, check):
    """check(folder, header, generation) is the exit status of a check of the faulty copy."""
    import io
    import shutil
    from contextlib import redirect_stdout
    unseen = 0
    for name, generation, file, shows, changes in faults:
        folder, header = GENERATIONS[generation]
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, folder)
            shutil.copytree(os.path.join(sdk, folder), copy)
            path = os.path.join(copy, file)
            source = open(path).read()
            if any(source.count(text) != 1 for text, _ in changes):
                print("%s: the text to change is no longer in %s/%s" % (name, folder, file))
                unseen += 1
                continue
            for text, replacement in changes:
                source = source.replace(text, replacement)
            with open(path, "w") as f:
                f.write(source)
            out = io.StringIO()
            with redirect_stdout(out):
                status = check(copy, header, generation)
            # Each comparison's report ends in its count line.
            reports = re.split(r"^\d+ difference\(s\);.*$", out.getvalue(), flags=re.M)[:-1]
            seen = status != 0 and reports and all(
                re.search("^" + re.escape(shows), r, re.M) for r in reports)
            print("%s: %s" % (name, "seen" if seen else "NOT SEEN"))
            unseen += 0 if seen else 1
    return 1 if unseen else 0


def layout_main(ours, theirs, header, data=None):
    with tempfile.TemporaryDirectory() as tmp:
        msvc, gnu = abi_flags("msvc", tmp), abi_flags("gnu", tmp)
        theirs_msvc = describe(theirs, header, msvc)
        ours_msvc = describe(ours, header, msvc)
        ours_gnu = describe(ours, header, gnu)
        theirs_gnu = describe(theirs, header, gnu)
    status = against_published(theirs_msvc, ours_msvc, ours_gnu)
    print("-- ours against published, both for GNU (declarations and records)")
    status |= report(compare(theirs_gnu, ours_gnu, vtables=False),
                     "compared %d records, %d enums, %d constants, %d typedefs" % (
                         len(theirs_gnu["layout"]), len(theirs_gnu["enum"]),
                         len(theirs_gnu["constant"]), len(theirs_gnu["typedef"])))
    if data:
        print("-- the data in %s (\"published\") against the headers for MSVC (\"ours\")"
              % os.path.basename(data))
        status |= report(compare(load_data(data), theirs_msvc),
                         "compared %s" % counts(theirs_msvc))
    return status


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
    if len(sys.argv) == 4 and sys.argv[1] == "abi":
        sys.exit(abi_main(*sys.argv[2:]))
    if len(sys.argv) == 5 and sys.argv[1] == "data":
        sys.exit(data_main(*sys.argv[2:]))
    if len(sys.argv) == 5 and sys.argv[1] == "published":
        sys.exit(published_main(*sys.argv[2:]))
    if len(sys.argv) == 3 and sys.argv[1] == "faults":
        sys.exit(faults_main(sys.argv[2], ABI_FAULTS, lambda copy, header, _: abi_main(
            copy, header)))
    if len(sys.argv) == 4 and sys.argv[1] == "published-faults":
        sys.exit(faults_main(sys.argv[2], PUBLISHED_FAULTS, lambda copy, header, generation:
                             published_main(copy, header, os.path.join(
                                 sys.argv[3], generation + ".json"))))
    if len(sys.argv) in (5, 6) and sys.argv[1] == "layout":
        sys.exit(layout_main(*sys.argv[2:]))
    if len(sys.argv) == 5 and sys.argv[1] == "compile":
        sys.exit(compile_main(*sys.argv[2:]))
    sys.exit(__doc__)
