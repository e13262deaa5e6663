#!/usr/bin/env python3
"""Keeps the operating system behind the platform module.

Fails when a source file outside the places that may talk to the operating
system includes a POSIX header (<unistd.h>, <fcntl.h>, <sys/...>,
<pthread.h>, ...), calls a system function (open, read, write, stat,
fstat, lstat, localtime_r, pthread_..., ...) directly or reads /proc/self/,
and when any public header (a file under an include/ folder, the platform
module's own too) includes a POSIX header.

The places that may: the platform module's implementation (platform/src/),
the GTK desktop shell (app/src/shell/gtk_*), and what is no part of the
product: tests (any tests/ folder), benchmarks (bench/), fuzz targets
(fuzz/) and tools (tools/, app/tools/).

Usage: check_os_calls.py SOURCE_ROOT
       check_os_calls.py --self-test
"""

import os
import re
import sys
import tempfile

BRON_EXTENSIES = (".cpp", ".cc", ".cxx", ".hpp", ".hh", ".h", ".ipp", ".in")
OVERSLAAN = {".git", "build", "node_modules"}

# Headers of the POSIX and Linux interfaces; the C++ library's own headers
# (<ctime>, <csignal>, <cstdio>, ...) are not among them.
POSIX_HEADER = re.compile(
    r"^[ \t]*#[ \t]*include[ \t]*<("
    r"(?:sys|linux|netinet|arpa|net|bits|asm)/[^>]+"
    r"|unistd\.h|fcntl\.h|pthread\.h|signal\.h|poll\.h|dirent\.h|time\.h"
    r"|sched\.h|spawn\.h|termios\.h|dlfcn\.h|semaphore\.h|netdb\.h|pwd\.h|grp\.h"
    r"|glob\.h|fnmatch\.h|utime\.h|aio\.h|mqueue\.h|pty\.h|syslog\.h|strings\.h"
    r"|libgen\.h|ftw\.h|wordexp\.h|err\.h|execinfo\.h"
    r")>",
    re.MULTILINE)

# System functions that the platform module wraps. A call is the bare name
# or the globally qualified one (::name) followed by "("; a member (x.read(),
# p->write()), a namespace's function (fs::rename()) or a declaration
# (void write(...)) is none.
FUNCTIES = (
    r"open|openat|creat|read|pread|readv|write|pwrite|writev|close|lseek"
    r"|stat|fstat|lstat|fstatat|statx|access|faccessat|readlink|readlinkat"
    r"|unlink|unlinkat|fsync|fdatasync|fchmod|fcntl|ioctl|ftruncate|truncate"
    r"|mkstemp|mkdtemp|mkfifo|mknod|dup|dup2|pipe|pipe2|poll|ppoll|mmap|munmap"
    r"|opendir|readdir|closedir|getcwd|chdir|utimensat|futimens"
    r"|localtime_r|gmtime_r|tzset|clock_gettime"
    r"|pthread_\w+|sigaction|sigprocmask|sigtimedwait|sigwait|sigpending"
    r"|sigemptyset|sigaddset|sigismember|signal|raise|kill"
    r"|fork|vfork|execv\w*|execl\w*|waitpid|_exit|getpid|isatty|sysconf"
    r"|inotify_\w+|epoll_\w+|eventfd|socket|bind|connect|listen|accept"
)
AANROEP = re.compile(r"(?<![\w.>:$])(?:::)?\b(" + FUNCTIES + r")\s*\(")

# Words after which a name followed by "(" is still a call, not the name of
# a function being declared.
GEEN_TYPE = {"return", "co_return", "else", "do", "case", "throw", "not", "and", "or", "co_await"}


def zonder_commentaar_en_teksten(tekst):
    """The source with comments, string and character literals blanked
    (line breaks kept, so that line numbers stay)."""
    uit = []
    i, n = 0, len(tekst)
    while i < n:
        c = tekst[i]
        if tekst.startswith("//", i):
            j = tekst.find("\n", i)
            j = n if j < 0 else j
            uit.append(" " * (j - i))
            i = j
        elif tekst.startswith("/*", i):
            j = tekst.find("*/", i + 2)
            j = n if j < 0 else j + 2
            uit.append(re.sub(r"[^\n]", " ", tekst[i:j]))
            i = j
        elif c == "R" and tekst.startswith('R"', i) and (i == 0 or not (tekst[i - 1].isalnum() or tekst[i - 1] == "_")):
            m = re.match(r'R"([^(\s]{0,16})\(', tekst[i:])
            if not m:
                uit.append(c)
                i += 1
                continue
            eind = ")" + m.group(1) + '"'
            j = tekst.find(eind, i + m.end())
            j = n if j < 0 else j + len(eind)
            uit.append(re.sub(r"[^\n]", " ", tekst[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and tekst[i - 1].isalnum():
                uit.append(c)  # a digit separator, 1'000
                i += 1
                continue
            j = i + 1
            while j < n and tekst[j] != c and tekst[j] != "\n":
                j += 2 if tekst[j] == "\\" else 1
            j = min(j + 1, n)
            uit.append(" " * (j - i))
            i = j
        else:
            uit.append(c)
            i += 1
    return "".join(uit)


def mag_het_systeem_aanroepen(relatief):
    delen = relatief.split("/")
    if "tests" in delen[:-1]:
        return True
    if delen[0] in ("bench", "fuzz", "tools"):
        return True
    if relatief.startswith("platform/src/") or relatief.startswith("app/tools/"):
        return True
    if relatief.startswith("app/src/shell/gtk_"):
        return True
    return False


def is_publieke_header(relatief):
    return "include" in relatief.split("/")[:-1]


def regelnummer(tekst, positie):
    return tekst.count("\n", 0, positie) + 1


def controleer_bestand(relatief, tekst):
    fouten = []
    vrij = mag_het_systeem_aanroepen(relatief)
    publiek = is_publieke_header(relatief)
    if vrij and not publiek:
        return fouten
    schoon = zonder_commentaar_en_teksten(tekst)
    for m in POSIX_HEADER.finditer(tekst):
        # An #include in a comment does not count.
        if schoon[m.start(1)].isspace():
            continue
        fouten.append(f"{relatief}:{regelnummer(tekst, m.start())}: includes <{m.group(1)}>")
    if vrij:
        return fouten
    for m in re.finditer(r"/proc/self/", tekst):
        fouten.append(f"{relatief}:{regelnummer(tekst, m.start())}: reads /proc/self/ (the platform module's)")
    for m in AANROEP.finditer(schoon):
        if schoon.lstrip().startswith("#", schoon.rfind("\n", 0, m.start()) + 1):
            continue  # a preprocessor line
        voor = schoon[:m.start()].rstrip()
        woord = re.search(r"(\w+)$", voor)
        if (woord and woord.group(1) not in GEEN_TYPE) or voor.endswith(">") and not voor.endswith("->"):
            continue  # declares a function of that name
        if voor.endswith("~"):
            continue
        fouten.append(f"{relatief}:{regelnummer(schoon, m.start())}: calls {m.group(1)}() directly")
    return fouten


def bronbestanden(wortel):
    for map_, mappen, bestanden in os.walk(wortel):
        mappen[:] = sorted(m for m in mappen if m not in OVERSLAAN and not m.startswith("build"))
        for naam in sorted(bestanden):
            if naam.endswith(BRON_EXTENSIES):
                pad = os.path.join(map_, naam)
                yield os.path.relpath(pad, wortel).replace(os.sep, "/"), pad


def controleer(wortel):
    fouten = []
    for relatief, pad in bronbestanden(wortel):
        with open(pad, encoding="utf-8", errors="replace") as f:
            fouten += controleer_bestand(relatief, f.read())
    return fouten


# A small tree of what must be found and what must not.
ZELFTEST = {
    "json/src/a.cpp": ("#include <unistd.h>\n#include <sys/stat.h>\nint f() { return ::close(3); }\n",
                       ["json/src/a.cpp:1: includes <unistd.h>", "json/src/a.cpp:2: includes <sys/stat.h>",
                        "json/src/a.cpp:3: calls close() directly"]),
    "scan/src/b.cpp": ("void g() {\n  int fd = open(p, 0);\n  if (::fstat(fd, &s) != 0) return;\n"
                       "  pthread_sigmask(0, 0, 0);\n  localtime_r(&t, &tm);\n}\n",
                       ["scan/src/b.cpp:2: calls open() directly", "scan/src/b.cpp:3: calls fstat() directly",
                        "scan/src/b.cpp:4: calls pthread_sigmask() directly",
                        "scan/src/b.cpp:5: calls localtime_r() directly"]),
    "app/include/app/c.hpp": ("#pragma once\n\n#include <pthread.h>\n", ["app/include/app/c.hpp:3: includes <pthread.h>"]),
    "platform/include/platform/d.hpp": ("#include <fcntl.h>\n", ["platform/include/platform/d.hpp:1: includes <fcntl.h>"]),
    "app/src/e.cpp": ("#include <ctime>\n#include <cstdio>\n// ::read(fd) and #include <unistd.h> in a comment\n"
                      "/* open( */ auto s = \"write(1)\"; x.read(b); p->write(b); fs::rename(a, b);\n"
                      "struct F { void write(int); bool open() const; };\nint n = 1'000; char c = '(';\n"
                      "auto r = R\"(::open(\"x\"))\";\n", []),
    "report_generator/src/j.cpp": ("auto p = std::filesystem::read_symlink(\"/proc/self/exe\");\n",
                                   ["report_generator/src/j.cpp:1: reads /proc/self/ (the platform module's)"]),
    "platform/src/linux/f.cpp": ("#include <unistd.h>\nint h() { return ::read(0, 0, 0); }\n", []),
    "app/src/shell/gtk_shell.cpp": ("#include <unistd.h>\nvoid k() { ::_exit(0); }\n", []),
    "scan/tests/g.cpp": ("#include <sys/socket.h>\nint s = ::socket(1, 1, 0);\n", []),
    "bench/h.cpp": ("#include <fcntl.h>\n", []),
    "build/default/i.cpp": ("#include <unistd.h>\n", []),
}


def zelftest():
    with tempfile.TemporaryDirectory() as wortel:
        verwacht = []
        for relatief, (inhoud, fouten) in ZELFTEST.items():
            pad = os.path.join(wortel, relatief)
            os.makedirs(os.path.dirname(pad), exist_ok=True)
            with open(pad, "w", encoding="utf-8") as f:
                f.write(inhoud)
            verwacht += fouten
        gevonden = controleer(wortel)
    if sorted(gevonden) == sorted(verwacht):
        print("os call check self-test: ok")
        return 0
    for f in sorted(set(verwacht) - set(gevonden)):
        print("FAIL: not found:", f)
    for f in sorted(set(gevonden) - set(verwacht)):
        print("FAIL: found wrongly:", f)
    return 1


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if sys.argv[1] == "--self-test":
        return zelftest()
    fouten = controleer(sys.argv[1])
    for f in fouten:
        print("FAIL:", f)
    print("os call check:", "ok" if not fouten else f"{len(fouten)} problem(s)")
    return 1 if fouten else 0


if __name__ == "__main__":
    sys.exit(main())
