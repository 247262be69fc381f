#!/usr/bin/env python3
"""A local https feed server for the update-check tests.

Usage: feed_server.py FOLDER LIFETIME_SECONDS
Makes a self-signed certificate for 127.0.0.1 in FOLDER (cert.pem, key.pem), listens on
127.0.0.1 at a free port, prints that port on one line, and exits by itself after
LIFETIME_SECONDS (the test also stops it by its pid). Paths:
  /feed            a valid appcast offering 0.2.0
  /endless         an appcast that never ends and declares no length
  /declared-large  a header declaring 100 MiB, then nothing
  /trickle         one byte every 100 ms, for ever
  /redirect-https  a redirect to /feed on this server
  /redirect-http   a redirect to the same feed over plain http
  /redirect-loop   a redirect to itself
  /chain/N         a redirect to /chain/N+1, for ever
  /gzip-bomb       a gzip body that inflates to far more than any feed
"""
import gzip
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time

FEED = b"""<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel><item>
    <title>Lullwick 0.2.0</title>
    <sparkle:version>0.2.0</sparkle:version>
    <enclosure url="https://example.org/downloads/Lullwick-0.2.0.tar.gz"/>
  </item></channel>
</rss>
"""


# 64 MiB of zeros, some 64 KiB packed: sixteen times the largest feed.
BOMB = gzip.compress(b"\0" * (64 * 1024 * 1024), compresslevel=9)


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def start(self, status=200, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/rss+xml")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()

    def do_GET(self):
        port = self.server.server_address[1]
        try:
            if self.path == "/feed":
                self.start(headers=[("Content-Length", str(len(FEED)))])
                self.wfile.write(FEED)
            elif self.path == "/endless":
                self.start()
                self.wfile.write(b"<rss><channel><!--")
                chunk = b"x" * 65536
                for _ in range(4096):  # 256 MiB at most
                    self.wfile.write(chunk)
            elif self.path == "/declared-large":
                self.start(headers=[("Content-Length", str(100 * 1024 * 1024))])
                self.wfile.flush()
                time.sleep(30)
            elif self.path == "/trickle":
                self.start()
                while True:
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(0.1)
            elif self.path == "/redirect-https":
                self.start(302, [("Location", "https://127.0.0.1:%d/feed" % port), ("Content-Length", "0")])
            elif self.path == "/redirect-http":
                self.start(302, [("Location", "http://127.0.0.1:%d/feed" % port), ("Content-Length", "0")])
            elif self.path == "/redirect-loop":
                self.start(302, [("Location", "https://127.0.0.1:%d/redirect-loop" % port), ("Content-Length", "0")])
            elif self.path.startswith("/chain/"):
                following = int(self.path[len("/chain/"):]) + 1
                self.start(302, [("Location", "https://127.0.0.1:%d/chain/%d" % (port, following)), ("Content-Length", "0")])
            elif self.path == "/gzip-bomb":
                body = BOMB
                self.start(headers=[("Content-Encoding", "gzip"), ("Content-Length", str(len(body)))])
                self.wfile.write(body)
            else:
                self.start(404, [("Content-Length", "0")])
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass  # the client went away, as it should when it gives up


def main():
    folder, lifetime = sys.argv[1], float(sys.argv[2])
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Timer(lifetime, lambda: os._exit(0)).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
