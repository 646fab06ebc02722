#!/usr/bin/env python3
# The name check of the batched test build (cmake/unity_check.py): a table of
# small test files, each case saying whether compiling them together is safe.
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "unity_check.py")

# A header of the tree the files may pull in with `using namespace prt;`.
HEADER = "#pragma once\nnamespace prt {\nstd::string text_in_box(int width);\nstruct Sheet { int rows; };\n}\n"

CASES = [
    # name, {file: text}, clash expected, words the message must hold
    ("helpers of one name in two files", {
        "a_test.cpp": "namespace {\nstd::string error_of(int x) { return {}; }\n}\nTEST(A, One) {}\n",
        "b_test.cpp": "namespace {\n\nstd::string error_of(const char* s) {\n    return s;\n}\n}\n",
    }, True, ["b_test.cpp:3", "'error_of'", "a_test.cpp:2"]),
    ("types and constants of one name", {
        "a_test.cpp": "struct Drawn {\n    int x;\n};\n",
        "b_test.cpp": "namespace {\nconstexpr int kBatch = 3;\nstruct Drawn { int y; };\n}\n",
    }, True, ["'Drawn'"]),
    ("a name another file pulls in with using namespace", {
        "a_test.cpp": "using namespace prt;\nTEST(A, One) { Sheet s; }\n",
        "b_test.cpp": "namespace {\nstd::string text_in_box(const char* t) { return t; }\n}\n",
    }, True, ["'text_in_box' is also prt::text_in_box", "a_test.cpp:1"]),
    ("the same name in two named namespaces", {
        "a_test.cpp": "namespace one_test {\nint rows() { return 1; }\n}\n",
        "b_test.cpp": "namespace two_test {\nint rows() { return 2; }\n}\n",
    }, False, []),
    ("names inside tests, classes, strings and comments", {
        "a_test.cpp": "TEST(A, One) {\n    struct Case { int x; };\n    const char* s = \"{ int error_of; \";\n}\n"
                      "class Fixture : public ::testing::Test {\n    int error_of() { return 0; }\n};\n",
        "b_test.cpp": "// struct Case {\n/* } int error_of( */\nTEST(A, Two) {\n    struct Case { int y; };\n}\n"
                      "const char* raw = R\"x(})x\";\nint after() { return 0; }\n",
    }, False, []),
    ("the same using namespace in both files", {
        "a_test.cpp": "using namespace prt;\nnamespace {\nint width() { return 1; }\n}\n",
        "b_test.cpp": "using namespace prt;\nusing prt::Sheet;\nnamespace fs = std::filesystem;\nint height() { return 2; }\n",
    }, False, []),
]


def main():
    failures = 0
    for name, files, clash, words in CASES:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "print"))
            with open(os.path.join(root, "print", "sheet.h"), "w") as h:
                h.write(HEADER)
            paths = []
            for file, text in files.items():
                paths.append(os.path.join(root, file))
                with open(paths[-1], "w") as f:
                    f.write(text)
            stamp = os.path.join(root, "checked")
            r = subprocess.run([sys.executable, CHECK, stamp, root] + paths, capture_output=True, text=True)
            problems = []
            if (r.returncode != 0) != clash:
                problems.append(f"exit status {r.returncode}, a clash {'expected' if clash else 'not expected'}")
            if os.path.exists(stamp) == clash:
                problems.append("the stamp is written only when all is well")
            problems += [f"the message lacks {w!r}" for w in words if w not in r.stderr]
            for p in problems:
                print(f"{name}: {p}\n{r.stderr}")
            failures += bool(problems)
    print(f"{len(CASES) - failures} of {len(CASES)} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
