#!/usr/bin/python3
"""The DOS packers and the virus scanner that MORVANTE's built-in packer table
names, standing on Linux tools from Debian's packages.

The program is installed under the DOS tools' names (arj, pkzip, pkunzip, lha,
ice, pkarc, pkxarc, pak, zoo, sqz, hpacka, scan) and acts by the name it is
called with. Each takes exactly the command tail the checker builds from its
row of the packer table (DOS paths already turned into host paths), does the
job with the Linux tool, and ends with the exit codes that row expects.

Unpacking never writes outside the target directory: the members are listed
first (lsar), and an archive with an absolute name, a ".." step or a symbolic
link among them is refused; the members are unpacked into a private directory
inside the target and moved into place from there.
"""

import fnmatch
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

# Where the backing tools live, and the Debian package that brings each.
BACKING = {
    "arj": ("/usr/bin/arj", "arj"),
    "zip": ("/usr/bin/zip", "zip"),
    "unzip": ("/usr/bin/unzip", "unzip"),
    "lhasa": ("/usr/bin/lhasa", "lhasa"),
    "jlha": ("/usr/bin/jlha", "jlha-utils"),
    "arc": ("/usr/bin/arc", "arc"),
    "unar": ("/usr/bin/unar", "unar"),
    "lsar": ("/usr/bin/lsar", "unar"),
    "clamscan": ("/usr/bin/clamscan", "clamav"),
}

# The checker takes these two for "could not check", never for a verdict on
# the archive: the Linux tool a personality needs is missing, or no installed
# tool reads the format or does the operation.
MISSING_TOOL = 127
NO_TOOL_FOR_IT = 126


class Refused(Exception):
    """The archive is not to be touched (damaged, or members that escape)."""


def tool(name):
    path, package = BACKING[name]
    if not os.access(path, os.X_OK):
        found = shutil.which(name)
        if not found:
            sys.stderr.write(f"{PROG}: {name} is missing: install the Debian package {package}\n")
            sys.exit(MISSING_TOOL)
        path = found
    return path


def run(argv, **kwargs):
    return subprocess.run(argv, **kwargs).returncode


def quiet(argv, **kwargs):
    return subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs).returncode


# --- the members of an archive ----------------------------------------------

def member_names(archive):
    """The members' names, refusing the archive when one would escape."""
    proc = subprocess.run([tool("lsar"), "-j", archive], capture_output=True)
    try:
        listing = json.loads(proc.stdout.decode("utf-8", "replace"))
    except ValueError:
        raise Refused("cannot read the archive's directory")
    if proc.returncode != 0 or listing.get("lsarError"):
        raise Refused("the archive's directory is damaged")
    names = []
    for entry in listing.get("lsarContents", []):
        name = entry.get("XADFileName", "")
        if entry.get("XADIsLink"):
            raise Refused(f"member {name!r} is a symbolic link")
        unified = name.replace("\\", "/")
        parts = unified.split("/")
        if unified.startswith("/") or (len(unified) > 1 and unified[1] == ":") or ".." in parts:
            raise Refused(f"member {name!r} would land outside the target directory")
        names.append(unified)
    return names


def unpack_into_place(archive, extract, flat):
    """Unpacks with extract(private_dir) and moves the result into the current
    directory, flat (every file by its name alone) or with its directories."""
    member_names(archive)
    private = tempfile.mkdtemp(prefix=".mrv-unpack.", dir=".")
    try:
        code = extract(private)
        for root, dirs, files in os.walk(private):
            for name in dirs + files:
                path = os.path.join(root, name)
                if os.path.islink(path):
                    raise Refused(f"the unpacked {name!r} is a symbolic link")
        for root, dirs, files in os.walk(private):
            rel_root = os.path.relpath(root, private)
            for name in files:
                source = os.path.join(root, name)
                target = name if flat else os.path.normpath(os.path.join(rel_root, name))
                if os.path.dirname(target):
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                if os.path.isdir(target) and not os.path.islink(target):
                    shutil.rmtree(target)
                os.replace(source, target)
            if not flat:
                for name in dirs:
                    os.makedirs(os.path.normpath(os.path.join(rel_root, name)), exist_ok=True)
        return code
    finally:
        shutil.rmtree(private, ignore_errors=True)


def files_for(patterns, recursive):
    """The files a DOS pattern list names in the current directory: "*.*"
    means every file; with recursive, directories go along whole."""
    entries = sorted(e for e in os.listdir(".") if not e.startswith(".mrv-unpack."))
    chosen = []
    for pattern in patterns or ["*.*"]:
        if os.path.exists(pattern):
            chosen.append(pattern)
            continue
        for entry in entries:
            if pattern in ("*.*", "*") or fnmatch.fnmatch(entry.upper(), pattern.upper()):
                if recursive or os.path.isfile(entry):
                    chosen.append(entry)
    seen = set()
    return [c for c in chosen if not (c in seen or seen.add(c))]


def list_file_names(path):
    with open(path, "rb") as f:
        text = f.read().decode("cp437")
    return [line.strip() for line in text.replace("\r", "\n").split("\n") if line.strip()]


def matching_members(names, wanted):
    """The members named by DOS names (any case, with or without directory)."""
    wanted = {w.replace("\\", "/").upper() for w in wanted}
    return [n for n in names if n.upper() in wanted or n.rsplit("/", 1)[-1].upper() in wanted]


def delete_members(archive, items, list_char, delete):
    """Deletes what a delete command names: plain names, and list files
    (list_char + path) holding one DOS name a line. The members are matched
    by name in any case; delete(members) does the work. Nothing to delete
    is no error."""
    wanted = []
    for item in items:
        wanted += list_file_names(item[1:]) if item.startswith(list_char) else [item]
    members = matching_members(member_names(archive), wanted)
    return delete(members) if members else 0


def split_args(args):
    """Command word, switches, archive, the rest."""
    command = args[0] if args else ""
    rest = args[1:]
    switches = [a for a in rest if a.startswith("-") or (a.startswith("/") and not os.path.exists(a) and len(a) <= 4)]
    others = [a for a in rest if a not in switches]
    if not others:
        return command, switches, None, []
    return command, switches, others[0], others[1:]


def unsupported(what, bad):
    sys.stderr.write(f"{PROG}: {what}: no Linux tool here can do that\n")
    return bad


def not_possible(what):
    sys.stderr.write(f"{PROG}: {what}: no Linux tool here can do that\n")
    return NO_TOOL_FOR_IT


# --- ARJ ----------------------------------------------------------------------

def arj_main(args):
    """Debian's arj speaks the row's syntax and exit codes itself. Two things
    differ on Linux: its "*.*" only matches names with a dot, where DOS means
    every file, and unpacking is checked for escaping members first."""
    args = ["*" if a == "*.*" else a for a in args]
    command = args[0].upper() if args else ""
    plain = [a for a in args[1:] if not a.startswith("-")]
    if command in ("E", "X") and plain:
        member_names(plain[0])
    if command == "D" and len(plain) > 1:
        # The checker's list holds DOS names with CR LF line ends: the members
        # are matched by name in any case and named to arj exactly.
        switches = [a for a in args[1:] if a.startswith("-")]
        return delete_members(plain[0], plain[1:], "!",
                              lambda members: run([tool("arj"), args[0]] + switches + [plain[0]] + members))
    return run([tool("arj")] + args)


# --- ZIP (PKZIP / PKUNZIP) ----------------------------------------------------

ZIP_BAD, ZIP_DISK_FULL = 3, 50


def pkunzip_main(args):
    switches = [a for a in args if a.startswith("-")]
    others = [a for a in args if not a.startswith("-")]
    if not others:
        return unsupported("no archive named", ZIP_BAD)
    archive = others[0]
    lower = [s.lower() for s in switches]
    if "-t" in lower:
        code = quiet([tool("unzip"), "-tqq", "-P", "", archive], stdin=subprocess.DEVNULL)
        return 0 if code in (0, 1) else (ZIP_DISK_FULL if code == 50 else ZIP_BAD)
    flat = "-d" not in lower  # PKUNZIP -d restores the directories
    code = unpack_into_place(
        archive,
        lambda target: quiet([tool("unzip"), "-o", "-qq", "-P", "", archive, "-d", target], stdin=subprocess.DEVNULL),
        flat,
    )
    return 0 if code in (0, 1) else (ZIP_DISK_FULL if code == 50 else ZIP_BAD)


def pkzip_main(args):
    switches = [a.lower() for a in args if a.startswith("-")]
    others = [a for a in args if not a.startswith("-")]
    if not others:
        return unsupported("no archive named", ZIP_BAD)
    archive, rest = others[0], others[1:]
    if "-z" in switches:  # the comment comes on standard input
        code = run([tool("zip"), "-q", "-z", archive], stdout=subprocess.DEVNULL)
    elif "-d" in switches:
        code = delete_members(archive, rest, "@",
                              lambda members: run([tool("zip"), "-q", "-d", archive] + members, stdout=subprocess.DEVNULL))
    else:
        recursive = "-rp" in switches or "-r" in switches
        files = files_for(rest, recursive)
        if not files:
            return 0
        flags = ["-q", "-r"] if recursive else ["-q", "-j"]
        code = run([tool("zip")] + flags + [archive] + files, stdout=subprocess.DEVNULL)
    return 0 if code == 0 else (ZIP_DISK_FULL if code == 14 and disk_full(archive) else ZIP_BAD)


def disk_full(path):
    try:
        st = os.statvfs(os.path.dirname(os.path.abspath(path)))
        return st.f_bavail == 0
    except OSError:
        return False


# --- LZH and ICE (lhasa, jlha) ------------------------------------------------

def lzh_family(args, bad, can_pack):
    command, switches, archive, rest = split_args(args)
    command = command.upper()
    if archive is None:
        return unsupported("no archive named", bad)
    if command == "T":
        return 0 if lzh_intact(archive) else bad
    if command in ("E", "X"):
        if not lzh_intact(archive):
            return bad
        code = unpack_into_place(archive, lambda target: quiet([tool("lhasa"), "xfq2w=" + target, os.path.abspath(archive)]), command == "E")
        return 0 if code == 0 else bad
    if command == "A" and can_pack:
        recursive = any("r" in s.lower() for s in switches)
        files = files_for(rest, recursive)
        if not files:
            return 0
        return 0 if quiet([tool("jlha"), "a", archive] + files) == 0 else bad
    if command == "D" and can_pack:
        code = delete_members(archive, rest, "@", lambda members: quiet([tool("jlha"), "d", archive] + members))
        return 0 if code == 0 else bad
    return not_possible(f"{command} on this archive type")


def lzh_intact(archive):
    """Every member's CRC is right, and the archive ends with the zero byte
    that closes an LHA archive (a cut one lacks it, and the tools read the
    members it still has without complaint)."""
    if quiet([tool("lsar"), "-t", archive]) != 0 or quiet([tool("lhasa"), "t", archive]) != 0:
        return False
    with open(archive, "rb") as f:
        f.seek(0, os.SEEK_END)
        if f.tell() == 0:
            return False
        f.seek(-1, os.SEEK_END)
        return f.read(1) == b"\0"


def lha_main(args):
    return lzh_family(args, bad=2, can_pack=True)


def ice_main(args):
    # ICE archives are LHarc -lh1- archives: lhasa reads them; nothing here
    # writes -lh1- any more.
    return lzh_family(args, bad=2, can_pack=False)


# --- ARC (PKARC / PKXARC) -----------------------------------------------------

ARC_BAD = 3


def pkxarc_main(args):
    switches = [a.lower() for a in args if a.startswith("/") and len(a) <= 3]
    others = [a for a in args if a.lower() not in switches]
    if not others:
        return unsupported("no archive named", ARC_BAD)
    archive = others[0]
    if "/t" in switches:
        return 0 if quiet([tool("arc"), "t", archive]) == 0 and quiet([tool("lsar"), "-t", archive]) == 0 else ARC_BAD
    code = unpack_into_place(archive, lambda target: quiet([tool("arc"), "x", os.path.abspath(archive)], cwd=target), True)
    return 0 if code == 0 else ARC_BAD


def pkarc_main(args):
    if len(args) < 2:
        return unsupported("no archive named", ARC_BAD)
    command, archive, rest = args[0].lower(), args[1], args[2:]
    if command == "a":
        files = files_for(rest, False)
        if not files:
            return 0
        return 0 if quiet([tool("arc"), "a", archive] + files) == 0 else ARC_BAD
    if command == "d":
        code = delete_members(archive, rest, "@", lambda members: quiet([tool("arc"), "d", archive] + members))
        return 0 if code == 0 else ARC_BAD
    return not_possible(f"PKARC {command}")


# --- formats that can only be read: ZOO, PAK, SQZ, HPK -------------------------

def read_only_format(bad):
    def main(args):
        command, switches, archive, rest = split_args(args)
        command = command.upper().lstrip("-")
        if archive is None:
            return unsupported("no archive named", bad)
        if command == "T":
            return 0 if quiet([tool("lsar"), "-t", archive]) == 0 else bad
        if command in ("E", "X"):
            flat = command == "E" or (PROG in ("pak", "zoo"))
            extract = lambda target: quiet([tool("unar"), "-q", "-f", "-D", "-o", target, archive])
            return 0 if unpack_into_place(archive, extract, flat) == 0 else bad
        return not_possible(f"{command} on this archive type (only testing and unpacking)")
    return main


# --- SCAN.EXE over ClamAV -----------------------------------------------------

SCAN_CLEAN, SCAN_VIRUS, SCAN_MEMORY_LOW, SCAN_ERROR = 0, 1, 2, 3


def scan_main(args):
    """SCAN [switches] target [switches]: a directory (scanned with its
    subdirectories only with /SUB), a "dir/*.*" pattern, or one file. DOS
    switches such as /NOMEM are ignored; /DB=<path> or MRV_CLAMAV_DB names
    another signature database."""
    targets, recursive, database = [], False, os.environ.get("MRV_CLAMAV_DB")
    for arg in args:
        upper = arg.upper()
        if os.path.exists(arg):
            targets.append(arg)
        elif os.path.basename(arg) in ("*.*", "*") and os.path.isdir(os.path.dirname(arg) or "."):
            targets.append(os.path.dirname(arg) or ".")
        elif upper == "/SUB":
            recursive = True
        elif upper.startswith("/DB="):
            database = arg[4:]
    if not targets:
        sys.stderr.write(f"{PROG}: nothing to scan\n")
        return SCAN_ERROR
    command = [tool("clamscan"), "--no-summary", "--infected"]
    if recursive:
        command.append("--recursive")
    if database:
        command += ["--database", database]
    proc = subprocess.run(command + targets, capture_output=True, text=True)
    sys.stdout.write(proc.stdout)
    sys.stderr.write(proc.stderr)
    if proc.returncode == 0:
        return SCAN_CLEAN
    if proc.returncode == 1:
        return SCAN_VIRUS
    if "allocate memory" in proc.stderr or "Can't allocate" in proc.stderr:
        return SCAN_MEMORY_LOW
    return SCAN_ERROR


PERSONALITIES = {
    "arj": arj_main,
    "pkzip": pkzip_main,
    "pkunzip": pkunzip_main,
    "lha": lha_main,
    "ice": ice_main,
    "pkarc": pkarc_main,
    "pkxarc": pkxarc_main,
    "pak": read_only_format(bad=2),
    "zoo": read_only_format(bad=1),
    "sqz": read_only_format(bad=1),
    "hpacka": read_only_format(bad=1),
    "scan": scan_main,
}

PROG = os.path.basename(sys.argv[0]).lower().split(".")[0]

BAD_CODE = {"arj": 3, "pkzip": ZIP_BAD, "pkunzip": ZIP_BAD, "lha": 2, "ice": 2, "pkarc": ARC_BAD,
            "pkxarc": ARC_BAD, "pak": 2, "zoo": 1, "sqz": 1, "hpacka": 1, "scan": SCAN_ERROR}


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    personality = PERSONALITIES.get(PROG)
    if personality is None:
        sys.stderr.write(f"mrvtool: call me as one of {', '.join(sorted(PERSONALITIES))}\n")
        return 2
    try:
        return personality(sys.argv[1:])
    except Refused as refusal:
        sys.stderr.write(f"{PROG}: archive refused: {refusal}\n")
        return BAD_CODE[PROG]
    except OSError as error:
        sys.stderr.write(f"{PROG}: {error}\n")
        return BAD_CODE[PROG]


if __name__ == "__main__":
    sys.exit(main())
