#!/usr/bin/python3
"""The real program as a screen reader meets it on the accessibility bus.

Run by screen_reader.sh inside a session bus of its own, with DISPLAY on a virtual X server.
Checks what a listener is told: each window's name (while its caption stays the one that is
never shown), the grid's name and its cells with their texts and row numbers, the order its
rows are sorted in, the grid's context menu with each command's name and key, the keys box
(F1), the question Del asks, the find window's filter (its check box, its count and the
grid's description), and a message box that says its title, its text and its button once each.
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

# Every window: its caption, the name a screen reader says for it, and how a user opens it
# from the main window (None for the main window itself): ("button", caption of the main
# window's button) or ("key", keys as xdotool names them, pressed in the main window).
WINDOWS = [
    ("Form1", "Картотека", None),
    ("Form2", "Добавление записи", ("button", "Добавить")),
    ("Form3", "Удаление записи", ("button", "Удалить")),
    ("Form4", "Поиск", ("key", "ctrl+f")),
    # F2 on the grid, which has the focus in the main window: the edit window for entry 1.
    ("Form5", "Изменение записи", ("key", "F2")),
    ("Form6", "Добавление с диска", ("key", "ctrl+d")),
    ("Form7", "Замена", ("key", "ctrl+h")),
    ("Form8", "Диски", ("key", "ctrl+k")),
]
MAIN_CAPTION, MAIN_NAME, _ = WINDOWS[0]
GRID_NAME = "Записи"

# The catalogue the grid is read from: entry 2 is the one a listener heard in the grid.
ENTRIES = [
    ("Кино", "DVD-1", "2001"),
    ("Музыка", "CD-7", "2006"),
    ("", "", ""),
    ("Сказки", "", "1999"),
]

# The grid's context menu: each command's name, its key, and whether it can be chosen (there is
# no delete to undo yet, nor an undo to redo).
MENU = [
    ("Изменить…", "F2", True),
    ("Найти…", "Ctrl+F", True),
    ("Найти далее", "F3", True),
    ("Заменить…", "Ctrl+H", True),
    ("Показать все", "Ctrl+Shift+F", False),
    ("Повторы", "", True),
    ("Отменить", "Ctrl+Z", False),
    ("Повторить", "Ctrl+Y", False),
    ("Вырезать", "Ctrl+X", True),
    ("Копировать", "Ctrl+C", True),
    ("Вставить", "Ctrl+V", True),
    ("Удалить выделенные", "Del", True),
    ("Выделить всё", "Ctrl+A", True),
    ("Сортировка", "", True),
    ("Добавить с диска…", "Ctrl+D", True),
    ("Диски…", "Ctrl+K", True),
    ("Импорт из CSV…", "Ctrl+I", True),
    ("Экспорт в CSV…", "Ctrl+E", True),
    ("Клавиши", "F1", True),
]
KEYS_BOX_FIRST_LINE = "Клавиши главного окна:"

# The list of disks of ENTRIES, each row as a listener hears it, and its buttons.
DISKS_LIST_NAME = "Список дисков"
DISKS_ROWS = ["CD-7, записей: 1, 2006", "DVD-1, записей: 1, 2001", "(без диска), записей: 2, 1999"]
DISKS_BUTTONS = ["Показать", "Переименовать…", "Удалить", "Назад"]

# Del on the grid's current row asks first; "Нет" writes nothing.
QUESTION_TEXT = "Удалить записей: 1?"
QUESTION_BUTTONS = ["Да", "Нет"]

# A data.txt that cannot be read, even by root: a directory of that name.
BOX_TEXT = "File access denied."
BOX_BUTTON = "OK"

WAIT_SECONDS = 30


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def pump():
    """Lets the bus's signals reach pyatspi's view of the applications."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, seconds=WAIT_SECONDS):
    """Asks probe until it gives something; the bus and the program both take their time."""
    deadline = time.monotonic() + seconds
    last_error = None
    while time.monotonic() < deadline:
        pump()
        try:
            found = probe()
            if found:
                return found
        except GLib.Error as error:  # an object that went away while it was asked
            last_error = error
        time.sleep(0.1)
    raise Failure("timed out waiting for %s%s" % (what, " (%s)" % last_error if last_error else ""))


def start_x_server(log):
    """A virtual X server; DISPLAY names it from here on, for the buses' services too.

    Its number is chosen here, not by the server: told to pick one itself (-displayfd), a
    server opens its sockets before it takes the number's lock, and two servers starting at
    once can take each other's sockets. Given a number, it takes the lock first, and a server
    that finds the number taken ends; then another number is tried. Numbers from 1000 stay
    clear of the servers that count up from 0. Without a reset when its last client goes (the
    probe here), the server has no moment in which a client cannot connect.
    """
    numbers = random.Random()
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        number = numbers.randrange(1000, 30000)
        display = ":%d" % number
        server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp", "-noreset"],
                                  stdout=log, stderr=subprocess.STDOUT)
        while time.monotonic() < deadline and server.poll() is None:
            if holds_lock(server, number) and answers(display):
                os.environ["DISPLAY"] = display
                session_bus().call_sync(
                    "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "UpdateActivationEnvironment", GLib.Variant("(a{ss})", ({"DISPLAY": display},)),
                    None, Gio.DBusCallFlags.NONE, 5000, None)
                return server
            time.sleep(0.1)
        if server.poll() is None:
            server.kill()
        server.wait()
    raise Failure("no virtual X server started")


def holds_lock(server, number):
    """Whether this server, and no other, has the display number."""
    try:
        with open("/tmp/.X%d-lock" % number) as lock:
            return lock.read().strip() == str(server.pid)
    except OSError:
        return False


def answers(display):
    probe = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, timeout=10,
                           env=dict(os.environ, DISPLAY=display))
    return probe.returncode == 0


def session_bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def wait_for_accessibility_bus():
    """Starts the accessibility bus through the session bus, and waits until it answers."""

    def address():
        try:
            reply = session_bus().call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                            "GetAddress", None, GLib.VariantType("(s)"),
                                            Gio.DBusCallFlags.NONE, 5000, None)
            return reply.unpack()[0]
        except GLib.Error:
            return None

    wait_for("the accessibility bus", address)


def children(accessible):
    return [child for child in (accessible.getChildAtIndex(i) for i in range(accessible.childCount))
            if child is not None]


def descendants(accessible):
    for child in children(accessible):
        yield child
        yield from descendants(child)


def texts_in(accessible):
    """Every name and description a screen reader can read in a window, in tree order."""
    return [text for item in (accessible, *descendants(accessible))
            for text in (item.name, item.description) if text]


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


class Program:
    """One run of the program in its own folder, seen through the bus."""

    def __init__(self, path, folder, log):
        self.path = path
        self.process = subprocess.Popen([path], cwd=folder, stdout=log, stderr=subprocess.STDOUT)
        self.desktop = pyatspi.Registry.getDesktop(0)
        self.application = wait_for("the program on the bus", self._find_application)

    def _find_application(self):
        check(self.process.poll() is None, "the program ended at start-up")
        self.desktop.clear_cache()
        for application in children(self.desktop):
            if application.get_process_id() == self.process.pid:
                return application
        return None

    def windows(self):
        self.application.clear_cache()
        return [window for window in children(self.application) if showing(window)]

    def wait_for_window(self, what, matches):
        return wait_for(what, lambda: next((w for w in self.windows() if matches(w)), None))

    def wait_for_named_window(self, name):
        try:
            return self.wait_for_window("a window named '%s'" % name, lambda w: w.name == name)
        except Failure as failure:
            shown = [w.name for w in self.windows()]
            raise Failure("%s; the windows shown are named %s" % (failure, shown)) from None

    def end(self):
        """Ends the program with Escape in the main window, as a user would; it must exit with 0."""
        press_keys(MAIN_CAPTION, "Escape")
        try:
            status = self.process.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end on Escape") from None
        check(status == 0, "the program ended with %d, expected 0" % status)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def x_window(caption):
    """The id of the shown X window with exactly this caption, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % caption],
                           capture_output=True, text=True, timeout=10)
    ids = found.stdout.split()
    return ids[0] if ids else None


def press_keys(caption, keys):
    """Gives the window with this caption the focus and presses the keys there."""
    window = wait_for("the window captioned '%s'" % caption, lambda: x_window(caption))
    subprocess.run(["xdotool", "mousemove", "--window", window, "20", "20"], timeout=10)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], timeout=10)
    subprocess.run(["xdotool", "key", keys], check=True, timeout=10)


def press_button(window, name):
    buttons = [d for d in descendants(window) if d.getRole() == pyatspi.ROLE_PUSH_BUTTON
               and d.name == name]
    check(len(buttons) == 1, "'%s' has no one button named '%s'" % (window.name, name))
    action = buttons[0].queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, "the button '%s' cannot be pressed: %s" % (name, names))
    action.doAction(names.index("Press"))


def write_catalogue(folder):
    with open(os.path.join(folder, "data.txt"), "wb") as data:
        for entry in ENTRIES:
            for text in entry:
                data.write(text.encode("cp1251") + b"\r\n")


def check_grid(main):
    tables = [c for c in children(main) if c.getRole() == pyatspi.ROLE_TABLE]
    check(len(tables) == 1, "the main window should hold one table, holds %d" % len(tables))
    grid = tables[0]
    check(grid.name == GRID_NAME, "the grid is named '%s', expected '%s'" % (grid.name, GRID_NAME))
    table = grid.queryTable()
    check(table.nRows == len(ENTRIES) + 1 and table.nColumns == 4,
          "the grid has %d rows and %d columns, expected %d and 4"
          % (table.nRows, table.nColumns, len(ENTRIES) + 1))

    # The header row has no titles.
    for column in range(table.nColumns):
        header = table.getAccessibleAt(0, column)
        check(header.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER and header.name == "",
              "header cell %d reads '%s' as %s" % (column, header.name, header.getRoleName()))
        check(table.getColumnDescription(column) == "",
              "column %d is described as '%s'" % (column, table.getColumnDescription(column)))

    # Each data row: its number as the row's header and description, then the entry's texts.
    for row, entry in enumerate(ENTRIES, start=1):
        number = table.getAccessibleAt(row, 0)
        check(number.getRole() == pyatspi.ROLE_TABLE_ROW_HEADER and number.name == str(row),
              "row %d's header reads '%s' as %s" % (row, number.name, number.getRoleName()))
        check(table.getRowDescription(row) == str(row),
              "row %d is described as '%s'" % (row, table.getRowDescription(row)))
        read = tuple(table.getAccessibleAt(row, column).name for column in (1, 2, 3))
        check(read == entry, "row %d reads %s, expected %s" % (row, read, entry))
        check(all(table.getAccessibleAt(row, c).getRole() == pyatspi.ROLE_TABLE_CELL
                  for c in (1, 2, 3)), "row %d's texts are not table cells" % row)


def check_order(main):
    """Ctrl+2 sorts by name, again the other way round, Ctrl+1 gives back the file's order: the
    grid's description says the order, the rows keep their entries' numbers."""
    grid = [c for c in children(main) if c.getRole() == pyatspi.ROLE_TABLE][0]
    table = grid.queryTable()
    for keys, description, first in (("ctrl+2", "по имени, по возрастанию", ("1", "Кино")),
                                     ("ctrl+2", "по имени, по убыванию", ("4", "Сказки")),
                                     ("ctrl+1", "", ("1", "Кино"))):
        press_keys(MAIN_CAPTION, keys)

        def shown():
            row = (table.getAccessibleAt(1, 0).name, table.getAccessibleAt(1, 1).name)
            return grid.description == description and row == first
        wait_for("after %s the grid described as '%s' with %s first" % (keys, description, first),
                 shown)


def check_filter(program, main):
    """The find window's check box narrows the grid to what holds the field's text: the box is
    heard checked, the count says how many of how many, the grid's description says the filter
    and the grid has that many rows; Ctrl+Shift+F shows every row again."""
    grid = [c for c in children(main) if c.getRole() == pyatspi.ROLE_TABLE][0]
    table = grid.queryTable()
    press_keys(MAIN_CAPTION, "ctrl+f")
    find = program.wait_for_named_window("Поиск")
    boxes = [d for d in descendants(find) if d.getRole() == pyatspi.ROLE_CHECK_BOX]
    check(len(boxes) == 1 and boxes[0].name == "Показывать только найденные",
          "the find window's check boxes read %s" % [b.name for b in boxes])
    box = boxes[0]
    check(not box.getState().contains(pyatspi.STATE_CHECKED), "the filter is on from the start")
    action = box.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Toggle" in names or "Press" in names, "the check box cannot be toggled: %s" % names)
    action.doAction(names.index("Toggle" if "Toggle" in names else "Press"))
    wait_for("the check box heard checked", lambda: box.getState().contains(pyatspi.STATE_CHECKED))
    # Only entry 2 holds "cd", as "CD-7".
    for key in ("c", "d"):
        press_keys("Form4", key)

    def count():
        labels = [d.name for d in descendants(find) if d.getRole() == pyatspi.ROLE_LABEL]
        return "Найдено: 1 из 4" in labels
    wait_for("the count 'Найдено: 1 из 4'", count)
    wait_for("the grid described as filtered with entry 2 alone",
             lambda: grid.description == "отбор «cd»: 1 из 4" and table.nRows == 2
             and table.getAccessibleAt(1, 0).name == "2")
    press_keys(MAIN_CAPTION, "ctrl+shift+f")
    wait_for("every row again", lambda: grid.description == "" and table.nRows == len(ENTRIES) + 1)
    wait_for("the check box heard unchecked",
             lambda: not box.getState().contains(pyatspi.STATE_CHECKED))


def check_disks(window):
    lists = [d for d in descendants(window) if d.name == DISKS_LIST_NAME]
    check(len(lists) == 1, "the list of disks '%s' is not heard once" % DISKS_LIST_NAME)
    table = lists[0].queryTable()
    rows = [table.getAccessibleAt(row, 0).name for row in range(table.nRows)]
    check(rows == DISKS_ROWS, "the list of disks reads %s, expected %s" % (rows, DISKS_ROWS))
    buttons = [d.name for d in descendants(window) if d.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    check(buttons == DISKS_BUTTONS,
          "the list of disks' buttons read %s, expected %s" % (buttons, DISKS_BUTTONS))


def check_window_names(program):
    main = program.wait_for_named_window(MAIN_NAME)
    for caption, name, opener in WINDOWS:
        if opener:
            how, what = opener
            if how == "button":
                press_button(main, what)
            else:
                press_keys(MAIN_CAPTION, what)
        window = program.wait_for_named_window(name)
        # The caption is never shown and stays what it was.
        wait_for("the window captioned '%s'" % caption, lambda: x_window(caption))
        # The disk window is large enough to cover the grid, which is read next: it goes.
        if caption == "Form6":
            boxes = [c.name for c in descendants(window) if c.getRole() == pyatspi.ROLE_CHECK_BOX]
            check(boxes == ["Все файлы из вложенных папок", "Содержимое архивов"],
                  "the disk window's check boxes read %s" % boxes)
            press_keys(caption, "Escape")
            wait_for("the disk window to go", lambda: not x_window(caption))
        # So is the list of disks, whose rows are read first.
        if caption == "Form8":
            check_disks(window)
            press_keys(caption, "Escape")
            wait_for("the list of disks to go", lambda: not x_window(caption))
    captions = [w.name for w in program.windows() if w.name in {row[0] for row in WINDOWS}]
    check(not captions, "windows still named by their captions: %s" % captions)
    return main


class FocusListener:
    """What the bus says got the focus, as a screen reader follows it.

    A popup menu is no child of the application on the bus (Qt leaves popups out of its top
    level); a listener meets it when one of its items gets the focus, and reads the menu from
    that item's parent, as a screen reader does.
    """

    def __init__(self):
        self.focused = []
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")

    def _on_focus(self, event):
        if event.detail1:
            self.focused.append(event.source)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._on_focus, "object:state-changed:focused")

    def menu_item(self):
        """The next menu item that gets the focus; those before it are forgotten."""
        def probe():
            while self.focused:
                item = self.focused.pop(0)
                if item.getRole() == pyatspi.ROLE_MENU_ITEM:
                    return item
            return None
        return wait_for("a menu item with the focus", probe)


def open_menu(listener, how):
    """The menu just opened, read from its first item as the Down key gives it the focus."""
    listener.focused.clear()
    subprocess.run(["xdotool", "key", "Down"], check=True, timeout=10)
    item = listener.menu_item()
    check(item.name == MENU[0][0], "after %s, Down focuses '%s', expected '%s'"
          % (how, item.name, MENU[0][0]))
    menu = item.parent
    check(menu.getRole() == pyatspi.ROLE_POPUP_MENU,
          "the focused item lies in a %s, not a popup menu" % menu.getRoleName())
    return menu


def close_menu(menu):
    subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=10)
    wait_for("the context menu to close", lambda: not showing(menu))


def check_menu(menu, how):
    heard = []
    for item in children(menu):
        if item.getRole() == pyatspi.ROLE_SEPARATOR:
            continue
        check(item.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU),
              "the menu holds a %s '%s'" % (item.getRoleName(), item.name))
        action = item.queryAction()
        key = action.getKeyBinding(0) if action.nActions else ""
        heard.append((item.name, key, item.getState().contains(pyatspi.STATE_ENABLED)))
    check(heard == MENU, "the menu opened by %s reads %s, expected %s" % (how, heard, MENU))


def check_context_menu(program, main):
    grid = next(c for c in children(main) if c.getRole() == pyatspi.ROLE_TABLE)
    cell = grid.queryTable().getAccessibleAt(2, 1)
    box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    listener = FocusListener()
    try:
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                        str(box.y + box.height // 2), "click", "3"], check=True, timeout=10)
        menu = open_menu(listener, "a right click")
        check_menu(menu, "a right click")
        close_menu(menu)
        for keys in ("Menu", "shift+F10"):
            press_keys(MAIN_CAPTION, keys)
            menu = open_menu(listener, keys)
            check_menu(menu, keys)
            close_menu(menu)
    finally:
        listener.close()

    # F1: the keys box, read once: its title, the list, its button.
    press_keys(MAIN_CAPTION, "F1")
    alert = program.wait_for_window("the keys box", lambda w: w.getRole() == pyatspi.ROLE_ALERT)
    read = texts_in(alert)
    title = application_title(program.path)
    # The keys of each line of the list: "F2, Return, Enter — ..." gives three.
    listed = [key for line in (read[1].split("\n") if len(read) > 1 else [])
              if " — " in line for key in line.split(" — ")[0].split(", ")]
    check(len(read) == 3 and read[0] == title and read[2] == BOX_BUTTON
          and read[1].startswith(KEYS_BOX_FIRST_LINE)
          and all(key in listed for _, key, _ in MENU if key),
          "the keys box reads %s" % read)
    press_button(alert, BOX_BUTTON)
    # The main window was shown all along: it is the box's going that counts.
    wait_for("the keys box to close", lambda: not showing(alert))
    program.wait_for_named_window(MAIN_NAME)


def check_question(program, folder):
    """Del in the grid: the question box, read once: its title, its question, its two buttons;
    "Нет" leaves the file as it was."""
    with open(os.path.join(folder, "data.txt"), "rb") as data:
        before = data.read()
    press_keys(MAIN_CAPTION, "Delete")
    alert = program.wait_for_window("the question box", lambda w: w.getRole() == pyatspi.ROLE_ALERT)
    read = texts_in(alert)
    title = application_title(program.path)
    check(len(read) == 4 and read[:2] == [title, QUESTION_TEXT]
          and sorted(read[2:]) == sorted(QUESTION_BUTTONS),
          "the question box reads %s, expected %s and the buttons %s once each"
          % (read, [title, QUESTION_TEXT], QUESTION_BUTTONS))
    press_button(alert, "Нет")
    wait_for("the question box to close", lambda: not showing(alert))
    program.wait_for_named_window(MAIN_NAME)
    with open(os.path.join(folder, "data.txt"), "rb") as data:
        check(data.read() == before, "the answer \"Нет\" changed data.txt")


def catalogue(program_path, work, log):
    folder = os.path.join(work, "catalogue")
    os.mkdir(folder)
    write_catalogue(folder)
    program = Program(program_path, folder, log)
    try:
        main = check_window_names(program)
        check_grid(main)
        check_order(main)
        check_context_menu(program, main)
        check_question(program, folder)
        check_filter(program, main)
        program.end()
    finally:
        program.kill()
    print("a11y: every window by its name, the list of disks' rows, "
          "the grid '%s' with its rows' numbers and texts, "
          "its order in its description, its context menu's commands with their keys, the keys "
          "box, the question before a delete, the find window's filter" % GRID_NAME)


def message_box(program_path, work, log):
    folder = os.path.join(work, "blocked")
    os.makedirs(os.path.join(folder, "data.txt"))
    program = Program(program_path, folder, log)
    try:
        box = program.wait_for_window("the message box",
                                      lambda w: w.getRole() == pyatspi.ROLE_ALERT)
        title = application_title(program_path)
        read = texts_in(box)
        check(read == [title, BOX_TEXT, BOX_BUTTON],
              "the message box reads %s, expected %s once each"
              % (read, [title, BOX_TEXT, BOX_BUTTON]))
        # Answered, it lets start-up go on.
        press_button(box, BOX_BUTTON)
        program.wait_for_named_window(MAIN_NAME)
        program.end()
    finally:
        program.kill()
    print("a11y: the message box reads its title, its text and its button once each")


def application_title(program_path):
    """The title the program gives its message boxes: its file name up to the first full stop,
    lower case after the first character."""
    name = os.path.basename(program_path).split(".")[0]
    return name[:1] + name[1:].lower()


def main():
    program_path = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="kartoteka-a11y.")
    log_path = os.path.join(work, "program.log")
    server = None
    try:
        with open(log_path, "w") as log:
            server = start_x_server(log)
            wait_for_accessibility_bus()
            catalogue(program_path, work, log)
            message_box(program_path, work, log)
    except Exception as failure:  # a failed check, or the bus or a tool that gave up
        if not isinstance(failure, Failure):
            traceback.print_exc()
        print("a11y: %s" % failure, file=sys.stderr)
        with open(log_path) as log:
            sys.stderr.write(log.read())
        return 1
    finally:
        if server:
            server.kill()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
