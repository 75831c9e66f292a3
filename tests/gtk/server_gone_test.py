#!/usr/bin/python3
"""The stand-alone window when its JACK server dies: the real qorv in a private Xvfb on a private dummy
jackd, which the test kills. The window reports it once through the error reporter, lets the driver go
(no driver checked, no modes, no inputs), and takes the driver again from the Audio menu once a server
of that name is back. Run as window_test.py is run (dbus-run-session, root). Exit status 0 passed,
1 failed, 77 skipped.
"""
import os
import signal
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rig as w  # noqa: E402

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
    why = w.unmet_needs(private_shm=True)
    if why:
        print("skipped: " + why)
        return w.SKIP
    return w.run("qorv-server-gone-", lambda state: server_gone(state, sys.argv[2]))


def server_gone(state, program):
    processes, scratch, messages, log_path = state.processes, state.scratch, state.messages, state.log_path
    display = w.start_session(processes, scratch)
    server = "qorvgone%d" % os.getpid()
    w.start_jack(processes, server)
    jackd = processes.started[-1]
    w.write_alsa_configuration(scratch)
    environment = w.program_environment(display, scratch)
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


if __name__ == "__main__":
    sys.exit(main())
