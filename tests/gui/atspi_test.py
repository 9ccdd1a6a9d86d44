#!/usr/bin/python3
# The IDE as a screen reader sees it, through AT-SPI: on a virtual X display of its own, inside a
# private D-Bus session (run this under dbus-run-session), the IDE is started with two programs
# and read as Orca reads it. A compile error is an alert that says its message and its place; the
# editor's text and the caret's line are read, the caret moved, and what is typed (through the X
# server's test extension, as from the keyboard) is told as it is typed; the focused window is
# named as its title; after a run the terminal's last line is read, and its new lines were told as
# they came; a row of the code window is the command kavro-run --listing lists.
#
#   dbus-run-session -- atspi_test.py KAVRO KAVRO-RUN
import os
import signal
import subprocess
import sys
import tempfile
import time

WATCHDOG_SECONDS = 120
PROGRAM = """программа
    ф32 сумма := 0, i;
    для i от 1 до 3 цикл
        сумма := сумма + i
    повторить;
    печатьмс(стр8 "Сумма:");
    печать(сумма);
    печатькс();
    печатьмс(стр8 "Готово")
конец"""
BROKEN = """программа
    печать(1);
    ~печать(2)
конец"""


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def start_display():
    """Xvfb on a display number it chooses itself, so that tests running at once never meet."""
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def wait_for(what, condition, seconds=20):
    from gi.repository import GLib
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while GLib.MainContext.default().iteration(False):
            pass
        try:
            found = condition()
        except Exception:  # an object may go away while it is looked at
            found = None
        if found:
            return found
        time.sleep(0.05)
    fail("no " + what)


def descendants(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from descendants(child, depth + 1)


def find(root, role=None, name=None, starts=None):
    for node in descendants(root):
        try:
            if role is not None and node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            if starts is not None and not node.name.startswith(starts):
                continue
            return node
        except Exception:
            continue
    return None


def press(item):
    """A menu item or a button, as a screen reader's user presses it. A command that opens a
    modal box answers only once the box has closed: that answer is not waited for."""
    from gi.repository import GLib
    action = item.queryAction()
    index = 0
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click", "toggle", "Toggle"):
            index = i
    try:
        action.doAction(index)
    except GLib.GError:
        pass


def window_of(node):
    """The document window a view lies in."""
    window = node.parent
    while window is not None and window.getRoleName() not in ("frame", "internal frame"):
        window = window.parent
    return window


def text_of(node):
    return node.queryText().getText(0, -1)


def main():
    signal.signal(signal.SIGALRM, lambda *_: fail("the test took too long"))
    signal.alarm(WATCHDOG_SECONDS)
    kavro, kavro_run = sys.argv[1], sys.argv[2]
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        fail("no session bus: run under dbus-run-session")
    server, display = start_display()
    # The registry, started on demand by the bus, types keys on this display.
    subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + display], check=True)
    ide = None
    try:
        import pyatspi
        from gi.repository import Atspi
        desktop = pyatspi.Registry.getDesktop(0)  # starts the accessibility bus
        Atspi.set_timeout(3000, 15000)

        inserted, removed = [], []
        pyatspi.Registry.registerEventListener(
            lambda event: inserted.append((event.source, event.any_data)),
            "object:text-changed:insert")
        pyatspi.Registry.registerEventListener(
            lambda event: removed.append((event.source, event.any_data)),
            "object:text-changed:delete")

        work = tempfile.mkdtemp(prefix="kavro-atspi-")
        program = os.path.join(work, "сумма.kvr")
        broken = os.path.join(work, "ошибка.kvr")
        for path, text in ((program, PROGRAM), (broken, BROKEN)):
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CONFIG_HOME=work,
                   XDG_STATE_HOME=work, XDG_RUNTIME_DIR=work, LANG="C.UTF-8")
        env.pop("WAYLAND_DISPLAY", None)
        ide = subprocess.Popen([kavro, program, broken], env=env, cwd=work)
        app = wait_for("IDE on the accessibility bus",
                       lambda: next((a for a in desktop if a is not None and a.name == "kavro"),
                                    None))
        editor = wait_for("editor of the program",
                          lambda: find(app, role="text", name="сумма.kvr"))
        wait_for("editor of the broken program", lambda: find(app, role="text", name="ошибка.kvr"))

        # A compile error: an alert with its message and its place.
        press(wait_for("the compile command", lambda: find(app, role="menu item",
                                                           starts="Компилировать")))
        alert = wait_for("compile error alert", lambda: find(app, role="alert"))
        if alert.name != "Ошибка компиляции":
            fail("the alert is named " + repr(alert.name))
        if "Синтаксическая ошибка" not in alert.description or \
                "Строка 3, столбец 5" not in alert.description:
            fail("the alert says " + repr(alert.description))
        press(find(alert, role="push button"))
        wait_for("the alert to go", lambda: find(app, role="alert") is None)

        # The editor: its text, the caret's line, and the window that has the keys.
        editor.queryComponent().grabFocus()
        wait_for("the program's editor focused",
                 lambda: editor.getState().contains(pyatspi.STATE_FOCUSED))
        if text_of(editor) != PROGRAM:
            fail("the editor reads " + repr(text_of(editor)))
        text = editor.queryText()
        if text.caretOffset != 0:
            fail("the caret is at %d" % text.caretOffset)
        third = PROGRAM.index("    для")
        text.setCaretOffset(third + 4)
        wait_for("the caret on the third line", lambda: text.caretOffset == third + 4)
        line, start, end = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if line.rstrip("\n") != "    для i от 1 до 3 цикл" or PROGRAM[:start].count("\n") != 2:
            fail("the caret's line reads " + repr(line))
        wait_for("the caret's place in the status bar",
                 lambda: find(app, role="label", name="Стр 3, Стб 5"))
        # Typing: each character told where it went, and taken back.
        pyatspi.Registry.generateKeyboardEvent(0x78, None, pyatspi.KEY_SYM)  # x
        wait_for("the typed character told", lambda: (editor, "x") in inserted)
        if text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0] != \
                "    xдля i от 1 до 3 цикл\n":
            fail("typing gave " + repr(text_of(editor)))
        pyatspi.Registry.generateKeyboardEvent(0xff08, None, pyatspi.KEY_SYM)  # BackSpace
        wait_for("the taken character told", lambda: (editor, "x") in removed)
        if text_of(editor) != PROGRAM:
            fail("after Backspace the editor reads " + repr(text_of(editor)))
        # The focused window is named as its title (the program's name, and that it changed).
        focused = wait_for("a focused object", lambda: next(
            (node for node in descendants(app)
             if node.getRoleName() == "text" and node.getState().contains(pyatspi.STATE_FOCUSED)),
            None))
        if focused.name != window_of(focused).name or not focused.name.startswith("сумма.kvr"):
            fail("the focused window is named %r in a window titled %r" %
                 (focused.name, window_of(focused).name))
        print("focused window:", focused.name, flush=True)

        # A run: the terminal's last line, and the lines were told as they came.
        press(find(app, role="menu item", starts="Выполнить\t"))
        terminal = wait_for("terminal", lambda: find(app, role="terminal"))
        wait_for("the end of the run",
                 lambda: text_of(terminal).split("\n")[-1].strip() == "Готово")
        last = text_of(terminal).split("\n")
        if last[-2].strip() != "Сумма: 6":
            fail("the terminal's line before the last reads " + repr(last[-2]))
        told = "".join(data for source, data in inserted if source == terminal)
        wait_for("the new lines told", lambda: "Готово" in "".join(
            data for source, data in inserted if source == terminal))
        print("terminal told:", repr(told[-40:]), flush=True)

        # The code window: a list whose rows are the listing's commands.
        press(find(app, role="menu item", starts="Коды виртуальной машины"))
        codes = wait_for("code window", lambda: find(app, role="list", starts="сумма.kvr"))
        listing = subprocess.run([kavro_run, "--listing", program], capture_output=True,
                                 text=True, check=True).stdout.split("\n")
        index, source_line, opcode, operand = listing[2].split("\t")
        expected = ("%s, строка %s, %s %s" % (index, source_line, opcode, operand)).strip()
        row = wait_for("the code window's rows", lambda: codes.getChildAtIndex(2))
        if row.name != expected:
            fail("the code window's row 2 reads %r, the listing %r" % (row.name, expected))
        if codes.childCount != len([l for l in listing if l]):
            fail("the code window has %d rows" % codes.childCount)
        # It has the keys now, and is named as its window.
        wait_for("the code window focused", lambda: codes.getState().contains(
            pyatspi.STATE_FOCUSED) or any(codes.getChildAtIndex(i).getState().contains(
                pyatspi.STATE_FOCUSED) for i in range(min(codes.childCount, 50))))
        if window_of(codes).name != codes.name:
            fail("the code window is named %r in a window titled %r" %
                 (codes.name, window_of(codes).name))
        print("ok: editor, caret, alert, terminal, code row, focused window", flush=True)
    finally:
        if ide is not None:
            ide.kill()
            ide.wait()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
