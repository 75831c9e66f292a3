#!/usr/bin/python3
"""The stand-alone window when its JACK server dies: the real qorv in a private Xvfb on a private dummy
jackd, which the test kills. The window reports it once through the error reporter, lets the driver go
(no driver checked, no modes, no inputs), and takes the driver again from the Audio menu once a server
of that name is back. Run as window_test.py is run (dbus-run-session, root). Exit status 0 passed,
1 failed, 77 skipped.
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test as w  # noqa: E402  (the window test's helpers; it runs nothing when imported)

REPORT = "The audio driver's server went away"


def answers(path):
    """Whether a server takes connections on the socket: a killed jackd leaves its socket file behind."""
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(path)
        return True
    except OSError:
        return False
    finally:
        probe.close()


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "--program":
        print("usage: server_gone_test.py --program QORV")
        return 1
    program = sys.argv[2]
    for tool in ("Xvfb", "jackd"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed (scripts/setup.sh installs it)" % tool)
            return w.SKIP
    problem = w.private_shared_memory()
    if problem:
        print("skipped: no /dev/shm of our own (%s); the test needs root" % problem)
        return w.SKIP

    processes = w.Processes()
    scratch = tempfile.mkdtemp(prefix="qorv-server-gone-")
    log_path = os.path.join(scratch, "qorv.log")
    messages = []
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        display = w.start_xvfb(processes)
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        os.environ.update(DISPLAY=display, XDG_RUNTIME_DIR=runtime)
        subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtime],
                       check=True)
        server = "qorvgone%d" % os.getpid()
        w.start_jack(processes, server)
        jackd = processes.started[-1]
        w.write_alsa_configuration(scratch)
        environment = dict(os.environ, DISPLAY=display, HOME=scratch, ZQ_NO_DIALOGS="1",
                           JACK_NO_AUDIO_RESERVATION="1")
        environment.pop("NO_AT_BRIDGE", None)
        environment.pop("ZQ_ALSA_PCM", None)
        driver = "JACK (%s)" % server
        with open(log_path, "w") as log:
            process, window = w.start_program(processes, program, environment, log)
            drivers, _ = window.radio_items("Audio")
            window.wait_radio(("Audio",), drivers, driver, "the JACK driver current")
            modes, _ = window.radio_items("Audio", "Mode")
            inputs, _ = window.radio_items("Channel", "Input")
            w.check(len(modes) == 1 and len(inputs) == 2, "JACK's mode and inputs: %r %r" % (modes, inputs))

            messages.append("jackd killed")
            jackd.kill()
            jackd.wait()
            w.wait_for(lambda: REPORT in open(log_path).read(), "the report that the server went away")
            window.wait_radio(("Audio",), drivers, None, "no driver checked")
            window.wait_radio(("Audio", "Mode"), [], None, "no modes")
            window.wait_radio(("Channel", "Input"), [], None, "no inputs")
            time.sleep(1.5)  # three of the window's looks at the driver
            said = open(log_path).read().count(REPORT)
            w.check(said == 1, "reported %d times" % said)

            messages.append("jackd back, the driver chosen again")
            w.start_jack(processes, server)
            w.wait_for(lambda: answers("/dev/shm/jack_%s_%d_0" % (server, os.getuid())), "jackd back")
            window.choose("Audio", driver)
            window.wait_radio(("Audio",), drivers, driver, "the JACK driver current again")
            window.wait_radio(("Audio", "Mode"), modes, modes[0], "its mode again")
            window.wait_radio(("Channel", "Input"), inputs, inputs[0], "its inputs again")
            process.send_signal(signal.SIGTERM)
            w.check(w.ended(process, "SIGTERM") == 0, "status 0 after SIGTERM")
        print("passed")
        return 0
    except w.Failure as failure:
        print("FAILED: %s (after: %s)" % (failure, "; ".join(messages) or "start"))
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        processes.stop_all()
        if os.path.exists(log_path):
            print("--- the program's output ---")
            print(open(log_path).read()[-4000:])
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
