#!/usr/bin/env python3
# Guards the batched (unity) build of a test program: its .cpp files are
# compiled together, so a name that two of them declare at namespace scope, or
# that one declares and another pulls in with `using namespace`, could clash or
# quietly call the other file's function. Such a name fails the build here.
#
# usage: unity_check.py STAMP ROOT FILE...   (STAMP is written when all is well;
# ROOT is the source tree, whose headers say what each namespace declares)
import collections
import glob
import os
import re
import sys

# Calls at namespace scope that declare no name a file could clash on.
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof", "static_assert", "operator",
             "PrintTo", "main"}
MODULES = ("foundation", "books", "platform", "app", "ui", "reports", "print", "gst", "quick", "dims", "payroll",
           "bank", "tally", "online", "autoentry", "import_xl", "tests")


TOKENS = re.compile(r"""//[^\n]*|/\*.*?\*/|(?<![\w])R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|(?<![\w])'(?:\\.|[^'\\\n])*'""",
                    re.S)


def plain_text(src):
    """The source with comments, strings and character literals emptied and
    preprocessor lines removed; newlines kept so line numbers hold."""
    text = TOKENS.sub(lambda m: ('""' if m.group(0)[0] in "R\"'" else " ") + "\n" * m.group(0).count("\n"), src)
    return re.sub(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", "", text, flags=re.M)


def declared(statement):
    """The name a namespace-scope statement declares, or None."""
    s = " ".join(statement.split())
    s = re.sub(r"^(template\s*<.*?>\s*)+", "", s) if s.startswith("template") else s
    s = re.sub(r"^((static|inline|constexpr|extern|const|thread_local|\[\[\w+\]\])\s+)+", "", s)
    if not s or s.startswith(("using ", "namespace ", "friend ", "extern ")):
        return None
    m = re.match(r"^(?:enum\s+(?:class\s+|struct\s+)?|struct\s+|class\s+|union\s+)(?:\[\[\w+\]\]\s*)?(\w+)\s*(?:final\b)?\s*(?::.*)?$", s)
    if m:
        return m.group(1)
    m = re.match(r"^typedef\s.*?(\w+)\s*(\[[^\]]*\])*$", s)
    if m:
        return m.group(1)
    paren, eq = s.find("("), s.find("=")
    if paren >= 0 and (eq < 0 or paren < eq):
        m = re.search(r"(\w+)\s*$", s[:paren])
        name = m.group(1) if m else None
        # A macro call (TEST, TEST_F, INSTANTIATE_...) or a keyword declares nothing here.
        if not name or name in NOT_NAMES or name.isupper() or " " not in s[:paren].strip():
            return None
        return name
    m = re.match(r"^.*?\s[*&]*(\w+)\s*(\[[^\]]*\])*\s*(=.*)?$", s)
    return m.group(1) if m else None


def scan(path):
    """(names, directives): the names declared at namespace scope with their
    line and enclosing named namespace, and the namespaces pulled in with
    `using namespace` at namespace scope."""
    text = plain_text(open(path, encoding="utf-8", errors="replace").read())
    names, directives = [], []
    stack = []  # for each open brace: the namespace's name ("" anonymous), or None for anything else
    statement, start_line, line = "", 1, 1
    for piece in re.split(r"([{};])", text):
        at_namespace_scope = all(k is not None for k in stack)
        if piece == "{":
            st = " ".join(statement.split()) if at_namespace_scope else ""
            m = re.match(r"^(?:inline\s+)?namespace\s*([\w:]*)$", st)
            if m:
                stack.append(m.group(1))
            elif st.startswith('extern "'):
                stack.append("")
            else:
                name = declared(st) if at_namespace_scope else None
                if name:
                    names.append((name, start_line, current_namespace(stack)))
                stack.append(None)
            statement = ""
        elif piece == "}":
            if stack:
                stack.pop()
            statement = ""
        elif piece == ";":
            if at_namespace_scope:
                st = " ".join(statement.split())
                m = re.match(r"^using\s+namespace\s+([\w:]+)$", st)
                if m:
                    directives.append((m.group(1).split("::")[-1], start_line))
                else:
                    name = declared(st)
                    if name:
                        names.append((name, start_line, current_namespace(stack)))
            statement = ""
        else:
            if at_namespace_scope:
                if not statement.strip():
                    start_line = line + piece[: len(piece) - len(piece.lstrip())].count("\n")
                statement += piece
            line += piece.count("\n")
    return names, directives


def current_namespace(stack):
    named = [k for k in stack if k]
    return named[-1].split("::")[-1] if named else ""


def header_names(root, wanted):
    """For each namespace in `wanted`, the names the tree's headers declare in it."""
    found = collections.defaultdict(set)
    for module in MODULES:
        for h in glob.glob(os.path.join(root, module, "**", "*.h"), recursive=True):
            for name, _, ns in scan(h)[0]:
                if ns in wanted:
                    found[ns].add(name)
    return found


def main(argv):
    stamp, root = argv[1], argv[2]
    files = sorted({os.path.normpath(os.path.abspath(f)) for f in argv[3:] if f.endswith((".cpp", ".cc", ".cxx"))})
    scanned = {f: scan(f) for f in files}
    where = collections.defaultdict(list)
    for f, (names, _) in scanned.items():
        for name, line, ns in names:
            where[(ns, name)].append((f, line))
    problems = []
    for (ns, name), places in sorted(where.items()):
        if len({f for f, _ in places}) > 1:
            first = places[0]
            for f, line in places[1:]:
                if f != first[0]:
                    problems.append(f"{f}:{line}: '{name}' is declared at namespace scope in "
                                    f"{first[0]}:{first[1]} too")
    wanted = {ns for _, directives in scanned.values() for ns, _ in directives}
    in_namespace = header_names(root, wanted)
    for f, (names, own) in scanned.items():
        own_ns = {ns for ns, _ in own}
        for g, (_, directives) in scanned.items():
            for ns, dline in directives:
                if g == f or ns in own_ns:
                    continue
                for name, line, _ in names:
                    if name in in_namespace.get(ns, ()):
                        problems.append(f"{f}:{line}: '{name}' is also {ns}::{name}, which {g}:{dline} pulls in "
                                        f"with 'using namespace {ns};'")
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print("The files of one test program are compiled together (KP_UNITY_TESTS): rename one of each pair "
              "above (or qualify the namespace instead of 'using namespace').", file=sys.stderr)
        return 1
    with open(stamp, "w") as out:
        out.write("\n".join(files) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
