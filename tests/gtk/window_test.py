#!/usr/bin/python3
"""The stand-alone window as a person uses it: the real qorv in a private Xvfb, on a private dummy JACK
server and an ALSA configuration of its own, its menus driven through the accessibility tree and its
editor through XTest; Help against file associations of its own (a viewer of the test's, or none).
Run under dbus-run-session (the accessibility bus hangs off the session bus), as root, for a mount
namespace of its own (see --private-shm). Exit status 0 passed, 1 failed, 77 skipped.
"""
import argparse
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_rig import (SKIP, Failure, check, children, ended, find_application, is_enabled,  # noqa: E402
                        program_environment, run, start_jack, start_program, start_session, states,
                        unmet_needs, wait_for, write_alsa_configuration)

try:
    import pyatspi
    from Xlib import X
    from Xlib import display as xdisplay
    from Xlib.ext import xtest
    from Xlib.protocol import event
except ImportError as missing:
    print("skipped: %s (scripts/setup.sh installs python3-pyatspi and python3-xlib)" % missing)
    sys.exit(SKIP)


def private_desktop(folder, record=None):
    """The desktop's file associations of our own: XDG folders that hold the system's MIME database,
    icons and themes but none of its applications. With `record`, one viewer that handles text files
    and writes the files it was given there; without, nothing can open the README."""
    data, config = os.path.join(folder, "data"), os.path.join(folder, "config")
    for made in (data, config, os.path.join(folder, "data-home"), os.path.join(folder, "config-dirs")):
        os.makedirs(made)
    for shared in ("mime", "icons", "themes", "glib-2.0"):
        if os.path.isdir(os.path.join("/usr/share", shared)):
            os.symlink(os.path.join("/usr/share", shared), os.path.join(data, shared))
    if record:
        viewer = os.path.join(folder, "viewer")
        with open(viewer, "w") as script:
            script.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s"\n' % record)
        os.chmod(viewer, 0o755)
        # Text, Markdown, and what a machine without a MIME database calls the README.
        types = "text/markdown;text/plain;application/octet-stream;"
        os.makedirs(os.path.join(data, "applications"))
        with open(os.path.join(data, "applications", "qorv-test-viewer.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Test viewer\nExec=%s %%f\nMimeType=%s\n"
                        % (viewer, types))
        with open(os.path.join(config, "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\n" +
                           "".join("%s=qorv-test-viewer.desktop\n" % t for t in types.split(";") if t))
    return dict(XDG_DATA_DIRS=data, XDG_DATA_HOME=os.path.join(folder, "data-home"), XDG_CONFIG_HOME=config,
                XDG_CONFIG_DIRS=os.path.join(folder, "config-dirs"))


# --- The editor, through XTest ---------------------------------------------------------------------------

# Where the editor's controls are (its own layout): the switch 40 x 24, the knob 64 x 64, the value below.
SWITCH = (21, 67, 40, 24)
KNOB = (66, 126, 64, 64)
VALUE = (66, 194, 64, 18)


class Pointer:
    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root

    def picture(self, left, top, width, height):
        return self.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF).data

    def move(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self.display.sync()

    def click(self, x, y, away):
        """Press and release at (x, y), then leave, so that no hover shows in the pictures after."""
        self.move(x, y)
        self.button(True)
        self.button(False)
        self.move(*away)

    def keys(self, *names):
        """Presses the keys in turn and releases them in reverse, as a chord."""
        from Xlib import XK
        codes = [self.display.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()

    def button(self, down):
        xtest.fake_input(self.display, X.ButtonPress if down else X.ButtonRelease, 1)
        self.display.sync()


# --- The test --------------------------------------------------------------------------------------------

def menus_and_instances(window, jack_driver, messages):
    # The menu bar of the table, in its order.
    check([c.name for c in children(window.bar)] == ["Audio", "Channel", "Help (online)"],
          "menu bar: %r" % [c.name for c in children(window.bar)])
    audio = [(c.name, c.getRole()) for c in children(window.menu("Audio"))]
    check([name for name, _ in audio][-2:] == ["", "Mode"] and audio[-2][1] == pyatspi.ROLE_SEPARATOR,
          "Audio menu: %r" % audio)
    drivers, current = window.radio_items("Audio")
    check(drivers == [jack_driver, "ALSA"], "drivers in menu order, JACK first: %r" % drivers)
    check(current == jack_driver, "the first driver is current: %r" % current)
    modes, mode = window.radio_items("Audio", "Mode")
    check(len(modes) >= 1 and mode == modes[0], "the first mode is current: %r %r" % (modes, mode))
    channel = [c.name for c in children(window.menu("Channel"))]
    check(channel[1:] == ["", "Input", "", "Add", "Delete"], "Channel menu: %r" % channel)
    inputs, _ = window.radio_items("Channel", "Input")
    check(len(inputs) == 2, "the server's two capture ports are the inputs: %r" % inputs)
    first, second = inputs
    window.wait_radio(("Channel",), ["1. " + first], "1. " + first, "the first instance on the first input")
    window.wait_radio(("Channel", "Input"), inputs, first, "the first input checked")
    check(not is_enabled(window.menu("Channel", "Delete")), "Delete is disabled with one instance")
    check(is_enabled(window.menu("Channel", "Add")), "Add is enabled")

    messages.append("Add twice: the second input, then none left")
    window.choose("Channel", "Add")
    window.wait_radio(("Channel",), ["1. " + first, "2. " + second], "2. " + second, "a second instance")
    window.wait_radio(("Channel", "Input"), inputs, second, "the second instance's input")
    wait_for(lambda: is_enabled(window.menu("Channel", "Delete")), "Delete enabled with two instances")
    window.choose("Channel", "Add")
    names = ["1. " + first, "2. " + second, "3. Unconnected"]
    window.wait_radio(("Channel",), names, "3. Unconnected", "a third, unconnected instance")
    window.wait_radio(("Channel", "Input"), inputs, None, "no input checked for it")

    messages.append("Input: the third instance takes the first input")
    window.choose("Channel", "Input", first)
    names[2] = "3. " + first
    window.wait_radio(("Channel",), names, names[2], "the third instance renamed")
    window.wait_radio(("Channel", "Input"), inputs, first, "its input checked")

    messages.append("select the first instance, delete it")
    window.choose("Channel", names[0])
    window.wait_radio(("Channel",), names, names[0], "the first instance selected")
    window.choose("Channel", "Delete")
    names = ["1. " + second, "2. " + first]
    window.wait_radio(("Channel",), names, names[0], "the instances behind it moved up")
    window.wait_radio(("Channel", "Input"), inputs, second, "the new current instance's input")
    check(is_enabled(window.menu("Channel", "Delete")), "Delete stays enabled with two instances")
    window.choose("Channel", "Delete")
    window.wait_radio(("Channel",), ["1. " + first], "1. " + first, "one instance left")
    wait_for(lambda: not is_enabled(window.menu("Channel", "Delete")), "Delete disabled with one instance")

    messages.append("the same driver again, then ALSA")
    window.choose("Audio", jack_driver)
    window.wait_radio(("Audio",), drivers, jack_driver, "JACK chosen again")
    window.wait_radio(("Audio", "Mode"), modes, modes[0], "its first mode again")
    window.choose("Audio", "ALSA")
    window.wait_radio(("Audio",), drivers, "ALSA", "ALSA current")
    alsa_modes = wait_for(lambda: window.radio_items("Audio", "Mode")[0], "ALSA's modes")
    window.wait_radio(("Audio", "Mode"), alsa_modes, alsa_modes[0], "ALSA's first mode")
    alsa_inputs = wait_for(lambda: window.radio_items("Channel", "Input")[0], "ALSA's inputs")
    window.wait_radio(("Channel",), ["1. " + alsa_inputs[0]], "1. " + alsa_inputs[0], "the instance renamed")
    if len(alsa_modes) > 1:
        window.choose("Audio", "Mode", alsa_modes[1])
        window.wait_radio(("Audio", "Mode"), alsa_modes, alsa_modes[1], "ALSA's second mode")
    window.choose("Audio", jack_driver)
    window.wait_radio(("Audio",), drivers, jack_driver, "back on JACK")
    window.wait_radio(("Channel",), ["1. " + first], "1. " + first, "the instance on JACK's first input")

    messages.append("Add up to 32 instances")
    for count in range(2, 33):
        window.choose("Channel", "Add")
        wait_for(lambda: len(window.radio_items("Channel")[0]) == count, "instance %d" % count)
    wait_for(lambda: not is_enabled(window.menu("Channel", "Add")), "Add disabled at 32 instances")
    texts, current = window.radio_items("Channel")
    check(texts[31] == "32. Unconnected" and current == texts[31], "the 32nd instance: %r" % texts[31:])
    window.choose("Channel", "Delete")
    wait_for(lambda: is_enabled(window.menu("Channel", "Add")), "Add enabled again below 32")
    while len(window.radio_items("Channel")[0]) > 1:
        count = len(window.radio_items("Channel")[0])
        window.choose("Channel", "Delete")
        wait_for(lambda: len(window.radio_items("Channel")[0]) == count - 1, "a delete")


def background_shows(pointer, x, y, width, height):
    """The editor fills the effect area; with the editor's window unmapped for a moment (another
    client may do that) the area shows its own background, red 32, green 64, blue 96."""
    def windows(window):
        for child in window.query_tree().children:
            yield child
            yield from windows(child)

    def sized(window):
        geometry = window.get_geometry()
        return (geometry.width, geometry.height) == (width, height)

    area = next((w for w in windows(pointer.root) if sized(w) and any(sized(c) for c in w.query_tree().children)),
                None)
    check(area is not None, "no X window of the editor's size inside one of the same size")
    editor = next(c for c in area.query_tree().children if sized(c))
    covered = pointer.picture(x, y, width, height)
    editor.unmap()
    pointer.display.sync()
    try:
        # ZPixmap on a 24-bit visual: blue, green, red, pad.
        wait_for(lambda: pointer.picture(x + width // 2, y + height // 2, 1, 1)[:3] == bytes([96, 64, 32]),
                 "the area's background colour")
    finally:
        editor.map()
        pointer.display.sync()
    wait_for(lambda: pointer.picture(x, y, width, height) == covered, "the editor to show again")


def client_area_colour(window, pointer):
    """Below the menu bar, whatever width it gives the window, everything beside the editor shows the
    effect area's colour, red 32, green 64, blue 96: no strip of the toolkit's own background."""
    frame = window.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    bar = window.bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    area = window.area.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    top = bar.y + bar.height
    check(area.y == top and area.x == frame.x, "the editor sits at the client area's top left: %r" % (area,))
    height = frame.y + frame.height - top
    check(frame.width >= area.width and height == area.height,
          "the client area is %dx%d around an editor of %dx%d" % (frame.width, height, area.width, area.height))

    def others():
        picture = pointer.picture(frame.x, top, frame.width, height)
        wrong = []
        for row in range(height):
            for column in range(frame.width):
                if column < area.width:
                    continue  # the editor's own pixels
                # ZPixmap on a 24-bit visual: blue, green, red, pad.
                at = 4 * (row * frame.width + column)
                if picture[at:at + 3] != bytes([96, 64, 32]):
                    wrong.append((column, row, tuple(picture[at:at + 3][::-1])))
        return wrong

    try:
        wait_for(lambda: not others(), "the client area beside the editor to show the area's colour", 5)
    except Failure:
        wrong = others()
        raise Failure("%d pixels of a client area %dx%d beside the %d-pixel editor are not RGB(32, 64, 96); "
                      "the first: %r" % (len(wrong), frame.width, height, area.width, wrong[:3]))


def editor_reacts(window, pointer, messages):
    x, y = window.area.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
    width, height = window.area.queryComponent().getSize()
    check((width, height) == (200, 236), "the effect area has the editor's size: %dx%d" % (width, height))

    messages.append("the client area's colour beside the editor")
    client_area_colour(window, pointer)

    def region(box):
        return pointer.picture(x + box[0], y + box[1], box[2], box[3])

    messages.append("the area's own colour, under the editor")
    background_shows(pointer, x, y, width, height)

    messages.append("a click on the switch")
    before = region(SWITCH), region(KNOB)
    pointer.click(x + SWITCH[0] + SWITCH[2] // 2, y + SWITCH[1] + SWITCH[3] // 2, away=(x + 2, y + 2))
    wait_for(lambda: region(SWITCH) != before[0], "the switch to show its other state")
    wait_for(lambda: region(KNOB) != before[1], "the knob to fade with the filter off")
    off = region(KNOB)
    pointer.click(x + SWITCH[0] + SWITCH[2] // 2, y + SWITCH[1] + SWITCH[3] // 2, away=(x + 2, y + 2))
    wait_for(lambda: region(SWITCH) == before[0] and region(KNOB) != off, "the switch back on")

    messages.append("a drag of the knob")
    value, knob = region(VALUE), region(KNOB)
    cx, cy = x + KNOB[0] + KNOB[2] // 2, y + KNOB[1] + KNOB[3] // 2
    pointer.move(cx, cy)
    pointer.button(True)
    for step in range(1, 21):
        pointer.move(cx, cy - 3 * step)
    pointer.button(False)
    pointer.move(x + 2, y + 2)
    wait_for(lambda: region(VALUE) != value, "the cutoff value to change")
    wait_for(lambda: region(KNOB) != knob, "the knob to turn")


def is_showing(node):
    return pyatspi.STATE_SHOWING in states(node)


def mnemonics(window, pointer, messages):
    """The keyboard reaches every menu and fixed item: Alt and the letter on the menu bar, the letter
    inside a menu."""
    x, y = window.bar.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
    pointer.move(x + 5, y + 5)  # without a window manager the keyboard goes where the pointer is
    count = len(window.radio_items("Channel")[0])
    first_mode = children(window.menu("Audio", "Mode"))[0]
    first_input = children(window.menu("Channel", "Input"))[0]

    messages.append("Alt+C, A")
    pointer.keys("Alt_L", "c")
    wait_for(lambda: is_showing(window.menu("Channel", "Add")), "Alt+C to open the Channel menu")
    pointer.keys("a")
    wait_for(lambda: len(window.radio_items("Channel")[0]) == count + 1, "A to add an instance")
    messages.append("Alt+C, D")
    pointer.keys("Alt_L", "c")
    wait_for(lambda: is_showing(window.menu("Channel", "Delete")), "Alt+C to open the Channel menu")
    pointer.keys("d")
    wait_for(lambda: len(window.radio_items("Channel")[0]) == count, "D to delete the instance")
    for menu, letter, submenu, item in (("a", "m", "Mode", first_mode), ("c", "i", "Input", first_input)):
        messages.append("Alt+%s, %s" % (menu.upper(), letter.upper()))
        pointer.keys("Alt_L", menu)
        pointer.keys(letter)
        wait_for(lambda: is_showing(item), "%s to open the %s menu" % (letter.upper(), submenu))
        pointer.keys("Escape")
        pointer.keys("Escape")
        pointer.keys("Escape")
        wait_for(lambda: not is_showing(item), "Escape to close the menus")


def help_item(window, pointer, record):
    """Alt+H hands the README to the desktop's viewer for its type."""
    pointer.keys("Alt_L", "h")
    wait_for(lambda: os.path.exists(record) and open(record).read().strip(), "the desktop's viewer to be started")
    opened = open(record).read().strip()
    check(os.path.basename(opened) == "README.md" and os.path.isfile(opened), "Help opens the README: %r" % opened)


def visible(node):
    return pyatspi.STATE_VISIBLE in states(node)


def no_usable_mode(window, messages, log_path):
    """A driver without any mode (ALSA without a sound card): the Mode menu says so in one insensitive
    item, and the driver's choice is reported as reports are."""
    def mode_items():
        return [(c.name, c.getRole(), is_enabled(c)) for c in children(window.menu("Audio", "Mode")) if visible(c)]

    check(all(role == pyatspi.ROLE_RADIO_MENU_ITEM for _, role, _ in mode_items()),
          "JACK's modes alone while it is current: %r" % mode_items())
    messages.append("ALSA, which has no device")
    window.choose("Audio", "ALSA")
    window.wait_radio(("Audio",), window.radio_items("Audio")[0], "ALSA", "ALSA current")
    wait_for(lambda: mode_items() == [("No usable mode", pyatspi.ROLE_MENU_ITEM, False)],
             "one insensitive item saying there is no usable mode")
    wait_for(lambda: "Error: No usable audio mode on driver 'ALSA'" in open(log_path).read(),
             "the report of a driver without a usable mode")


def help_without_viewer(window, pointer, application, messages):
    """With no program for the README, Help (Alt+H) says so in a dialog that names the file."""
    # Without a window manager the keyboard goes where the pointer is: it enters the window anew.
    x, y = window.bar.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
    pointer.move(900, 700)
    pointer.move(x + 5, y + 5)
    pointer.keys("Alt_L", "h")

    def dialog():
        return next((c for c in children(application) if c.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)),
                    None)

    shown = wait_for(dialog, "a dialog when nothing opens the README")
    texts = [n.name for n in pyatspi.findAllDescendants(shown, lambda n: n.getRole() == pyatspi.ROLE_LABEL)]
    check(any("README.md" in text and "/" in text for text in texts), "the dialog names the file: %r" % texts)
    messages.append("closing the dialog")
    close = pyatspi.findDescendant(shown, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    check(close is not None, "the dialog has a button")
    close.queryAction().doAction(0)
    wait_for(lambda: dialog() is None, "the dialog to close")


def close_window(pointer, process):
    """The window manager's close button: WM_DELETE_WINDOW to the top-level window."""
    display = pointer.display
    protocols, delete = display.intern_atom("WM_PROTOCOLS"), display.intern_atom("WM_DELETE_WINDOW")
    pid_atom = display.intern_atom("_NET_WM_PID")
    for child in pointer.root.query_tree().children:
        pid = child.get_full_property(pid_atom, X.AnyPropertyType)
        # GTK marks its hidden group leader window with the process too; the frame is the mapped one.
        if pid and pid.value[0] == process.pid and child.get_attributes().map_state == X.IsViewable:
            child.send_event(event.ClientMessage(window=child, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0])))
            display.sync()
            return
    raise Failure("no top-level window of the program")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--private-shm", action="store_true",
                        help="take a /dev/shm of our own first, in a mount namespace of our own")
    options = parser.parse_args()
    why = unmet_needs(options.private_shm)
    if why:
        print("skipped: " + why)
        return SKIP
    return run("qorv-window-", lambda state: the_window(state, options.program))


def the_window(state, program):
    processes, scratch, messages, log_path = state.processes, state.scratch, state.messages, state.log_path
    display = start_session(processes, scratch)
    server = "qorvwin%d" % os.getpid()
    start_jack(processes, server)
    write_alsa_configuration(scratch)
    record = os.path.join(scratch, "opened")
    environment = program_environment(display, scratch, **private_desktop(os.path.join(scratch, "desktop"), record))
    # No viewer for the README, and an ALSA device that no configuration defines.
    bare = dict(environment, ZQ_ALSA_PCM="qorv_test_no_such_device",
                **private_desktop(os.path.join(scratch, "bare-desktop")))
    with open(log_path, "w") as log:
        process, window = start_program(processes, program, environment, log)
        frame = window.frame.name
        check("1-st order high-pass" in frame, "the title is the effect's product string: %r" % frame)
        check(pyatspi.STATE_RESIZABLE not in states(window.frame), "the window is not resizable")
        pointer = Pointer(display)
        menus_and_instances(window, "JACK (%s)" % server, messages)
        editor_reacts(window, pointer, messages)
        mnemonics(window, pointer, messages)
        help_item(window, pointer, record)
        messages.append("closing the window")
        close_window(pointer, process)
        check(ended(process, "its window was closed") == 0, "status 0 after closing the window")

        messages.append("no viewer for the README, no ALSA device")
        process, window = start_program(processes, program, bare, log)
        application = wait_for(lambda: find_application("qorv"), "the program in the tree")
        # Help first, on a window nobody has touched: Alt+H alone must reach it.
        help_without_viewer(window, pointer, application, messages)
        no_usable_mode(window, messages, log_path)
        close_window(pointer, process)
        check(ended(process, "its window was closed") == 0, "status 0 after closing the window")

        for ending in (signal.SIGTERM, signal.SIGINT):
            messages.append(ending.name)
            process, window = start_program(processes, program, environment, log)
            process.send_signal(ending)
            check(ended(process, ending.name) == 0, "status 0 after " + ending.name)


if __name__ == "__main__":
    sys.exit(main())
