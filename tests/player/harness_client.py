"""Runs the real-player harness from Python test scripts.

play(args) returns the harness's JSON report for the harness arguments
`args`. With SW_PLAYER_POOL naming the Unix socket of a running pool
(harness.mjs --pool-start), the run goes to the pool's browser; otherwise,
or when no pool listens there, a harness process of its own plays it.
Raises RuntimeError when the harness cannot run or refuses the arguments.
"""

import json
import os
import socket
import subprocess

HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness.mjs")


def _ask_pool(args, limit_s):
    path = os.environ.get("SW_PLAYER_POOL")
    if not path:
        return None
    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        conn.connect(path)
    except OSError:
        conn.close()
        return None
    with conn:
        conn.settimeout(limit_s)
        conn.sendall((json.dumps({"cwd": os.getcwd(), "args": [str(a) for a in args]}) + "\n").encode())
        chunks = []
        while True:
            data = conn.recv(65536)
            if not data:
                break
            chunks.append(data)
    text = b"".join(chunks).decode()
    try:
        answer = json.loads(text)
    except ValueError:
        raise RuntimeError("player pool gave no answer (it may have ended): %r" % text[:200])
    status = answer.get("status")
    if status == 2:
        raise RuntimeError("harness refused the request: " + str(answer.get("usage")))
    report = answer.get("report") or {}
    if status != 0:
        raise RuntimeError("harness failed: " + str(report.get("harnessError")))
    return report


def play(args, limit_s=600):
    report = _ask_pool(args, limit_s)
    if report is not None:
        return report
    r = subprocess.run(["node", HARNESS, *[str(a) for a in args]], check=False, capture_output=True,
                       text=True, timeout=limit_s)
    if r.returncode != 0:
        raise RuntimeError("harness failed: " + r.stderr[-2000:])
    return json.loads(r.stdout)
