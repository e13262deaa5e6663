"""Starts Orca for one test: its settings in a folder of the test's own, no
speech server (what it would say goes to its debug log only) and no braille.

    orca_opstart.py SETTINGS_FOLDER DEBUG_LOG

Orca is started through its own modules rather than /usr/bin/orca: that
launcher refuses to run while any other Orca of the same user runs (it looks
for processes named "orca"), so a test would fail beside a user's screen
reader, and it names its process "orca", which "orca --replace" elsewhere
would end. This process keeps the interpreter's name. The log is written a
line at a time, so that a test reads what was said as soon as it is said."""

import ctypes
import signal
import sys

from orca import debug

PR_SET_PDEATHSIG = 1


def main():
    map_, log = sys.argv[1], sys.argv[2]
    # Ended with the test that started it, also when that test is killed.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(log, "w", buffering=1, encoding="utf-8", errors="replace")

    from orca import orca
    beheer = orca.getSettingsManager()
    if not beheer:
        print("orca_opstart: Orca has no settings manager", file=sys.stderr)
        return 1
    # A speech factory that does not exist: Orca finds no speech server and
    # still logs each text it speaks ("SPEECH OUTPUT: ...").
    beheer.activate(map_, {"speechServerFactory": "geen_spraakserver", "speechFactoryModules": [],
                           "enableBraille": False, "enableSound": False})
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
