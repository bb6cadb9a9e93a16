"""Reads the running application's accessibility tree over the AT-SPI bus, as a screen reader
does, on each page in turn: the list, a deployment, the settings and the sign-in page.

On every page each object in the tree must be on screen, and each control a user can act on must
have a role, a name and, where it has one, a state or value. The pages are changed through the
controls' own accessible actions, so those are checked to do what a click does.

Usage: atspi_tree.py OPENED_ADDRESSES_FILE
"""
import os
import subprocess
import sys
import time

import pyatspi

opened_file = sys.argv[1]
failures = []

# Roles a user acts on, and what each must say besides its name.
CONTROL_ROLES = {
    "push button", "check box", "combo box", "link", "list item", "scroll bar", "password text",
    "text", "toggle button", "menu item", "radio button", "slider", "spin button",
}


def fail(page, message):
    failures.append(f"{page}: {message}")
    print(f"FAIL {page}: {message}", file=sys.stderr)


def wait_for(what, predicate, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except Exception:  # the tree changes under the walk: try again
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            try:
                for node, depth in walk(fresh(application())):
                    print("  " * depth + describe(node), file=sys.stderr)
            except Exception as e:  # noqa: BLE001
                print(f"(the tree could not be read: {e})", file=sys.stderr)
            raise SystemExit(f"FAIL: timed out waiting for {what}\n" + "\n".join(failures))
        time.sleep(0.2)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name.lower() == "quorvane":
            return app
    return None


def fresh(app):
    # The library keeps what it read before; a page change must be read anew.
    try:
        app.clear_cache()
    except AttributeError:
        pass
    return app


def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        child = node[i]
        if child is not None:
            yield from walk(child, depth + 1)


def describe(node):
    return f"{node.getRoleName()} '{node.name}'"


def states(node):
    return node.getState()


# The states a screen reader speaks, as the tree's printout gives them.
SPOKEN_STATES = [
    (pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_CHECKED, "checked"), (pyatspi.STATE_SELECTED, "selected"),
    (pyatspi.STATE_BUSY, "busy"), (pyatspi.STATE_EXPANDED, "expanded"),
]


def state_words(node):
    state = states(node)
    words = [word for bit, word in SPOKEN_STATES if state.contains(bit)]
    if not state.contains(pyatspi.STATE_ENABLED):
        words.insert(0, "disabled")
    if not state.contains(pyatspi.STATE_SHOWING):
        words.append("not showing")
    return words


def action_names(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def description_of(node):
    return node.description or ""


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:  # pyatspi's answer for an object without the Text interface
        return None
    return text.getText(0, -1)


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "Toggle", "toggle", "click"):
            action.doAction(i)
            return
    raise SystemExit(f"FAIL: {describe(node)} has no press action")


def tree(app):
    return [node for node, _ in walk(fresh(app))]


def find(app, role, name=None, showing_only=True):
    found = []
    for node in tree(app):
        if node.getRoleName() != role or (name is not None and node.name != name):
            continue
        if showing_only and not states(node).contains(pyatspi.STATE_SHOWING):
            continue
        found.append(node)
    return found


def check_page(page, app):
    """Every object on screen; every control named, with its state or value."""
    nodes = list(walk(fresh(app)))
    windows = [n for n, d in nodes if n.getRoleName() in ("frame", "window", "dialog")]
    frame = extents(windows[0]) if windows else None
    # A page that scrolls names its scroll bar; the header and the bar above the page stay put.
    scrolling = any(n.getRoleName() == "scroll bar" and n.name for n, _ in nodes)
    header_height = 93
    print(f"--- {page}: {len(nodes)} objects")
    for node, depth in nodes:
        role = node.getRoleName()
        state = states(node)
        words = state_words(node)
        detail = f" \"{description_of(node)}\"" if description_of(node) and role not in ("application", "frame") else ""
        print("  " * depth + describe(node) + detail + (f" [{', '.join(words)}]" if words else ""))
        if role == "application":
            continue
        try:
            box = extents(node)
        except NotImplementedError:  # no Component interface: nothing to place on screen
            fail(page, f"{describe(node)} has no place on screen")
            continue
        if not state.contains(pyatspi.STATE_VISIBLE):
            fail(page, f"{describe(node)} is in the tree but not on screen")
            continue
        if not state.contains(pyatspi.STATE_SHOWING):
            # Only what a scrolling page holds above or below its view, which scrolling brings back;
            # never something hidden, covered or faded out in the view.
            if not (scrolling and frame is not None
                    and (box.y + box.height <= frame.y + header_height or box.y >= frame.y + frame.height)):
                fail(page, f"{describe(node)} is in the tree but not on screen"
                           f" ({box.x},{box.y} {box.width}x{box.height} in {frame.y}+{frame.height})")
                continue
        elif frame is not None and role not in ("frame", "window"):
            if box.width <= 0 or box.height <= 0 or box.x + box.width <= frame.x or box.x >= frame.x + frame.width \
                    or box.y + box.height <= frame.y or box.y >= frame.y + frame.height:
                fail(page, f"{describe(node)} lies outside the window ({box.x},{box.y} {box.width}x{box.height})")
        if role not in CONTROL_ROLES:
            continue
        if node.name.strip() == "":
            fail(page, f"a {role} has no name")
        if role == "combo box" and not (text_of(node) or "").strip():
            fail(page, f"{describe(node)} does not give its choice")
        if role == "list item" and len([p for p in node.name.split(", ") if p.strip()]) < 3:
            fail(page, f"{describe(node)} does not give project, state and age")
        if role == "password text" and (text_of(node) or "").strip("•") != "":
            fail(page, f"{describe(node)} gives more than its mask")
    return [n for n, _ in nodes]


def expect(page, app, role, name, present=True):
    # On screen, or scrolled away on a scrolling page (check_page tells the two apart).
    found = find(app, role, name, showing_only=False)
    if present and not found:
        fail(page, f"no {role} '{name}' on the page")
    if not present and find(app, role, name, showing_only=False):
        fail(page, f"{role} '{name}' is in the tree but belongs to another page")
    return found[0] if found else None


def checked(node):
    return states(node).contains(pyatspi.STATE_CHECKED)


def opened():
    if not os.path.exists(opened_file):
        return []
    with open(opened_file) as f:
        return [line.strip() for line in f if line.strip()]


def focus_window():
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quorvane$", "windowfocus", "--sync"],
                   check=True, timeout=20, stdout=subprocess.DEVNULL)


def tab_until(page, app, role, name, presses=25):
    for _ in range(presses):
        if find(app, role, name):
            return
        subprocess.run(["xdotool", "key", "Tab"], check=True, timeout=10)
        time.sleep(0.3)
    if not find(app, role, name):
        fail(page, f"Tab never brought the {role} '{name}' on screen")


app = wait_for("the application on the accessibility bus", application)
wait_for("the list of deployments", lambda: find(app, "list item"))

# --- the list
check_page("list", app)
expect("list", app, "push button", "Refresh")
expect("list", app, "push button", "Settings")
project = expect("list", app, "combo box", "Project")
if project is not None and text_of(project) != "All Projects":
    fail("list", f"the project picker gives '{text_of(project)}', not 'All Projects'")
expect("list", app, "list", "Deployments")
for name in ("Back", "Try again", "Open in Browser", "Redeploy", "Sign out", "Connect"):
    expect("list", app, "push button", name, present=False)
scroll_bars = find(app, "scroll bar", showing_only=False)
if not scroll_bars:
    fail("list", "the list's scroll bar is not in the tree")

# --- a deployment, opened by the row's own action
row = find(app, "list item")[0]
project_name = row.name.split(", ")[0]
press(row)
wait_for("the detail page", lambda: find(app, "push button", "Back") and find(app, "push button", "Copy URL"))
time.sleep(0.5)
check_page("detail", app)
expect("detail", app, "push button", "Copy URL")
expect("detail", app, "combo box", "Project", present=False)
expect("detail", app, "list", "Deployments", present=False)
panes = [n for n in tree(app) if n.getRoleName() == "panel" and n.name == project_name]
if not panes:
    fail("detail", f"the page is not named after the deployment '{project_name}'")

focus_window()
tab_until("detail", app, "push button", "Redeploy")
check_page("detail, Tab to the actions", app)
expect("detail", app, "push button", "Open in Browser")
before = len(opened())
press(find(app, "push button", "Open in Browser")[0])
wait_for("the browser to be asked for the deployment's address", lambda: len(opened()) > before)
if not opened()[-1].startswith("https://"):
    fail("detail", f"'Open in Browser' opened {opened()[-1]}")

# The build log, loaded through its button's own action: its controls are in the tree only while shown.
expect("detail", app, "heading", "Build Log")
load_log = expect("detail", app, "push button", "Load Log")
if load_log is not None:
    press(load_log)
    wait_for("the build log", lambda: not find(app, "push button", "Load Log", showing_only=False)
             and (find(app, "push button", "Copy Log", showing_only=False)
                  or find(app, "static", "No build output.", showing_only=False)))
    time.sleep(0.5)
    check_page("detail, build log", app)

press(find(app, "push button", "Back")[0])
wait_for("the list again", lambda: find(app, "combo box", "Project") and not find(app, "push button", "Back", showing_only=False))

# --- the settings
press(find(app, "push button", "Settings")[0])
wait_for("the settings page", lambda: find(app, "push button", "Close settings") and find(app, "combo box", "Team"))
time.sleep(0.5)
check_page("settings", app)
expect("settings", app, "push button", "Close settings")
team = expect("settings", app, "combo box", "Team")
if team is not None and text_of(team) != "Personal account":
    fail("settings", f"the team card gives '{text_of(team)}', not 'Personal account'")
expect("settings", app, "combo box", "Project", present=False)
expect("settings", app, "list", "Deployments", present=False)
enable = expect("settings", app, "check box", "Enable notifications")
if enable is not None and not checked(enable):
    fail("settings", "'Enable notifications', on by default, reads as off")

# Below the fold, reached with Tab as a keyboard user does: each control comes into view, and with
# it into the tree.
focus_window()
tab_until("settings", app, "check box", "Dynamic menu bar icon")
check_page("settings, Tab to the icon switch", app)
switch = expect("settings", app, "check box", "Dynamic menu bar icon")
if switch is not None:
    if not checked(switch):
        fail("settings", "the dynamic icon switch, on by default, reads as off")
    press(switch)
    dynamic = lambda: find(app, "check box", "Dynamic menu bar icon", showing_only=False)[0]
    wait_for("the switch to read as off", lambda: not checked(dynamic()))
    press(dynamic())
    wait_for("the switch to read as on", lambda: checked(dynamic()))
tab_until("settings", app, "push button", "Quit")
check_page("settings, Tab to the end", app)
expect("settings", app, "link", "Star on GitHub")
expect("settings", app, "push button", "Sign out")

# --- signing out through the confirmation, to the sign-in page
press(find(app, "push button", "Sign out")[0])
wait_for("the sign-out question", lambda: [n for n in tree(app) if n.getRoleName() == "alert"])
time.sleep(0.3)
check_page("sign-out question", app)
alert = [n for n in tree(app) if n.getRoleName() == "alert"][0]
confirm = [n for n, _ in walk(alert) if n.getRoleName() == "push button" and n.name == "Sign out"]
if not confirm:
    raise SystemExit("FAIL: the question has no 'Sign out' button\n" + "\n".join(failures))
press(confirm[0])
wait_for("the sign-in page", lambda: find(app, "push button", "Continue with Vercel"))
time.sleep(0.5)
check_page("sign-in", app)
for name in ("Refresh", "Settings", "Back", "Sign out", "Connect"):
    expect("sign-in", app, "push button", name, present=False)
expect("sign-in", app, "list", "Deployments", present=False)

before = len(opened())
press(find(app, "push button", "Continue with Vercel")[0])
wait_for("the token page", lambda: len(opened()) > before)
if opened()[-1] != "https://vercel.com/account/tokens":
    fail("sign-in", f"'Continue with Vercel' opened {opened()[-1]}")
wait_for("the token step", lambda: find(app, "password text", "Access token"))
time.sleep(0.5)
check_page("sign-in, token step", app)
expect("sign-in, token step", app, "push button", "Cancel")
expect("sign-in, token step", app, "push button", "Continue with Vercel", present=False)
expect("sign-in, token step", app, "link", "Open Vercel token page")

if failures:
    print(f"{len(failures)} problems:", file=sys.stderr)
    for f in failures:
        print("  " + f, file=sys.stderr)
    sys.exit(1)
print("the tree holds only what is on screen, every control named with its state, on every page")
