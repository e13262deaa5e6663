"""A small WebDriver client (Python standard library only) and the test
environment around it: a virtual display (Xvfb) and WebKitWebDriver, each on
a free display or port, and the application started by the driver through a
wrapper that records the program's pid and exit code."""

import json
import os
import shutil
import signal
import socket
import stat
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

WACHTTIJD = 30  # seconds for each start-up step and each plain request


class WebDriverFout(Exception):
    pass


def vrije_poort():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wacht_tot(voorwaarde, seconden, omschrijving):
    einde = time.monotonic() + seconden
    while time.monotonic() < einde:
        waarde = voorwaarde()
        if waarde:
            return waarde
        time.sleep(0.05)
    raise TimeoutError(f"na {seconden} s nog niet: {omschrijving}")


def stop_proces(proces):
    if proces.poll() is None:
        proces.terminate()
        try:
            proces.wait(5)
        except subprocess.TimeoutExpired:
            proces.kill()
            proces.wait(5)


class Beeldscherm:
    """Xvfb on a display number it picks itself (-displayfd)."""

    def __init__(self):
        lezen, schrijven = os.pipe()
        self.proces = subprocess.Popen(
            ["Xvfb", "-displayfd", str(schrijven), "-nolisten", "tcp", "-screen", "0", "1600x1000x24"],
            pass_fds=[schrijven], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(schrijven)
        try:
            nummer = b""
            einde = time.monotonic() + WACHTTIJD
            os.set_blocking(lezen, False)
            while not nummer.endswith(b"\n"):
                if time.monotonic() > einde or self.proces.poll() is not None:
                    raise RuntimeError("Xvfb kwam niet op")
                try:
                    deel = os.read(lezen, 16)
                except BlockingIOError:
                    time.sleep(0.02)
                    continue
                if not deel:
                    raise RuntimeError("Xvfb gaf geen schermnummer")
                nummer += deel
        except BaseException:
            stop_proces(self.proces)
            raise
        finally:
            os.close(lezen)
        self.display = ":" + nummer.decode().strip()

    def vensters(self):
        """(id, title, width, height) of every mapped top-level window."""
        uit = subprocess.run(["xwininfo", "-root", "-children", "-display", self.display],
                             capture_output=True, text=True, timeout=WACHTTIJD).stdout
        vensters = []
        for regel in uit.splitlines():
            regel = regel.strip()
            if not regel.startswith("0x"):
                continue
            venster_id = regel.split()[0]
            info = subprocess.run(["xwininfo", "-id", venster_id, "-display", self.display],
                                  capture_output=True, text=True, timeout=WACHTTIJD).stdout
            velden = {}
            for r in info.splitlines():
                if ":" in r:
                    k, _, v = r.strip().partition(":")
                    velden[k.strip()] = v.strip()
            if velden.get("Map State") != "IsViewable":
                continue
            titel = info.split('"')[1] if info.count('"') >= 2 else ""
            vensters.append((venster_id, titel, int(velden["Width"]), int(velden["Height"])))
        return vensters

    def stop(self):
        stop_proces(self.proces)


class Omgeving:
    """A display and WebKitWebDriver; sessions start `programma` in it."""

    def __init__(self):
        self.map = tempfile.mkdtemp(prefix="zyl-e2e-")
        self.scherm = Beeldscherm()
        try:
            self.poort = vrije_poort()
            self.log = open(os.path.join(self.map, "webdriver.log"), "wb")
            omgeving = dict(os.environ, DISPLAY=self.scherm.display)
            omgeving.pop("WAYLAND_DISPLAY", None)
            self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.poort}", "--host=127.0.0.1"],
                                           env=omgeving, stdout=self.log, stderr=subprocess.STDOUT)
            wacht_tot(self._driver_klaar, WACHTTIJD, "WebKitWebDriver antwoordt")
        except BaseException:
            self.stop()
            raise

    def _driver_klaar(self):
        if self.driver.poll() is not None:
            raise RuntimeError("WebKitWebDriver stopte")
        try:
            return verzoek("GET", f"http://127.0.0.1:{self.poort}/status", timeout=2).get("ready", True)
        except (OSError, WebDriverFout):
            return False

    def sessie(self, programma):
        return Sessie(self, programma)

    def stop(self):
        if getattr(self, "driver", None):
            stop_proces(self.driver)
        if getattr(self, "log", None):
            self.log.close()
        self.scherm.stop()
        shutil.rmtree(self.map, ignore_errors=True)


def verzoek(methode, url, body=None, timeout=WACHTTIJD):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(url, data=data, method=methode,
                                 headers={"Content-Type": "application/json; charset=utf-8"})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as antwoord:
            return json.loads(antwoord.read() or b"{}").get("value")
    except urllib.error.HTTPError as fout:
        try:
            waarde = json.loads(fout.read()).get("value", {})
        except ValueError:
            waarde = {}
        raise WebDriverFout(f"{fout.code} {waarde.get('error')}: {waarde.get('message')}") from None


class Sessie:
    """One WebDriver session: the application in its own process."""

    def __init__(self, omgeving, programma):
        self.omgeving = omgeving
        self.map = tempfile.mkdtemp(prefix="sessie-", dir=omgeving.map)
        self.pid_bestand = os.path.join(self.map, "pid")
        self.exit_bestand = os.path.join(self.map, "exit")
        self.stderr_bestand = os.path.join(self.map, "stderr")
        self.start_bestand = os.path.join(self.map, "start")
        omhulsel = os.path.join(self.map, "start.sh")
        with open(omhulsel, "w") as f:
            f.write("#!/bin/sh\n"
                    f"date +%s%N > '{self.start_bestand}'\n"
                    f"'{programma}' 2>'{self.stderr_bestand}' &\n"
                    f"echo $! > '{self.pid_bestand}'\n"
                    "wait $!\n"
                    f"echo $? > '{self.exit_bestand}.tmp' && mv '{self.exit_bestand}.tmp' '{self.exit_bestand}'\n")
        os.chmod(omhulsel, os.stat(omhulsel).st_mode | stat.S_IXUSR)
        self.basis = f"http://127.0.0.1:{omgeving.poort}"
        antwoord = verzoek("POST", self.basis + "/session", {
            "capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": omhulsel, "args": []}}}},
            # Starting WebKit's processes takes seconds; on a loaded machine
            # a minute was seen to fall short.
            timeout=180)
        self.id = antwoord["sessionId"]
        self.url = f"{self.basis}/session/{self.id}"
        self.verzoek("POST", "/timeouts", {"script": 90000})
        wacht_tot(lambda: self.voer_uit("return document.readyState") == "complete", WACHTTIJD,
                  "de pagina is geladen")

    @property
    def pid(self):
        with open(self.pid_bestand) as f:
            return int(f.read())

    @property
    def start_moment(self):
        """When the wrapper started the program, in seconds since the epoch."""
        with open(self.start_bestand) as f:
            return int(f.read()) / 1e9

    def verzoek(self, methode, pad, body=None, timeout=WACHTTIJD):
        return verzoek(methode, self.url + pad, body, timeout)

    def voer_uit(self, script, *args):
        return self.verzoek("POST", "/execute/sync", {"script": script, "args": list(args)})

    def voer_uit_async(self, script, *args, timeout=100):
        return self.verzoek("POST", "/execute/async", {"script": script, "args": list(args)}, timeout=timeout)

    def invoke(self, commando, argumenten=None):
        """window.shell.invoke in the page: {"ok": bool, "waarde": reply or error}."""
        return self.voer_uit_async(
            "const klaar = arguments[arguments.length - 1];"
            "const p = arguments[1] === null ? window.shell.invoke(arguments[0])"
            "                                : window.shell.invoke(arguments[0], arguments[1]);"
            "p.then(w => klaar({ok: true, waarde: w}), f => klaar({ok: false, waarde: f}));",
            commando, argumenten)

    def rol(self, element):
        """The element's role as assistive technology gets it (WebKit's computed role)."""
        return self.verzoek("GET", f"/element/{element}/computedrole")

    def label(self, element):
        """The element's accessible name as assistive technology gets it."""
        return self.verzoek("GET", f"/element/{element}/computedlabel")

    def toetsen(self, *toetsen):
        """Presses the keys one after another ("Perform Actions"): each goes to
        the element that has the focus, as from a keyboard. A key is a
        character or a WebDriver key code; a tuple is a chord, e.g.
        (SHIFT, TAB), its keys pressed in order and released in reverse."""
        acties = []
        for toets in toetsen:
            akkoord = toets if isinstance(toets, tuple) else (toets,)
            acties += [{"type": "keyDown", "value": t} for t in akkoord]
            acties += [{"type": "keyUp", "value": t} for t in reversed(akkoord)]
        self.verzoek("POST", "/actions", {"actions": [{"type": "key", "id": "toetsenbord", "actions": acties}]})

    def sluit_venster(self):
        try:
            self.verzoek("DELETE", "/window")
        except (WebDriverFout, OSError):
            pass  # the application may end before it answers

    def exitcode(self, seconden=WACHTTIJD):
        def gelezen():
            if not os.path.exists(self.exit_bestand):
                return None
            with open(self.exit_bestand) as f:
                return f.read().strip() or None
        return int(wacht_tot(gelezen, seconden, "het programma is beëindigd"))

    def stderr(self):
        with open(self.stderr_bestand, errors="replace") as f:
            return f.read()

    def stop(self):
        try:
            verzoek("DELETE", self.url, timeout=10)
        except (WebDriverFout, OSError):
            pass
        if os.path.exists(self.exit_bestand):
            return
        try:
            os.kill(self.pid, signal.SIGKILL)
        except (OSError, ValueError):
            pass
