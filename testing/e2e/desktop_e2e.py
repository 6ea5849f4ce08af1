"""The main job of the desktop program, end to end, through its accessibility interface only:
register a new pod account from the login screen, log in through the browser, set the pod up,
add an account and record an entry, check the pod's document, close, restart into the restored
session, the Charts page, an entry recorded, edited and deleted by keys alone, the about box, a trip through the key manager, the profile editor and the
backup dialog, log out, log in again with a wrong and then the right security key. A second run
without any Secret Service must show the secure-storage dialog. The "nss" scenario logs in to Node
Solid Server instead, through its own login and consent forms, sets the shared pod up (or unlocks
it), adds an account and checks that nothing of the app's can be read without logging in.
Screenshots of every step go to --shots."""

import argparse
import json
import os
import re
import secrets
import shutil
import ssl
import subprocess
import sys
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_driver as drv  # noqa: E402

TITLE = "Tessary - Monitor Your Accounts"
APP_NAME = "tessary"
# Lines of the program's output that mean a fault in its QML.
QML_FAULT = re.compile(r"TypeError|ReferenceError|Binding loop|Unable to assign")
# Node Solid Server takes only clients it registered itself: this address is never fetched there,
# the program registers at the provider instead.
UNFETCHED_CLIENT_ID = "https://app.example/client-id.jsonld"


def log(text):
    print(f"[e2e {time.strftime('%H:%M:%S')}] {text}", flush=True)


class Run:
    def __init__(self, args):
        self.args = args
        self.work = args.work
        self.server = json.load(open(args.pod_server_info))
        self.base = self.server["baseUrl"]
        tag = secrets.token_hex(4)
        self.email = f"e2e-{tag}@tessary.test"
        self.password = "pw-" + secrets.token_hex(8)
        self.pod_name = f"e2e{tag}"
        self.key = "key-" + secrets.token_hex(8)
        self.proc = None
        self.step = {"main": 0, "no-secret-service": 50, "nss": 70}[args.scenario]
        self.services = None
        self.env = self._environment()

    def _environment(self):
        services = subprocess.Popen([self.args.fake_services, "--quote", "VAS.AX=98.42"],
                                    stdout=subprocess.PIPE, text=True)
        self.services = services
        urls = dict(services.stdout.readline().split() for _ in range(2))
        env = dict(os.environ)
        self._register_browser(env)
        if self.args.scenario == "nss":
            # The one account of the shared pod; its login form asks for the user name.
            alice = self.server["accounts"][0]
            env.update({
                "TESSARY_CA_FILE": self.server["caFile"],
                "TESSARY_E2E_USERNAME": alice["username"],
            })
            self.password = alice["password"]
            self.key = alice["securityKey"]
        env.update({
            "TESSARY_CONFIG_DIR": os.path.join(self.work, "config"),
            "TESSARY_POD_SERVER": self.base,
            "TESSARY_OIDC_CLIENT_ID": self.server.get("clientId", UNFETCHED_CLIENT_ID),
            "TESSARY_EXCHANGE_RATES_URL": urls["rates"],
            "TESSARY_SHARE_PRICES_URL": urls["quotes"],
            "BROWSER": self.args.browser,
            "TESSARY_E2E_EMAIL": self.email,
            "TESSARY_E2E_PASSWORD": self.password,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
        })
        return env

    def _register_browser(self, env):
        """Makes the stand-in the desktop's default web browser in this run's own home, so the
        program's URL launcher reaches it the way it reaches a user's browser (xdg-open)."""
        data = env.get("XDG_DATA_HOME") or os.path.join(env["HOME"], ".local", "share")
        config = env.get("XDG_CONFIG_HOME") or os.path.join(env["HOME"], ".config")
        os.makedirs(os.path.join(data, "applications"), exist_ok=True)
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(data, "applications", "tessary-e2e-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test browser\n"
                    f"Exec={self.args.browser} %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n")
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n"
                    "x-scheme-handler/http=tessary-e2e-browser.desktop\n"
                    "x-scheme-handler/https=tessary-e2e-browser.desktop\n"
                    "text/html=tessary-e2e-browser.desktop\n")

    # --- the program ----------------------------------------------------------------------------

    def start(self, env=None, name="app"):
        logfile = open(os.path.join(self.work, f"{name}.log"), "a")
        log(f"start {self.args.app}")
        self.proc = subprocess.Popen([self.args.app], env=env or self.env, stdout=logfile, stderr=logfile)
        self.app = drv.App(APP_NAME, log)
        self.win = drv.window_id(TITLE)
        drv.resize(self.win, 1280, 800)

    def close(self):
        log("close the window")
        drv.request_close(self.win)
        try:
            code = self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise drv.DriverError("the program did not end within 60 s of the close request")
        if code != 0:
            raise drv.DriverError(f"the program ended with status {code}")
        self.check_log("app")

    def check_log(self, name):
        """The program's output holds no QML fault."""
        path = os.path.join(self.work, f"{name}.log")
        if not os.path.exists(path):
            return
        with open(path, errors="replace") as f:
            faults = [line.rstrip() for line in f if QML_FAULT.search(line)]
        if faults:
            shown = "\n  ".join(faults[:20])
            raise drv.DriverError(f"{len(faults)} QML faults in {name}.log:\n  {shown}")

    def shot(self, what):
        self.step += 1
        for width in (1280, 560):
            drv.resize(self.win, width, 800)
            drv.screenshot(os.path.join(self.args.shots, f"{self.step:02d}-{what}-{width}.png"))
        drv.resize(self.win, 1280, 800)
        nameless = self.app.nameless_controls()
        if nameless:
            raise drv.DriverError(f"{what}: controls without an accessible name: {nameless}")

    def cli(self, *args, stdin=""):
        out = subprocess.run([self.args.cli, *args], env=self.env, input=stdin, capture_output=True,
                             text=True, timeout=120)
        return out.returncode, out.stdout, out.stderr

    # --- the scenario ---------------------------------------------------------------------------

    def register(self):
        a = self.app
        a.wait(name="Solid Server")
        a.wait(name="Login", role="push button")
        self.shot("login")
        a.press("Register")
        a.type_into("Email Address", self.email)
        a.type_into("Password", self.password, secret=True)
        a.type_into("Repeat Password", self.password, secret=True)
        a.type_into("Pod Name", self.pod_name)
        self.shot("register")
        a.press("Submit")
        a.wait(contains="created successfully", timeout=60)

    def login_to_setup(self):
        a = self.app
        a.press("Login")
        a.wait(name="Retype Security Key", timeout=90)
        self.shot("setup")
        a.type_into("Security Key", self.key, secret=True)
        a.type_into("Retype Security Key", self.key + "x", secret=True)
        a.press("Submit")
        a.wait(contains="Security keys do not match")
        self.shot("setup-mismatch")
        a.type_into("Retype Security Key", self.key, secret=True)
        a.press("Submit")

    def accounts_screen(self):
        a = self.app
        a.wait(name="Accounts", timeout=90)
        a.wait(name="Logged In", timeout=30)

    def add_account_and_record(self):
        a = self.app
        self.accounts_screen()
        self.shot("accounts-empty")
        a.press("Add account")
        a.type_into("Account name *", "E2E Savings")
        a.type_into("Opening balance", "1000")
        self.shot("account-new")
        a.press("Save")
        a.wait(name="E2E Savings", timeout=60)
        a.press("Record")
        a.type_into("Base interest", "12.5")
        self.shot("record")
        a.press("Save")
        a.wait(contains="1,012.50", timeout=60)
        self.shot("accounts-one")

    def pod_holds_the_entry(self):
        code, out, err = self.cli("accounts", "export")
        if code != 0:
            raise drv.DriverError(f"tessary-cli accounts export failed ({code}): {err.strip()}")
        accounts = json.loads(out)
        names = [acc.get("name") for acc in accounts]
        if "E2E Savings" not in names:
            raise drv.DriverError(f"the pod's accounts document holds {names}, not the new account")
        account = accounts[names.index("E2E Savings")]
        if abs(float(account.get("currentBalance", 0)) - 1012.5) > 1e-9:
            raise drv.DriverError(f"the pod holds a balance of {account.get('currentBalance')}, not 1012.5")
        log("the pod's accounts document decrypts to the new account and its entry")

    def restart_restores(self):
        self.start()
        a = self.app
        a.wait(name="E2E Savings", timeout=90)
        if a.find_all(name="Security Key"):
            raise drv.DriverError("the key prompt showed although the key is cached")
        self.shot("restored")

    def charts_page(self):
        """The Charts page on the pod's data: the total chart tells a screen reader its figure."""
        a = self.app
        a.press("Charts", role="list item")
        deadline = time.monotonic() + 60
        while True:
            charts = a.find_all(name="Portfolio total in AUD")
            summary = charts[0].description if charts else ""
            if "A$1,012.50" in summary:
                break
            if time.monotonic() > deadline:
                raise drv.DriverError(f"the total chart reads {summary!r}, not the account's A$1,012.50")
            time.sleep(0.5)
        log(f"the total chart reads {summary!r}")
        self.shot("charts")
        a.press("Accounts", role="list item")
        a.wait(name="E2E Savings", timeout=30)

    def keyboard_only(self):
        """Record, edit and delete an entry and open the account's history by keys alone."""
        a = self.app
        tile = ("the account's tile", lambda acc: acc.name == "E2E Savings" and acc.getRoleName() == "push button")
        newest = ("the newest entry", lambda acc: acc.getRoleName() == "list item")
        a.tab_to(*tile)
        self.shot("keyboard-tile")
        drv.key("r")
        a.wait(name="Base interest")
        drv.type_text("7.5")
        drv.key("Return")
        a.wait_gone(name="Base interest", timeout=60)
        a.wait(contains="1,020.00", timeout=60)
        a.tab_to(*tile)
        drv.key("Return")
        a.wait(name="Edit account", role="push button")
        self.shot("keyboard-history")
        a.tab_to(*newest)
        drv.key("Return")
        a.wait(name="Edit Entry")
        drv.key("ctrl+a", "BackSpace")
        drv.type_text("8")
        self.shot("keyboard-edit")
        drv.key("Return")
        a.wait_gone(name="Edit Entry", timeout=60)
        a.wait(contains="1,020.50", timeout=60)
        a.tab_to(*newest)
        drv.key("Return")
        a.tab_to("the entry's Delete", lambda acc: acc.name == "Delete" and acc.getRoleName() == "push button"
                 and drv.within(acc, "Edit Entry"))
        drv.key("Return")
        a.wait(name="Delete entry?")
        a.tab_to("the confirming Delete", lambda acc: acc.name == "Delete" and acc.getRoleName() == "push button"
                 and drv.within(acc, "Delete entry?"))
        drv.key("Return")
        a.wait_gone(contains="1,020.50", timeout=60)
        drv.key("Escape")
        a.wait_gone(name="Edit account", role="push button")
        log("recorded, edited and deleted an entry and opened the history by keys alone")

    def about_and_manager_shots(self, suffix=""):
        a = self.app
        a.press("About Tessary")
        a.wait(name="More Info")
        if not suffix:
            # One version string: the one `--version` prints, in the about box and the title bar.
            version = subprocess.run([self.args.app, "--version"], capture_output=True, text=True,
                                     check=True).stdout.split()[-1]
            a.wait(name=version, timeout=5)
            a.wait(name="Version " + version, role="push button", timeout=5)
        self.shot("about" + suffix)
        a.press("Close")
        a.wait_gone(name="More Info")
        a.press("Security Key Cached Locally")
        a.wait(name="Clear Cached Security Key")
        self.shot("key-manager" + suffix)

    def frame_and_key_manager(self):
        """The about box, then one trip through the key manager: clear the cached key, cache it
        again. The frame, the about box and the manager are shot in both themes."""
        a = self.app
        self.about_and_manager_shots()
        a.press("Clear Cached Security Key")
        a.wait(contains="Are you sure")
        a.press("Clear")
        a.wait(name="Security Key Not Cached", timeout=60)
        a.press("Security Key Not Cached")
        a.press("Cache Security Key", timeout=60)
        a.type_into("Security Key", self.key, secret=True)
        a.press("Cache")
        a.wait(name="Security Key Cached Locally", timeout=60)
        a.press("Profile")
        a.press("Preferences", role="menu item")
        a.wait(name="Show menu in bottom bar", timeout=30)
        self.shot("preferences")
        a.press("Cancel")
        a.wait_gone(name="Show menu in bottom bar")
        # The same in the dark theme (system → dark on this light desktop), then back.
        a.press("Theme")
        self.shot("frame-dark")
        self.about_and_manager_shots("-dark")
        a.press("Close")
        a.wait_gone(name="Clear Cached Security Key")
        a.press("Theme")

    def profile_trip(self):
        """The profile editor from the profile menu: a display name saved in the pod, read back by
        tessary-cli with the same login."""
        a = self.app
        a.press("Profile")
        a.press("Profile", role="menu item")
        a.type_into("Display Name", "E2E Tester")
        self.shot("profile-editor")
        a.press("Save")
        a.wait_gone(name="Display Name", timeout=60)
        code, out, err = self.cli("profile", "show")
        if code != 0:
            raise drv.DriverError(f"tessary-cli profile show failed ({code}): {err.strip()}")
        if json.loads(out).get("name") != "E2E Tester":
            raise drv.DriverError(f"the pod's profile reads {out.strip()}, not the saved name")
        log("the profile's display name reached the pod")
        # The profile menu's pod backup opens its dialog.
        a.press("Profile")
        a.press("Backup Pod", role="menu item")
        a.wait(name="Export Backup", timeout=30)
        self.shot("backup")
        a.press("Close")
        a.wait_gone(name="Export Backup", timeout=30)

    def logout(self):
        a = self.app
        a.press("Profile")
        a.press("Log out", role="menu item")
        a.wait(contains="Log out e2e")
        self.shot("logout-question")
        a.press("Log out")
        a.wait(name="Login", role="push button", timeout=60)
        self.shot("logged-out")

    def login_with_key(self):
        a = self.app
        a.press("Login")
        a.wait(name="Security Key", timeout=90)
        self.shot("key-prompt")
        a.type_into("Security Key", "wrong-" + self.key, secret=True)
        drv.key("Return")
        a.wait(contains="Incorrect Security Key", timeout=60)
        self.shot("key-wrong")
        a.type_into("Security Key", self.key, secret=True)
        drv.key("Return")
        a.wait(name="E2E Savings", timeout=90)
        self.shot("accounts-after-key")

    def nss_login(self):
        """Login through Node Solid Server's own forms, then the pod's set-up on the first visit or
        the key prompt when another test of this run has set it up (with the same key)."""
        a = self.app
        a.wait(name="Login", role="push button", timeout=60)
        self.shot("nss-login")
        a.press("Login")
        deadline = time.monotonic() + 90
        while not a.find_all(name="Security Key"):
            if time.monotonic() > deadline:
                raise drv.DriverError(f"no set-up or key prompt after the login; showing now: {a.describe()}")
            time.sleep(0.25)
        time.sleep(1)  # the set-up page shows both of its fields at once
        if a.find_all(name="Retype Security Key"):
            log("the pod is new: set it up")
            self.shot("nss-setup")
            a.type_into("Security Key", self.key, secret=True)
            a.type_into("Retype Security Key", self.key, secret=True)
            a.press("Submit")
        else:
            log("the pod is set up already: unlock it")
            self.shot("nss-key-prompt")
            a.type_into("Security Key", self.key, secret=True)
            drv.key("Return")
        self.accounts_screen()

    def nss_account(self):
        """An account added in the window is in the pod's accounts document, read by the CLI."""
        a = self.app
        name = "NSS " + self.pod_name
        a.press("Add account")
        a.type_into("Account name *", name)
        a.type_into("Opening balance", "250")
        a.press("Save")
        a.wait_gone(name="Account name *", timeout=60)
        # The shared pod may hold many accounts already: find the new one as a user would.
        a.type_into("Search accounts…", name)
        a.wait(name=name, role="push button", timeout=60)
        self.shot("nss-accounts")
        code, out, err = self.cli("accounts", "export")
        if code != 0:
            raise drv.DriverError(f"tessary-cli accounts export failed ({code}): {err.strip()}")
        names = [acc.get("name") for acc in json.loads(out)]
        if name not in names:
            raise drv.DriverError(f"the pod's accounts document holds {names}, not {name!r}")
        log(f"the pod's accounts document holds {name!r}")

    def anonymous_status(self, url):
        context = ssl.create_default_context(cafile=self.server["caFile"])
        request = urllib.request.Request(url, headers={"Accept": "text/turtle"})
        try:
            with urllib.request.urlopen(request, context=context, timeout=30) as answer:
                return answer.status
        except urllib.error.HTTPError as e:
            return e.code

    def nss_nothing_readable(self):
        """Without logging in, no listing of the app's folders and none of its files can be read,
        apart from the public key that sharing hands out, the folder into which other users put
        the keys they share (public by design, its keys encrypted for this user) and the profile
        once the user made it public. The folders and files are those the CLI lists with the
        program's login."""
        app = self.base + "tessary/"
        folders, files = [app], []
        pending = ["tessary"]
        while pending:
            path = pending.pop()
            code, out, err = self.cli("pod", "ls", path)
            if code != 0:
                raise drv.DriverError(f"tessary-cli pod ls {path} failed ({code}): {err.strip()}")
            listing = json.loads(out)
            files += [f"{self.base}{path}/{name}" for name in listing["files"]]
            for sub in listing["subDirs"]:
                pending.append(f"{path}/{sub.rstrip('/')}")
                folders.append(f"{self.base}{path}/{sub.rstrip('/')}/")
        public_key = app + "sharing/public-key.ttl"
        for required in (app + "encryption/enc-keys.ttl", app + "encryption/ind-keys.ttl", public_key):
            if required not in files:
                raise drv.DriverError(f"the app's folder lists no {required}: {files}")
        # Anonymous requests do reach the server: the public key is read without a login.
        status = self.anonymous_status(public_key)
        if status != 200:
            raise drv.DriverError(f"the public key {public_key} answered {status} without a login, not 200")
        public_folders = [app + "shared/"]
        code, out, err = self.cli("profile", "show")
        if code != 0:
            raise drv.DriverError(f"tessary-cli profile show failed ({code}): {err.strip()}")
        if json.loads(out).get("public"):
            public_folders.append(app + "profile/")
        private = [url for url in folders + files
                   if url != public_key and not any(url.startswith(folder) for folder in public_folders)]
        readable = [f"{url} ({status})" for url in private if (status := self.anonymous_status(url)) not in (401, 403)]
        if readable:
            raise drv.DriverError("readable without logging in: " + ", ".join(readable))
        log(f"none of {len(private)} listings and files of the app is readable without a login")

    def on_nss(self):
        self.start()
        self.nss_login()
        self.nss_account()
        self.nss_nothing_readable()
        self.close()
        log(f"passed on Node Solid Server; screenshots in {self.args.shots}")

    def without_secret_service(self):
        """Run in a session bus of its own that has no Secret Service: a dialog, not a crash."""
        self.start(name="app-no-keyring")
        a = self.app
        a.wait(name="Login", role="push button", timeout=60)
        if not a.find_all(contains="secure storage"):
            a.press("Login")
        a.wait(contains="secure storage", timeout=60)
        self.shot("no-secret-service")
        if self.proc.poll() is not None:
            raise drv.DriverError("the program ended without a Secret Service")
        self.proc.terminate()
        self.proc.wait(timeout=30)
        self.check_log("app-no-keyring")

    def run(self):
        try:
            if self.args.scenario == "no-secret-service":
                self.without_secret_service()
                return
            if self.args.scenario == "nss":
                self.on_nss()
                return
            self.start()
            self.register()
            self.login_to_setup()
            self.add_account_and_record()
            self.pod_holds_the_entry()
            self.close()
            self.restart_restores()
            self.charts_page()
            self.keyboard_only()
            self.frame_and_key_manager()
            self.profile_trip()
            self.logout()
            self.login_with_key()
            self.close()
        finally:
            if self.proc and self.proc.poll() is None:
                self.proc.kill()
            if self.services:
                self.services.kill()
        log(f"passed; screenshots in {self.args.shots}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("work", "app", "cli", "browser", "fake-services", "pod-server-info", "shots"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--scenario", choices=("main", "no-secret-service", "nss"), default="main")
    args = parser.parse_args()
    if args.scenario != "no-secret-service":
        shutil.rmtree(args.shots, ignore_errors=True)
    try:
        Run(args).run()
    except drv.DriverError as e:
        log(f"FAILED: {e}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
