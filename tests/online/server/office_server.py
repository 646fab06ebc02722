#!/usr/bin/python3
# The loopback online-company server of the tests: the authentication service
# (password and refresh tokens, TOTP factors with challenge and verify, logout)
# and the one remote-procedure address, over https with a certificate
# authority made by openssl into the test's folder.
#
#   office_server.py FOLDER [CONFIG.json]
#
# Makes FOLDER/ca.pem, FOLDER/server.pem and FOLDER/server.key when missing,
# listens on a free loopback port and writes it to FOLDER/port once ready.
# The config (optional) names the users and the settings below; the test
# changes the fault switches and reads the request log through /_ctl with the
# header "x-ctl" holding the control key.
import base64
import http.server
import json
import os
import secrets
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import uuid

import jwt
import pyotp

FOLDER = sys.argv[1]
CONFIG = {}
if len(sys.argv) > 2:
    with open(sys.argv[2], encoding="utf-8") as f:
        CONFIG = json.load(f)

AUTH_KEY = CONFIG.get("auth_key", "anon-auth-key")
RPC_KEY = CONFIG.get("rpc_key", "anon-rpc-key")
RPC_PATH = CONFIG.get("rpc_path", "/rest/v1/rpc/office")
CTL_KEY = CONFIG.get("ctl_key", "ctl")
SECRET = secrets.token_hex(32)

# The rights of each role (the owner holds every one).
ALL_PERMS = ["alter_company", "alter_vouchers", "backup_data", "delete_vouchers", "enter_vouchers",
             "import_data", "manage_masters", "manage_users", "restore_data", "view_reports"]
ROLE_PERMS = {
    "owner": ALL_PERMS,
    "admin": ALL_PERMS,
    "accountant": ["alter_vouchers", "backup_data", "delete_vouchers", "enter_vouchers", "import_data",
                   "manage_masters", "view_reports"],
    "data_entry": ["enter_vouchers", "view_reports"],
    "viewer": ["view_reports"],
}

DEFAULT_USERS = [
    {"email": "owner@office.test", "password": "owner-pass", "full_name": "Asha Owner", "is_admin": True},
    {"email": "totp@office.test", "password": "totp-pass", "full_name": "Tara Two-Step", "totp": True},
    {"email": "clerk@office.test", "password": "clerk-pass", "full_name": "Chetan Clerk"},
    {"email": "viewer@office.test", "password": "viewer-pass", "full_name": "Vina Viewer"},
    {"email": "needs@office.test", "password": "needs-pass", "full_name": "Neel Needs-Two-Step",
     "mfa_required": True},
]

lock = threading.RLock()
users = {}       # email -> user
sessions = {}    # refresh token -> {"user": email, "aal": "aal1"|"aal2"}
challenges = {}  # challenge id -> {"factor": id, "user": email, "used": bool}
companies = {}   # id -> {"id","number","name","info","members": {email: role},"rev","docs": {(kind,uid): doc}}
next_number = [CONFIG.get("first_number", 101)]
log = []
switches = {
    "token_ttl": CONFIG.get("token_ttl", 3600),  # seconds of an access token's life
    "slow": 0.0,           # seconds every answer waits
    "slow_count": 0,       # answers that wait (0: while slow is set)
    "rpc_401": 0,          # remote-procedure calls answered 401 before any check
    "fail_503": 0,         # requests (any path) answered 503
    "cut_body": 0,         # answers sent with a longer Content-Length than their body
    "stuck_pull": False,   # a pull answers the first full page again whatever "since" is
    "refresh_fail": 0,     # refresh requests answered with this status (0: normally)
    "fault_after_pulls": 0,  # fail_503 and cut_body wait until this many pulls were answered
    "hold": False,         # answers wait (after being logged) until the test clears this
}

for u in CONFIG.get("users", DEFAULT_USERS):
    user = dict(u)
    user["id"] = user.get("id") or str(uuid.uuid4())
    if user.get("totp"):
        user["totp_secret"] = user.get("totp_secret") or pyotp.random_base32()
        user["factor_id"] = str(uuid.uuid4())
    users[user["email"]] = user


def make_certs():
    ca, ca_key = os.path.join(FOLDER, "ca.pem"), os.path.join(FOLDER, "ca.key")
    crt, key = os.path.join(FOLDER, "server.pem"), os.path.join(FOLDER, "server.key")
    if os.path.exists(crt) and os.path.exists(key) and os.path.exists(ca):
        return crt, key
    csr, ext = os.path.join(FOLDER, "server.csr"), os.path.join(FOLDER, "server.ext")

    def run(*args):
        subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
        "-subj", "/CN=KestoPlen Test Authority", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-keyout", ca_key, "-out", ca)
    run("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", csr)
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-days", "2",
        "-extfile", ext, "-out", crt)
    return crt, key


def token_answer(user, aal):
    refresh = secrets.token_urlsafe(24)
    with lock:
        sessions[refresh] = {"user": user["email"], "aal": aal}
    now = int(time.time())
    ttl = int(switches["token_ttl"])
    claims = {"sub": user["id"], "email": user["email"], "aal": aal, "iat": now, "exp": now + ttl,
              "session": refresh[:8]}
    access = jwt.encode(claims, SECRET, algorithm="HS256")
    factors = []
    if user.get("factor_id"):
        factors.append({"id": user["factor_id"], "factor_type": "totp", "status": "verified",
                        "friendly_name": "Phone"})
    return {"access_token": access, "token_type": "bearer", "expires_in": ttl, "expires_at": now + ttl,
            "refresh_token": refresh, "user": {"id": user["id"], "email": user["email"], "factors": factors}}


def token_claims(token):
    # The claims of a valid access token of a live session; None otherwise.
    try:
        claims = jwt.decode(token, SECRET, algorithms=["HS256"])
    except jwt.PyJWTError:
        return None
    with lock:
        live = any(k[:8] == claims.get("session") for k in sessions)
    return claims if live else None


def user_by_id(uid):
    for u in users.values():
        if u["id"] == uid:
            return u
    return None


def role_of(user, company):
    if user.get("is_admin"):
        return "owner"
    return company["members"].get(user["email"], "")


class Refusal(Exception):
    def __init__(self, status, body):
        super().__init__(str(body))
        self.status = status
        self.body = body


def doc_right(company, doc):
    kind = doc.get("kind")
    if kind == "voucher":
        if doc.get("deleted"):
            return "delete_vouchers"
        return "alter_vouchers" if (kind, doc.get("uid")) in company["docs"] else "enter_vouchers"
    if kind == "meta":
        return "alter_company"
    return "manage_masters"


def rpc(user, aal, body):
    action = body.get("action")
    if user.get("mfa_required") and aal != "aal2":
        raise Refusal(403, {"message": "MFA_REQUIRED"})
    if action == "me":
        return {"user_id": user["id"], "email": user["email"], "full_name": user.get("full_name", ""),
                "is_admin": bool(user.get("is_admin"))}
    if action == "my_companies":
        out = []
        with lock:
            for c in sorted(companies.values(), key=lambda c: c["number"]):
                role = role_of(user, c)
                if role:
                    out.append({"id": c["id"], "number": c["number"], "name": c["name"], "role": role,
                                "last_rev": c["rev"], "perms": ROLE_PERMS.get(role, []), "info": c["info"]})
        return out
    if action == "create_company":
        if not user.get("is_admin"):
            raise Refusal(403, {"message": "No permission to create companies"})
        name = body.get("p_name", "")
        if not isinstance(name, str) or not name.strip():
            raise Refusal(400, {"message": "Company name cannot be blank"})
        info = body.get("p_info")
        if not isinstance(info, dict):
            raise Refusal(400, {"message": "p_info must be an object"})
        with lock:
            number = next_number[0]
            next_number[0] += 1
            c = {"id": str(uuid.uuid4()), "number": number, "name": name, "info": info, "members": {},
                 "rev": 0, "docs": {}}
            companies[c["id"]] = c
        return {"id": c["id"], "number": number, "name": name, "created": True}
    if action == "office_staff":
        if not user.get("is_admin"):
            raise Refusal(403, {"message": "No permission to list office staff"})
        return [{"id": u["id"], "email": u["email"], "full_name": u.get("full_name", ""), "role": "staff"}
                for u in users.values() if not u.get("is_admin")]

    company_id = body.get("company") if action == "pull" else body.get("p_company")
    with lock:
        company = companies.get(company_id)
    if company is None:
        raise Refusal(404, {"message": "No such company"})
    role = role_of(user, company)
    if not role:
        raise Refusal(403, {"message": "No permission for this company"})
    perms = ROLE_PERMS.get(role, [])

    if action == "company_users":
        if "manage_users" not in perms:
            raise Refusal(403, {"message": "No permission to manage users"})
        with lock:
            return [{"user_id": users[e]["id"], "email": e, "full_name": users[e].get("full_name", ""), "role": r}
                    for e, r in sorted(company["members"].items())]
    if action == "add_member":
        if "manage_users" not in perms:
            raise Refusal(403, {"message": "No permission to manage users"})
        email, new_role = body.get("p_email", ""), body.get("p_role", "")
        if email not in users or users[email].get("is_admin"):
            raise Refusal(400, {"message": "No such office login"})
        if new_role not in ROLE_PERMS or new_role == "owner":
            raise Refusal(400, {"message": "Unknown role " + str(new_role)})
        with lock:
            company["members"][email] = new_role
        return {"ok": True}
    if action == "remove_member":
        if "manage_users" not in perms:
            raise Refusal(403, {"message": "No permission to manage users"})
        target = user_by_id(body.get("p_user", ""))
        with lock:
            if target is None or target["email"] not in company["members"]:
                raise Refusal(400, {"message": "Not a member of this company"})
            del company["members"][target["email"]]
        return {"ok": True}
    if action == "put_docs":
        docs = body.get("p_docs")
        if not isinstance(docs, list) or body.get("p_mode") not in ("edit", "import", "restore"):
            raise Refusal(400, {"message": "Bad push"})
        with lock:
            refused = [d for d in docs if doc_right(company, d) not in perms]
            if refused:
                raise Refusal(403, {"message": "No permission to change " + refused[0].get("kind", "") + " data",
                                    "refused": [{"kind": d.get("kind"), "uid": d.get("uid")} for d in refused]})
            for d in docs:
                company["rev"] += 1
                company["docs"][(d["kind"], d["uid"])] = {
                    "kind": d["kind"], "uid": d["uid"], "deleted": bool(d.get("deleted")),
                    "rev": company["rev"], "data": d.get("data", {})}
            return {"rev": company["rev"], "count": len(docs)}
    if action == "pull":
        since, limit = body.get("since"), body.get("limit")
        if not isinstance(since, int) or not isinstance(limit, int) or limit <= 0:
            raise Refusal(400, {"message": "Bad pull"})
        with lock:
            ordered = sorted(company["docs"].values(), key=lambda d: d["rev"])
            if switches["stuck_pull"]:
                page = ordered[:limit]
            else:
                page = [d for d in ordered if d["rev"] > since][:limit]
            return [dict(d) for d in page]
    raise Refusal(400, {"message": "Unknown action " + str(action)})


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def answer(self, status, value, held=False):
        body = b"" if value is None else json.dumps(value).encode()
        cut = False
        with lock:
            if switches["cut_body"] > 0 and not held and not self.path.startswith("/_ctl"):
                switches["cut_body"] -= 1
                cut = True
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body) + (100 if cut else 0)))
        if cut:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        if cut:
            self.wfile.flush()
            self.close_connection = True

    def do_GET(self):
        self.do_POST()

    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0") or "0")
        raw = self.rfile.read(n) if n else b""
        path = self.path
        if path.startswith("/_ctl"):
            return self.control(path, raw)
        entry = {"method": self.command, "path": path, "body": raw.decode("utf-8", "replace"),
                 "headers": [[k, v] for k, v in self.headers.items()], "json_ok": True}
        is_pull = path == RPC_PATH and b'"action":"pull"' in raw
        with lock:
            log.append(entry)
            # Faults wait for a number of pulls: the one after them meets them.
            held = switches["fault_after_pulls"] > 0
            if held and is_pull:
                switches["fault_after_pulls"] -= 1
            slow = switches["slow"]
            if slow and switches["slow_count"] > 0:
                switches["slow_count"] -= 1
                if switches["slow_count"] == 0:
                    switches["slow"] = 0.0
            fail = switches["fail_503"] > 0 and not held
            if fail:
                switches["fail_503"] -= 1
        if slow:
            time.sleep(slow)
        while switches["hold"]:
            time.sleep(0.01)
        if fail:
            return self.answer(503, {"message": "Service unavailable"})
        body = None
        if raw:
            try:
                body = json.loads(raw.decode("utf-8"))
            except (ValueError, UnicodeDecodeError):
                entry["json_ok"] = False
                return self.answer(400, {"message": "Body is not JSON"}, held)
        try:
            if path.startswith("/auth/v1/"):
                status, value = self.auth(path[len("/auth/v1/"):], body)
            elif path == RPC_PATH:
                status, value = self.remote(body)
            else:
                status, value = 404, {"message": "Not found"}
        except Refusal as r:
            status, value = r.status, r.body
        self.answer(status, value, held)

    def bearer(self):
        h = self.headers.get("Authorization", "")
        if not h.startswith("Bearer "):
            raise Refusal(401, {"message": "Missing token"})
        claims = token_claims(h[len("Bearer "):])
        if claims is None:
            raise Refusal(401, {"message": "Invalid token"})
        return claims

    def auth(self, rest, body):
        if self.headers.get("apikey") != AUTH_KEY:
            raise Refusal(401, {"message": "Invalid API key"})
        body = body if isinstance(body, dict) else {}
        if rest == "token?grant_type=password":
            user = users.get(body.get("email"))
            if user is None or user["password"] != body.get("password"):
                raise Refusal(400, {"error": "invalid_grant", "error_description": "Invalid login credentials"})
            return 200, token_answer(user, "aal1")
        if rest == "token?grant_type=refresh_token":
            with lock:
                if switches["refresh_fail"]:
                    raise Refusal(switches["refresh_fail"], {"message": "Refresh refused"})
                s = sessions.pop(body.get("refresh_token", ""), None)
            if s is None:
                raise Refusal(400, {"error": "invalid_grant", "error_description": "Invalid Refresh Token"})
            return 200, token_answer(users[s["user"]], s["aal"])
        if rest == "logout":
            claims = self.bearer()
            with lock:
                for k in [k for k in sessions if k[:8] == claims.get("session")]:
                    del sessions[k]
            return 204, None
        if rest.startswith("factors/"):
            parts = rest.split("/")
            if len(parts) != 3:
                raise Refusal(404, {"message": "Not found"})
            claims = self.bearer()
            user = user_by_id(claims["sub"])
            if user is None or user.get("factor_id") != parts[1]:
                raise Refusal(404, {"message": "Factor not found"})
            if parts[2] == "challenge":
                cid = str(uuid.uuid4())
                with lock:
                    challenges[cid] = {"factor": parts[1], "user": user["email"], "used": False}
                return 200, {"id": cid, "type": "totp", "expires_at": int(time.time()) + 300}
            if parts[2] == "verify":
                with lock:
                    ch = challenges.get(body.get("challenge_id"))
                    if ch is None or ch["used"] or ch["factor"] != parts[1]:
                        raise Refusal(422, {"error_code": "mfa_challenge_expired", "msg": "Challenge expired"})
                    ch["used"] = True
                code = body.get("code", "")
                if not isinstance(code, str) or not pyotp.TOTP(user["totp_secret"]).verify(code, valid_window=1):
                    raise Refusal(422, {"error_code": "mfa_verification_failed", "msg": "Invalid TOTP code entered"})
                # The first-level session gives way to the second.
                with lock:
                    for k in [k for k in sessions if k[:8] == claims.get("session")]:
                        del sessions[k]
                return 200, token_answer(user, "aal2")
        raise Refusal(404, {"message": "Not found"})

    def remote(self, body):
        with lock:
            if switches["rpc_401"] > 0:
                switches["rpc_401"] -= 1
                raise Refusal(401, {"message": "JWT expired"})
        if self.headers.get("apikey") != RPC_KEY:
            raise Refusal(401, {"message": "Invalid API key"})
        claims = token_claims(self.headers.get("x-office-token", ""))
        if claims is None:
            raise Refusal(401, {"message": "JWT expired"})
        user = user_by_id(claims["sub"])
        if user is None or not isinstance(body, dict):
            raise Refusal(400, {"message": "Bad request"})
        return 200, rpc(user, claims.get("aal"), body)

    def control(self, path, raw):
        if self.headers.get("x-ctl") != CTL_KEY:
            return self.answer(403, {"message": "control key"})
        req = json.loads(raw.decode()) if raw else {}
        with lock:
            if path == "/_ctl/switch":
                for k, v in req.items():
                    if k not in switches:
                        return self.answer(400, {"message": "unknown switch " + k})
                    switches[k] = v
                return self.answer(200, switches)
            if path == "/_ctl/log":
                return self.answer(200, log)
            if path == "/_ctl/clear_log":
                log.clear()
                return self.answer(200, {})
            if path == "/_ctl/users":
                return self.answer(200, [{k: u.get(k) for k in ("id", "email", "totp_secret", "factor_id")}
                                         for u in users.values()])
            if path == "/_ctl/code":
                u = users[req["email"]]
                return self.answer(200, {"code": pyotp.TOTP(u["totp_secret"]).now()})
            if path == "/_ctl/company":
                # Makes a company with members {email: role}; answers it.
                number = req.get("number") or next_number[0]
                next_number[0] = max(next_number[0], number + 1)
                c = {"id": req.get("id") or str(uuid.uuid4()), "number": number, "name": req["name"],
                     "info": req.get("info", {}), "members": req.get("members", {}), "rev": 0, "docs": {}}
                companies[c["id"]] = c
                return self.answer(200, {"id": c["id"], "number": number})
            if path == "/_ctl/docs":
                c = companies[req["company"]]
                return self.answer(200, sorted(c["docs"].values(), key=lambda d: d["rev"]))
            if path == "/_ctl/sessions":
                return self.answer(200, {"count": len(sessions)})
        return self.answer(404, {"message": "no such control"})


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that gave up (a time-out test) or refused the certificate
        # is no fault of the server's: nothing to print.
        if isinstance(sys.exc_info()[1], (ssl.SSLError, ConnectionError, OSError)):
            return
        super().handle_error(request, client_address)


def main():
    crt, key = make_certs()
    httpd = Server(("127.0.0.1", 0), Handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(crt, key)
    httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
    port_file = os.path.join(FOLDER, "port")
    with open(port_file + ".tmp", "w") as f:
        f.write(str(httpd.server_address[1]))
    os.replace(port_file + ".tmp", port_file)
    httpd.serve_forever()


if __name__ == "__main__":
    main()
