# A stand-in for the GST portal's taxpayer search on 127.0.0.1 (plain http).
#
#   python3 portal_standin.py PORT_FILE [CERT KEY]
#
# Writes the port it listens on into PORT_FILE and serves until its parent
# ends; with a certificate and its key it serves https instead. The first path segment chooses how the captcha behaves:
#   /services/  the search page sets the session cookie; the captcha PNG and the
#               search need it (403 without)
#   /short/     the captcha answer is 7 bytes
#   /down/      every answer is a 503 maintenance page
#   /junk/      the captcha answer is 100 bytes that are no picture
#   /slowcaptcha/  the captcha comes after a second
# The captcha text posted to api/search/taxpayerDetails chooses the answer:
#   ok, cancelled, tradeonly, SWEB_9000, SWEB_9035, FO8000, SWEB_9036,
#   other (a code with a message), bare (a code alone), nonames, html503,
#   trailing, empty, big (2 MB), slow (ok after a second), echo (ok, the
#   posted body put into "lgnm").
# GET /log answers the requests so far, one JSON object a line.
import http.server, socketserver, sys, os, time, threading, json, zlib, struct

COOKIE = "TS01abc=s3ss10n"

def png(w, h):
    raw = b"".join(b"\x00" + bytes([(x * 7 + y * 13) % 256 for x in range(w)] * 3)[: w * 3] for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

CAPTCHA = png(120, 40)
MAINTENANCE = b"<html><body><h1>Service Unavailable</h1>The portal is under maintenance.</body></html>"

def details(gstin):
    return {"stjCd": "MH123", "lgnm": "  Unnati Paints Private Limited ", "stj": "Pune",
            "dty": "Regular", "cxdt": "", "gstin": gstin, "ctb": "Private Limited Company",
            "rgdt": "01/07/2017", "tradeNam": "Unnati Paints", "sts": "Active",
            "pradr": {"addr": {"bnm": "Shanti Bhavan", "st": "MG Road", "loc": "Camp", "bno": "12",
                               "dst": "Pune", "stcd": "Maharashtra", "city": "", "flno": "",
                               "locality": "MG Road", "pncd": "411001", "landMark": ""},
                      "adr": "12, Shanti Bhavan, MG Road, Camp, Pune, Maharashtra, 411001"}}

log = []
log_lock = threading.Lock()

class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def send_body(self, code, body, ctype="text/plain", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        for k, v in extra: self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def handle_any(self):
        n = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(n) if n else b""
        path = self.path
        if path == "/log":
            with log_lock:
                text = "".join(json.dumps(e) + "\n" for e in log)
            return self.send_body(200, text.encode())
        entry = {"method": self.command, "path": path, "body": body.decode("utf-8", "replace"),
                 "headers": [[k, v] for k, v in self.headers.items()]}
        with log_lock:
            log.append(entry)
        parts = path.split("/", 2)
        base, rest = (parts[1], parts[2]) if len(parts) == 3 else ("", "")
        has_session = COOKIE in (self.headers.get("Cookie") or "")
        if base == "down":
            return self.send_body(503, MAINTENANCE, "text/html")
        if rest == "searchtp":
            return self.send_body(200, b"<html>search</html>", "text/html",
                                  [("Set-Cookie", COOKIE + "; Path=/; HttpOnly"), ("Set-Cookie", "lang=en; Path=/")])
        if rest.startswith("captcha?rnd="):
            if not has_session:
                return self.send_body(403, b"no session")
            if base == "slowcaptcha":
                time.sleep(1.0)
            if base == "short":
                return self.send_body(200, b"\x89PNG\r\n\x1a", "image/png")
            if base == "junk":
                return self.send_body(200, b"x" * 100, "image/png")
            return self.send_body(200, CAPTCHA, "image/png")
        if rest == "api/search/taxpayerDetails" and self.command == "POST":
            if not has_session:
                return self.send_body(403, b"no session")
            q = json.loads(body)
            c, g = q.get("captcha", ""), q.get("gstin", "")
            d = details(g)
            if c == "slow":
                time.sleep(1.0)
            elif c == "cancelled":
                d["sts"] = "Cancelled"
            elif c == "tradeonly":
                d = {"tradeNam": "Only Trade", "sts": "ACTIVE"}
            elif c in ("SWEB_9000", "SWEB_9035", "FO8000", "SWEB_9036"):
                d = {"errorCode": c, "message": "portal text " + c}
            elif c == "other":
                d = {"errorCode": "SWEB_1234", "message": "Too many requests"}
            elif c == "bare":
                d = {"errorCode": "SWEB_4321"}
            elif c == "nonames":
                d = {"gstin": g, "sts": "Active", "lgnm": " ", "tradeNam": ""}
            elif c == "html503":
                return self.send_body(503, MAINTENANCE, "text/html")
            elif c == "trailing":
                return self.send_body(200, json.dumps(d).encode() + b" extra", "application/json")
            elif c == "empty":
                return self.send_body(200, b"", "application/json")
            elif c == "big":
                return self.send_body(200, json.dumps({"lgnm": "x" * (2 << 20)}).encode(), "application/json")
            elif c == "echo":
                d["lgnm"] = body.decode("utf-8", "replace")
            return self.send_body(200, json.dumps(d).encode(), "application/json")
        self.send_body(404, b"no such page")
    do_GET = do_POST = handle_any

class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    def handle_error(self, request, client_address): pass

server = S(("127.0.0.1", 0), H)
if len(sys.argv) > 3:
    import ssl
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
with open(sys.argv[1] + ".tmp", "w") as f: f.write("%d" % server.server_address[1])
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
parent = os.getppid()
deadline = time.time() + 600
while time.time() < deadline and os.getppid() == parent:
    time.sleep(0.2)
