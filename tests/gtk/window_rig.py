#!/usr/bin/python3
"""What the stand-alone window's tests share: the processes they start (a private Xvfb, dummy jackd
servers, the program), a desktop session of their own, the program's window through the accessibility
tree, and the run that reports and cleans up. Imported by window_test.py and server_gone_test.py.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SKIP = 77

try:
    import pyatspi
except ImportError as missing:
    print("skipped: %s (scripts/setup.sh installs python3-pyatspi)" % missing)
    sys.exit(SKIP)

class Failure(Exception):
    pass


def wait_for(condition, what, limit=10.0):
    """Polls `condition` until it gives something true; fails naming `what` after `limit` seconds."""
    deadline = time.monotonic() + limit
    while True:
        try:
            value = condition()
        except Exception:  # the tree changes under a query while menus rebuild
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.02)


def check(condition, what):
    if not condition:
        raise Failure(what)


def private_shared_memory():
    """A /dev/shm of our own in a mount namespace of our own, for us and everything we start: jackd
    keeps its sockets there, and other servers of the machine must not show up as drivers. None when
    done, else why not."""
    libc = ctypes.CDLL(None, use_errno=True)
    clone_newns, ms_rec, ms_private, ms_nosuid, ms_nodev = 0x20000, 0x4000, 1 << 18, 2, 4
    steps = [lambda: libc.unshare(clone_newns),
             lambda: libc.mount(None, b"/", None, ms_rec | ms_private, None),
             lambda: libc.mount(b"tmpfs", b"/dev/shm", b"tmpfs", ms_nosuid | ms_nodev, b"mode=1777")]
    for step in steps:
        if step() != 0:
            return os.strerror(ctypes.get_errno())
    return None


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Processes:
    """Everything the test starts, stopped on every way out, last started first."""

    def __init__(self):
        self.started = []

    def start(self, words, **options):
        # Each dies with the test, even a test killed before its cleanup could run.
        process = subprocess.Popen(words, preexec_fn=die_with_parent, **options)
        self.started.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.started.clear()


def start_xvfb(processes):
    read_end, write_end = os.pipe()
    processes.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 10
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    check(number.endswith(b"\n"), "Xvfb reported no display")
    return ":" + number.decode().strip()


def start_jack(processes, name):
    processes.start(["jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "480", "-C", "2",
                     "-P", "4"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = "/dev/shm/jack_%s_%d_0" % (name, os.getuid())
    wait_for(lambda: os.path.exists(socket), "jackd -n " + name)


def write_alsa_configuration(home):
    """Capture from a file of samples, play into another, both over the null device."""
    with open(os.path.join(home, "in.raw"), "wb") as samples:
        samples.write(bytes(range(256)) * 4096)
    with open(os.path.join(home, ".asoundrc"), "w") as rc:
        rc.write('pcm.qorv_capture { type file slave.pcm "null" file "/dev/null" infile "%s/in.raw" format "raw" }\n'
                 'pcm.qorv_playback { type file slave.pcm "null" file "%s/out.raw" format "raw" }\n'
                 'pcm.!default { type asym capture.pcm "qorv_capture" playback.pcm "qorv_playback" }\n'
                 % (home, home))


# --- The accessibility tree ------------------------------------------------------------------------------

def children(node):
    return [child for child in node if child is not None]


def states(node):
    return set(node.getState().getStates())


def is_checked(node):
    return pyatspi.STATE_CHECKED in states(node)


def is_enabled(node):
    return pyatspi.STATE_SENSITIVE in states(node)


def named(node, name):
    for child in children(node):
        if child.name == name:
            return child
    raise Failure("no %r under %r (there are %r)" % (name, node.name, [c.name for c in children(node)]))


def find_application(name):
    for application in children(pyatspi.Registry.getDesktop(0)):
        if application.name == name and children(application):
            return application
    return None


def click(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "click":
            action.doAction(i)
            return
    raise Failure("%r cannot be clicked" % node.name)


class Window:
    def __init__(self, application):
        self.frame = children(application)[0]
        self.bar = self.find_role(self.frame, pyatspi.ROLE_MENU_BAR)
        self.area = self.find_role(self.frame, pyatspi.ROLE_DRAWING_AREA)

    @staticmethod
    def find_role(node, role):
        found = pyatspi.findDescendant(node, lambda n: n.getRole() == role)
        check(found is not None, "no %s in the window" % role)
        return found

    def menu(self, *path):
        node = self.bar
        for name in path:
            node = named(node, name)
        return node

    def radio_items(self, *path):
        """The texts of a menu's radio items and the one that is checked (None for none)."""
        items = [c for c in children(self.menu(*path)) if c.getRole() == pyatspi.ROLE_RADIO_MENU_ITEM]
        texts = [item.name for item in items]
        checked = [item.name for item in items if is_checked(item)]
        return texts, (checked[0] if len(checked) == 1 else (None if not checked else checked))

    def choose(self, *path):
        """Opens each menu on the way as a person would, then activates the last item."""
        node = self.bar
        for name in path[:-1]:
            node = named(node, name)
            click(node)
        click(named(node, path[-1]))

    def wait_radio(self, path, texts, checked, what):
        wait_for(lambda: self.radio_items(*path) == (texts, checked), what)


def start_program(processes, program, environment, log):
    process = processes.start([program], env=environment, stdout=log, stderr=subprocess.STDOUT)
    application = wait_for(lambda: find_application("qorv"), "the program's window in the tree", 20)
    return process, Window(application)


def ended(process, what):
    try:
        return process.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after " + what)


def unmet_needs(private_shm):
    """Why the test cannot run on this machine, None when it can. With `private_shm` it first takes a
    /dev/shm of its own (see private_shared_memory)."""
    for tool in ("Xvfb", "jackd"):
        if shutil.which(tool) is None:
            return "%s is not installed (scripts/setup.sh installs it)" % tool
    if private_shm:
        problem = private_shared_memory()
        if problem:
            return "no /dev/shm of our own (%s); the test needs root" % problem
    return None


def start_session(processes, scratch):
    """A private Xvfb, and a runtime folder in `scratch`; the display's name. The accessibility bus keeps
    its socket in the runtime folder, which would be shared with every other run of the tests; its
    launcher is started by the session bus, with its environment."""
    display = start_xvfb(processes)
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    os.environ.update(DISPLAY=display, XDG_RUNTIME_DIR=runtime)
    subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtime],
                   check=True)
    return display


def program_environment(display, scratch, **more):
    """The program's environment: the display, `scratch` as its home (where write_alsa_configuration
    puts ALSA's), no dialogs, the accessibility bridge on, no ALSA device chosen beforehand."""
    environment = dict(os.environ, DISPLAY=display, HOME=scratch, ZQ_NO_DIALOGS="1",
                       JACK_NO_AUDIO_RESERVATION="1", **more)
    environment.pop("NO_AT_BRIDGE", None)
    environment.pop("ZQ_ALSA_PCM", None)
    return environment


class Run:
    """One test's scratch folder, the program's log in it, what it started, and the steps it reached."""

    def __init__(self, prefix):
        self.processes = Processes()
        self.scratch = tempfile.mkdtemp(prefix=prefix)
        self.log_path = os.path.join(self.scratch, "qorv.log")
        self.messages = []


def run(prefix, body):
    """Runs body(Run) and gives the exit status: 0 passed, 1 failed (said with the last steps reached).
    Whatever it started is stopped on every way out, the program's output shown and the folder removed."""
    state = Run(prefix)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        body(state)
        print("passed")
        return 0
    except Failure as failure:
        print("FAILED: %s (after: %s)" % (failure, "; ".join(state.messages) or "start"))
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        state.processes.stop_all()
        if os.path.exists(state.log_path):
            print("--- the program's output ---")
            print(open(state.log_path).read()[-4000:])
        shutil.rmtree(state.scratch, ignore_errors=True)
