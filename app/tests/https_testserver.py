#!/usr/bin/env python3
"""HTTPS server for the update check's tests, on 127.0.0.1 only.

    https_testserver.py DIR

Makes a test certificate authority, a second authority that signed nothing
the server uses, and a server certificate for IP 127.0.0.1 (files ca.pem and
ander-ca.pem in DIR), listens on an ephemeral port and prints that port on
one line once it accepts connections. It runs until it is killed.

A request for /NAME is answered from DIR/routes/NAME.json, read at request
time:
    {"status": 200, "headers": {"Location": "/x"}, "body": "...",
     "gedrag": "normaal" | "geen_antwoord" | "body_stokt" | "body_kort" | "eindeloos",
     "wacht_voor_headers": 0, "wacht_voor_body": 0}
"body_hex" may stand in for "body". "geen_antwoord" reads the request and
sends nothing; "body_stokt" sends the headers (announcing more than the body)
and the body, then stalls; "body_kort" does the same, then closes;
"eindeloos" sends the headers without a length and the body, then spaces
until the client goes away. The two waits (seconds) delay the headers and
the body.
"""
import http.server
import json
import os
import ssl
import subprocess
import sys
import time

STIL = 3600


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def maak_certificaten(d):
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for naam in ("ca", "ander-ca"):
        openssl("req", "-x509", *ec, "-keyout", f"{naam}-key.pem", "-out", f"{naam}.pem",
                "-days", "2", "-subj", f"/CN=ZYL test {naam}",
                "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=d)
    openssl("req", "-new", *ec, "-keyout", "server-key.pem", "-out", "server.csr",
            "-subj", "/CN=127.0.0.1", cwd=d)
    with open(os.path.join(d, "server.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n"
                "basicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca-key.pem",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext", cwd=d)


class Handler(http.server.BaseHTTPRequestHandler):
    routes = ""

    def log_message(self, *args):
        pass

    def do_GET(self):
        naam = self.path.lstrip("/")
        pad = os.path.join(self.routes, naam + ".json")
        if "/" in naam or not os.path.isfile(pad):
            route = {"status": 404, "body": "<html><body>not found</body></html>",
                     "headers": {"Content-Type": "text/html"}}
        else:
            with open(pad, encoding="utf-8") as f:
                route = json.load(f)
        gedrag = route.get("gedrag", "normaal")
        if gedrag == "geen_antwoord":
            time.sleep(STIL)
            return
        body = (bytes.fromhex(route["body_hex"]) if "body_hex" in route
                else route.get("body", "").encode("utf-8"))
        time.sleep(route.get("wacht_voor_headers", 0))
        self.send_response(route.get("status", 200))
        for k, v in route.get("headers", {}).items():
            self.send_header(k, v)
        extra = 100 if gedrag in ("body_stokt", "body_kort") else 0
        if gedrag != "eindeloos":
            self.send_header("Content-Length", str(len(body) + extra))
        self.end_headers()
        self.wfile.flush()
        time.sleep(route.get("wacht_voor_body", 0))
        self.wfile.write(body)
        self.wfile.flush()
        if gedrag == "body_stokt":
            time.sleep(STIL)
        if gedrag == "eindeloos":
            # Ends when the client closes the connection (the write fails).
            blok = b" " * 65536
            while True:
                self.wfile.write(blok)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    context = None

    def finish_request(self, request, client_address):
        # The handshake runs in the connection's own thread, so a client that
        # stalls or refuses the certificate holds up no one else.
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass


def main():
    d = sys.argv[1]
    maak_certificaten(d)
    os.makedirs(os.path.join(d, "routes"), exist_ok=True)
    Handler.routes = os.path.join(d, "routes")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(d, "server.pem"), os.path.join(d, "server-key.pem"))
    server = Server(("127.0.0.1", 0), Handler)
    server.context = context
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
