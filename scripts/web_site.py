#!/usr/bin/python3
"""The web page's files on a loopback port, with the statistics service's paths passed on to a
running dualmind-stats, so that the page and its API share one origin as they do when deployed.

Used by `make run-web` and by the browser test:
    scripts/web_site.py SITE_DIR STATS_PORT      serves until interrupted, prints the address
"""
import functools
import http.client
import http.server
import sys
import threading


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """The page's files, and the service's paths passed on to the statistics service."""
    stats_port = 0

    def log_message(self, *args):
        pass

    def proxy(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else None
        connection = http.client.HTTPConnection("127.0.0.1", self.stats_port, timeout=30)
        headers = {k: v for k, v in self.headers.items() if k.lower() in ("content-type", "content-length")}
        try:
            connection.request(self.command, self.path, body=body, headers=headers)
            answer = connection.getresponse()
            data = answer.read()
        except OSError:
            self.send_error(502, "the statistics service cannot be reached")
            return
        finally:
            connection.close()
        self.send_response(answer.status)
        for k, v in answer.getheaders():
            if k.lower() in ("content-type", "retry-after"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path.startswith("/service/"):
            return self.proxy()
        return super().do_GET()

    def do_POST(self):
        if self.path.startswith("/service/"):
            return self.proxy()
        self.send_error(405)

    def end_headers(self):
        # A loopback site for development and tests: always the files of the last build.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


SiteHandler.extensions_map = dict(SiteHandler.extensions_map, **{
    ".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".js": "text/javascript",
    ".data": "application/octet-stream", ".otf": "font/otf", ".ttf": "font/ttf"})


def start_site(directory, stats_port):
    """Starts serving on a free loopback port, in a thread; returns the server."""
    handler = type("Handler", (SiteHandler,), {"stats_port": stats_port})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: web_site.py SITE_DIR STATS_PORT")
    site = start_site(sys.argv[1], int(sys.argv[2]))
    print("Open http://127.0.0.1:%d/ (a phone on this network cannot reach a loopback address; "
          "see docs/WEB.md to deploy)" % site.server_address[1], flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
