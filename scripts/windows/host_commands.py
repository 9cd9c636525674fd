#!/usr/bin/env python3
"""Runs shell commands on Linux for test programs running under Wine.

The checkers the tests compare our files with (xlrd, openpyxl, olefile, lnkinfo, the Java
reader) are Linux programs, which a Windows process cannot start. The Wine launcher
starts this helper beside each test program; the program sends a command, the helper
runs it with /bin/sh and answers "<exit code>\\n<output>".

A request is "<token>\\n<working folder>\\n<command>", the folder and the Windows paths in
the command as the test program wrote them (C:\\..., Z:\\...); they are turned into the
Linux paths of the same files first. Only connections from this machine that know the
token (handed to the test program in its environment) are served.
"""

import argparse
import os
import secrets
import socket
import subprocess
import sys
import threading


def unix_path(win, prefix):
    """The Linux path of a Windows path under the Wine prefix, e.g. Z:\\tmp\\a -> /tmp/a."""
    drive = win[0].lower()
    root = os.path.realpath(os.path.join(prefix, "dosdevices", drive + ":"))
    rest = win[2:].replace("\\", "/")
    return root.rstrip("/") + (rest if rest.startswith("/") else "/" + rest)


def is_drive_path(text, i):
    return (i + 2 < len(text) and text[i].isascii() and text[i].isalpha()
            and text[i + 1] == ":" and text[i + 2] == "\\"
            and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")))


def translate(cmd, prefix):
    """Windows paths in a POSIX shell command made Linux paths. A path runs to the end of
    its quoted word, or to the next blank outside quotes."""
    out = []
    quote = None
    i = 0
    while i < len(cmd):
        c = cmd[i]
        if is_drive_path(cmd, i):
            end = i
            stops = (quote,) if quote else (" ", "\t", "\n", "'", '"', ";", "|", "&", ")")
            while end < len(cmd) and cmd[end] not in stops:
                end += 1
            out.append(unix_path(cmd[i:end], prefix))
            i = end
            continue
        if quote is None and c in "'\"":
            quote = c
        elif c == quote:
            quote = None
        out.append(c)
        i += 1
    return "".join(out)


def serve(conn, token, prefix):
    with conn:
        data = b""
        while True:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
        parts = data.split(b"\n", 2)
        if len(parts) != 3 or not secrets.compare_digest(parts[0], token.encode()):
            return
        cwd = unix_path(parts[1].decode("utf-8"), prefix) if parts[1] else os.getcwd()
        cmd = translate(parts[2].decode("utf-8"), prefix)
        if not os.path.isdir(cwd):
            cwd = os.getcwd()
        try:
            run = subprocess.run(["/bin/sh", "-c", cmd], cwd=cwd, stdout=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, timeout=900)
            code, output = run.returncode if run.returncode >= 0 else 128 - run.returncode, run.stdout
        except subprocess.TimeoutExpired:
            code, output = 124, b"host command timed out\n"
        conn.sendall(str(code).encode() + b"\n" + output)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--token", required=True)
    ap.add_argument("--wineprefix", required=True)
    args = ap.parse_args()
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, args.token, args.wineprefix),
                         daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
