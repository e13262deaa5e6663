#!/usr/bin/env python3
"""Start-up time and memory of the application, under Xvfb through
WebKitWebDriver (the end-to-end tests' client).

  bench/opstart_geheugen.py [BUILD_FOLDER]   (default: build/default)

Start-up: from the moment the program is started to the first script of the
page, over several starts of the program with the test page (whose first
script notes the time); for the shipped page, to the moment its document
became interactive. Memory: the resident set of the program, and with its
WebKit processes, after a scan and a report."""

import os
import statistics
import sys
import tempfile

HIER = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HIER, "..", "app", "tests", "e2e"))
import webdriver  # noqa: E402

STARTS = 7


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for regel in f:
            if regel.startswith("VmRSS:"):
                return int(regel.split()[1])
    return 0


def kinderen(pid):
    uit = []
    for naam in os.listdir("/proc"):
        if naam.isdigit():
            try:
                with open(f"/proc/{naam}/stat") as f:
                    velden = f.read().rsplit(")", 1)[1].split()
                if int(velden[1]) == pid:
                    uit.append(int(naam))
            except OSError:
                pass
    return uit


def proces_naam(pid):
    with open(f"/proc/{pid}/comm") as f:
        return f.read().strip()


def main():
    bouw = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HIER, "..", "build", "default"))
    programma = os.path.join(bouw, "bin", "morvane-zyl-triveld")
    testprogramma = os.path.join(bouw, "bin", "zyl-testprogramma")
    omgeving = webdriver.Omgeving()
    try:
        eerste_script, interactief = [], []
        for _ in range(STARTS):
            sessie = omgeving.sessie(testprogramma)
            moment = sessie.voer_uit("return window.eersteScript.moment") / 1000
            eerste_script.append((moment - sessie.start_moment) * 1000)
            sessie.sluit_venster()
            sessie.exitcode()
            sessie.stop()
        for _ in range(STARTS):
            sessie = omgeving.sessie(programma)
            moment = sessie.voer_uit("return performance.timeOrigin + "
                                     "performance.getEntriesByType('navigation')[0].domInteractive") / 1000
            interactief.append((moment - sessie.start_moment) * 1000)
            sessie.sluit_venster()
            sessie.exitcode()
            sessie.stop()

        sessie = omgeving.sessie(programma)
        rss_start = rss_kib(sessie.pid)
        scan = sessie.invoke("voer_scan_uit_command", {"invoer": {"invoercontract": {
            "scan_configuratie": {"scan_modus": "triveld"}}}})
        assert scan["ok"], scan
        with tempfile.TemporaryDirectory() as map_:
            rapport = sessie.invoke("genereer_rapport_command", {"invoer": {
                "organisatie_naam": "Acme B.V.", "kvk_nummer": "12345678",
                "rapport_pad": os.path.join(map_, "rapport.pdf"), "scan_id": "bench", "scan_modus": "triveld"}})
            assert rapport["ok"], rapport
        pid = sessie.pid
        rss = rss_kib(pid)
        webkit = {proces_naam(k): rss_kib(k) for k in kinderen(pid)}
        sessie.sluit_venster()
        sessie.exitcode()
        sessie.stop()
    finally:
        omgeving.stop()

    def regel(naam, waarden):
        print(f"{naam:<46} median {statistics.median(waarden):7.1f} ms   "
              f"min {min(waarden):7.1f}   max {max(waarden):7.1f}   ({len(waarden)} starts)")

    regel("start -> first script (test page)", eerste_script)
    regel("start -> document interactive (shipped page)", interactief)
    print(f"{'resident memory of the program at start':<46} {rss_start / 1024:7.1f} MiB")
    print(f"{'... after a scan and a report':<46} {rss / 1024:7.1f} MiB")
    for naam, kib in sorted(webkit.items()):
        print(f"{'    its process ' + naam:<46} {kib / 1024:7.1f} MiB")
    print(f"{'    together':<46} {(rss + sum(webkit.values())) / 1024:7.1f} MiB")


if __name__ == "__main__":
    main()
