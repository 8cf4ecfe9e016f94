#!/usr/bin/python3
"""A lecturer's afternoon in a real browser (headless Chromium driven by
Selenium), everything typed by keyboard: the first login and its password
change, "Kelas Saya", a class's marks with two bad ones, a save, the class
held by a clerk's PC, "Ajukan", and the class once final; then a student's
first login and his own grades, his transcript downloaded; then printed
copies verified as their readers would: the office's transcript printed by
tovarin-report, its QR code read from the rendered page, the student's
download's code read from its text, each opened without a login, and again
after a grade's correction. The database is
read back with plain SQL: Python's sqlite3 on the file, psql on the test
server (TOVARIN_TEST_ENGINE=pg, TOVARIN_TEST_PG its folder).

Every page is photographed at 1366x768 and at a phone's 390x844 into
--shots, and must not scroll sideways on the phone.

    test_browser.py --web TOVARIN_WEB --admin TOVARIN_ADMIN --hold BROWSER_HOLD
                    --report TOVARIN_REPORT --reports REPORT_FILES --shots DIR

Exit status 77 (skipped) when Chromium, its driver or Selenium is missing
(pdftoppm, pdftotext and zbarimg are required).
"""

import argparse
import base64
import glob
import os
import re
import select
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.parse

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
SKIPPED = 77

try:
    from selenium import webdriver
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.support.expected_conditions import staleness_of
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

# (name, width, height, a phone)
SIZES = [("1366x768", 1366, 768, False), ("390x844", 390, 844, True)]

# The class 1101 MI1A of lecturer D01: each student's four marks as typed,
# and what the grade rule makes of them.
MARKS = [
    ("2501001", ["80", "90", "70", "60"], "2501001|80|90|70|60|71|C|CUKUP"),
    ("2501002", ["100", "100", "100", "100"], "2501002|100|100|100|100|100|A|MEMUASKAN"),
    ("2501003", ["0", "10", "20", "39"], "2501003|0|10|20|39|23.6|E|GAGAL"),
]
MARK_NAMES = ["absen", "tugas", "uts", "uas"]

# Marks refused on the page (typed as CITRA's UTS), with what it says.
BAD_MARKS = [
    ("101", 'UTS 2501002 CITRA KIRANA: "101" lebih dari 100.'),
    ("7.5", 'UTS 2501002 CITRA KIRANA: "7.5" bukan bilangan bulat 0 sampai 100.'),
]

COLLEGE = [
    "insert into Dosen (KodeDsn, NamaDsn) values ('D01', 'BUDI SANTOSO')",
    "insert into MataKuliah (KodeMK, NamaMK) values ('1101', 'ALGORITMA DAN PEMROGRAMAN'), "
    "('1102', 'BASIS DATA')",
    "insert into DETAILDOSEN (KodeDsn, KodeMK, Kelas) values ('D01', '1101', 'MI1A'), "
    "('D01', '1102', 'MI1A')",
    "insert into Mahasiswa (NIM, NamaMhs, Kelas) values ('2501001', 'ANDI', 'MI1A'), "
    "('2501002', 'CITRA KIRANA', 'MI1A'), ('2501003', 'DEWI', 'MI1A')",
    "insert into TransNilai (NIM, NamaMhs, Kelas, Absen, Tugas, UTS, UAS, Total, Grade, Ket) "
    "select NIM, NamaMhs, Kelas, 0, 0, 0, 0, 0, '-', '-' from Mahasiswa",
]


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


class Database:
    """The college's database on either engine, and the folders of its
    programs: the web's (on the server its own login role), a clerk's PC's
    and the owner's (first passwords)."""

    def __init__(self, admin, work):
        self.pg = os.environ.get("TOVARIN_TEST_ENGINE") == "pg"
        self.work = work
        self.web = os.path.join(work, "web")
        self.desk = os.path.join(work, "pc")
        self.owner = os.path.join(work, "owner")
        # The office's login that may correct a final grade.
        self.registrar = os.path.join(work, "akademik")
        for folder in (self.web, self.desk, self.owner, self.registrar):
            os.makedirs(folder)
        if self.pg:
            self.host = os.environ["TOVARIN_TEST_PG"]
            self.name = "browser_%d" % os.getpid()
            self.maintenance("create database %s template tovarin_template" % self.name)
            self.maintenance(
                "do $$begin if not exists (select from pg_roles where rolname = "
                "'tovarin_browser') then create role tovarin_browser login in role "
                "tovarin_program, tovarin_web; end if; end$$")
            for folder, user in ((self.web, "tovarin_browser"), (self.desk, "tovarin_clerk"),
                                 (self.owner, "postgres"), (self.registrar, "tovarin_akademik")):
                with open(os.path.join(folder, "DBNILAI.server"), "w") as f:
                    f.write("host = %s\ndbname = %s\nuser = %s\n" % (self.host, self.name, user))
        else:
            # One file for every program.
            self.desk = self.owner = self.registrar = self.web
            subprocess.run([admin, "init", "--dir", self.web], check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
            self.file = os.path.join(self.web, "DBNILAI.mdb")
        for statement in COLLEGE:
            self.execute(statement)

    def psql(self, database, statement):
        result = subprocess.run(
            ["psql", "-X", "-q", "-A", "-t", "-F", "|", "-v", "ON_ERROR_STOP=1", "-h", self.host,
             "-U", "postgres", "-d", database, "-c", statement],
            check=True, capture_output=True, text=True)
        return [line for line in result.stdout.split("\n") if line]

    def maintenance(self, statement):
        self.psql("postgres", statement)

    def execute(self, statement):
        """Runs a statement as the database's owner."""
        if self.pg:
            self.psql(self.name, statement)
        else:
            with sqlite3.connect(self.file) as c:
                c.execute(statement)

    def rows(self, query):
        """The rows of a query, each as its values joined by "|"."""
        if self.pg:
            return self.psql(self.name, query)
        with sqlite3.connect(self.file) as c:
            return ["|".join(text(v) for v in row) for row in c.execute(query)]

    def drop(self):
        if self.pg:
            self.maintenance("drop database if exists %s with (force)" % self.name)


def text(value):
    if value is None:
        return ""
    if isinstance(value, float):
        return "%.15g" % value
    return str(value)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Web:
    """tovarin-web on a free port of 127.0.0.1."""

    def __init__(self, program, folder, log):
        for _ in range(5):
            self.port = free_port()
            self.process = subprocess.Popen(
                [program, "--dir", folder, "--listen", "127.0.0.1", "--port", str(self.port)],
                stdout=subprocess.PIPE, stderr=log, stdin=subprocess.DEVNULL, text=True)
            ready, _, _ = select.select([self.process.stdout], [], [], 20)
            if ready and self.process.stdout.readline().startswith("tovarin-web: http://"):
                self.address = "http://127.0.0.1:%d" % self.port
                return
            self.stop()  # the port was taken meanwhile: another one
        raise Failure("tovarin-web did not start (its log: %s)" % log.name)

    def stop(self):
        """Stops it as systemctl does (SIGTERM); its exit status."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode


class Browser:
    def __init__(self, work, shots):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        options.add_argument("--headless=new")
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses root
        options.add_argument("--window-size=1366,768")
        options.add_argument("--disable-gpu")
        options.add_argument("--disable-dev-shm-usage")
        options.add_argument("--lang=id")
        options.add_argument("--user-data-dir=" + os.path.join(work, "chromium"))
        self.driver = webdriver.Chrome(
            service=Service(CHROMEDRIVER, log_path=os.path.join(work, "chromedriver.log")),
            options=options)
        self.shots = shots
        self.work = work
        self.size(SIZES[0])

    def size(self, size):
        _, width, height, phone = size
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": phone})

    def open(self, address):
        self.driver.get(address)

    def path(self):
        url = urllib.parse.urlsplit(self.driver.current_url)
        return url.path + ("?" + url.query if url.query else "")

    def wait_for_path(self, start):
        try:
            WebDriverWait(self.driver, 10).until(lambda d: self.path().startswith(start))
        except TimeoutException:
            raise Failure("expected the page %s, still on %s" % (start, self.path()))

    def body(self):
        return self.driver.find_element(By.TAG_NAME, "body").text

    def says(self, *lines):
        body = self.body()
        for line in lines:
            check(line in body, "the page %s does not say %r:\n%s" % (self.path(), line, body))

    def focused(self):
        e = self.driver.switch_to.active_element
        return e.get_attribute("id") or e.text.strip()

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def send(self, *keys):
        """Types keys that leave the page (Enter on a form or a link) and
        waits for the next page to be loaded whole."""
        old = self.driver.find_element(By.TAG_NAME, "html")
        self.keys(*keys)
        try:
            WebDriverWait(self.driver, 10).until(staleness_of(old))
            WebDriverWait(self.driver, 10).until(
                lambda d: d.execute_script("return document.readyState") == "complete")
        except TimeoutException:
            raise Failure("%s stays on %s" % (keys, self.path()))

    def retype(self, value):
        """Types `value` over the focused box's (Ctrl+A first) and sends the
        form with Enter."""
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("a").key_up(
            Keys.CONTROL).perform()
        self.send(value, Keys.ENTER)

    def tab_to(self, wanted, most=40):
        """Presses Tab from the top of the page until `wanted` (an id, or the
        start of a link's or button's text) has the focus, on a page just
        opened (no box has the focus yet); the ones passed."""
        passed = []
        for _ in range(most):
            self.keys(Keys.TAB)
            now = self.focused()
            if now == wanted or now.startswith(wanted):
                return passed
            passed.append(now)
        raise Failure("Tab never reaches %r on %s; it passes %s" % (wanted, self.path(), passed))

    def shoot(self, name):
        """Photographs the whole page at every size; the phone's must not
        scroll sideways, and every box and button must have a name a
        screen reader tells."""
        nameless = self.driver.execute_script(
            "return [...document.querySelectorAll('input:not([type=hidden]), button, a')]"
            ".filter(e => !(e.labels && e.labels.length) && !e.getAttribute('aria-label')"
            " && !e.textContent.trim()).map(e => e.outerHTML)")
        check(not nameless, "on %s without a name: %s" % (name, nameless))
        for size in SIZES:
            label, width, height, phone = size
            self.size(size)
            wide, tall = self.driver.execute_script(
                "return [document.documentElement.scrollWidth,"
                " document.documentElement.scrollHeight]")
            shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
                "format": "png", "captureBeyondViewport": True,
                "clip": {"x": 0, "y": 0, "width": width, "height": max(height, tall), "scale": 1}})
            with open(os.path.join(self.shots, "%s-%s.png" % (name, label)), "wb") as f:
                f.write(base64.b64decode(shot["data"]))
            check(wide <= width, "the page %s is %d pixels wide at %s" % (name, wide, label))
        self.size(SIZES[0])

    def download(self, *keys):
        """Types keys that start a download; the file, once written whole."""
        folder = tempfile.mkdtemp(prefix="unduhan-", dir=self.work)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
            "behavior": "allow", "downloadPath": folder})
        self.keys(*keys)
        for _ in range(200):
            files = [f for f in os.listdir(folder) if not f.endswith(".crdownload")]
            if files:
                return os.path.join(folder, files[0])
            time.sleep(0.05)
        raise Failure("%s on %s downloads nothing" % (keys, self.path()))

    def quit(self):
        self.driver.quit()


def type_marks(browser, marks):
    """Types every student's four marks from the first box, by Tab; the
    focus goes box by box, row by row, then to "Simpan"."""
    browser.tab_to("absen0")
    order = ["%s%d" % (m, i) for i in range(len(marks)) for m in MARK_NAMES] + ["simpan"]
    typed = [v for row in marks for v in row]
    for k, value in enumerate(typed):
        browser.keys(value, Keys.TAB)
        check(browser.focused() == order[k + 1],
              "after %s the focus is on %r, not %r" % (order[k], browser.focused(), order[k + 1]))


def scenario(db, web, browser, hold_program, first):
    nilai = "select NIM, Absen, Tugas, UTS, UAS, Total, Grade, Ket from Nilai where KodeMK = " \
            "'1101' and Kelas = 'MI1A' order by NIM"

    # The first login, with the office's first password: the change first.
    browser.open(web.address + "/")
    browser.wait_for_path("/masuk")
    check(browser.focused() == "kode", "the login's focus is on %r" % browser.focused())
    browser.shoot("01-masuk")
    browser.send("d01", Keys.TAB, first, Keys.ENTER)
    browser.wait_for_path("/sandi")
    browser.says("Ini sandi pertama Anda dari bagian akademik")
    check(browser.focused() == "lama", "the change's focus is on %r" % browser.focused())
    browser.shoot("02-ganti-sandi")
    browser.send(first, Keys.TAB, "rahasia-baru", Keys.TAB, "rahasia-baru", Keys.ENTER)
    browser.wait_for_path("/kelas")
    browser.says("Sandi sudah diganti.", "1101 ALGORITMA DAN PEMROGRAMAN", "1102 BASIS DATA")
    browser.shoot("03-kelas-saya")
    check(db.rows("select HarusGanti from AkunDosen where KodeDsn = 'D01'") == ["0"],
          "the first password is still to be changed")

    # The class, from "Kelas Saya" by keyboard.
    browser.tab_to("1101 ALGORITMA")
    browser.send(Keys.ENTER)
    browser.wait_for_path("/nilai")
    browser.says("Nilai Kelas MI1A", "CITRA KIRANA", "Status: Draf")
    browser.shoot("04-nilai")

    # Bad marks are told, the typed ones kept, and nothing is stored.
    marks = [row[1] for row in MARKS]
    first_bad = [list(row) for row in marks]
    first_bad[1][2] = BAD_MARKS[0][0]
    type_marks(browser, first_bad)
    browser.send(Keys.ENTER)
    for k, (mark, message) in enumerate(BAD_MARKS):
        if k > 0:
            browser.retype(mark)
        browser.wait_for_path("/nilai")
        browser.says(message, "Tidak ada yang disimpan")
        value = browser.driver.find_element(By.ID, "uts1").get_attribute("value")
        check(value == mark, "the box keeps %r, not %r" % (value, mark))
        check(db.rows(nilai) == [], "a bad mark %s stored %s" % (mark, db.rows(nilai)))
        # The refused box has the focus, marked for every reader.
        check(browser.focused() == "uts1", "after %s the focus is on %r" % (mark,
                                                                           browser.focused()))
        check(browser.driver.find_element(By.ID, "uts1").get_attribute("aria-invalid") == "true",
              "the box of %s is not marked" % mark)
        browser.shoot("05-nilai-salah-%d" % (k + 1))

    # Mended, the class is stored by the grade rule.
    browser.retype(marks[1][2])
    browser.wait_for_path("/nilai")
    browser.says("Nilai 1101 kelas MI1A tersimpan.")
    stored = db.rows(nilai)
    check(stored == [row[2] for row in MARKS], "stored %s" % stored)
    history = db.rows("select distinct Operasi, NamaOpr from RiwayatNilai")
    check(history == ["web|D01 BUDI SANTOSO"], "the history says %s" % history)
    browser.shoot("06-nilai-tersimpan")

    # A clerk's PC opens the class: the page says who, a save is refused.
    holder = subprocess.Popen([hold_program, db.desk, "Kelas MI1A"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        check(holder.stdout.readline().strip() == "held", "the PC did not take the class")
        browser.driver.refresh()
        browser.says("Kelas MI1A sedang dikerjakan oleh SITI di TU-PC3")
        browser.tab_to("uas0")
        browser.send("65", Keys.ENTER)
        browser.wait_for_path("/nilai")
        browser.says("Kelas MI1A sedang dikerjakan oleh SITI di TU-PC3", "Nilai tidak disimpan")
        check(db.rows(nilai) == stored, "a save of a held class stored %s" % db.rows(nilai))
        browser.shoot("07-nilai-dipegang")
    finally:
        holder.stdin.close()
        holder.wait(20)

    # "Ajukan", once the PC let go; the page then says by whom.
    browser.open(web.address + "/nilai?mk=1101&kelas=MI1A")
    browser.tab_to("ajukan")
    browser.send(Keys.ENTER)
    browser.wait_for_path("/nilai")
    browser.says("Nilai 1101 kelas MI1A sudah diajukan.", "Status: Diajukan",
                 "Diajukan oleh D01 BUDI SANTOSO pada")
    state = db.rows("select Status, DiajukanOleh from StatusNilai where KodeMK = '1101' and "
                    "Kelas = 'MI1A'")
    check(state == ["Diajukan|D01 BUDI SANTOSO"], "the class's state is %s" % state)
    check(db.rows(nilai) == stored, "the submission changed the marks")
    browser.shoot("08-nilai-diajukan")
    browser.tab_to("Kelas Saya")
    browser.send(Keys.ENTER)
    browser.wait_for_path("/kelas")
    items = [e.text for e in browser.driver.find_elements(By.CSS_SELECTOR, "ul.kelas li")]
    check(len(items) == 2 and items[0].endswith("Diajukan") and items[1].endswith("Draf"),
          "Kelas Saya lists %s" % items)
    browser.shoot("09-kelas-saya-diajukan")

    # Validated by the office, the class is shown only.
    db.execute("update StatusNilai set Status = 'Final', DisahkanOleh = 'RINA', DisahkanPada = "
               "'2027-01-04 10:00:00' where KodeMK = '1101' and Kelas = 'MI1A'")
    browser.tab_to("1101 ALGORITMA")
    browser.send(Keys.ENTER)
    browser.wait_for_path("/nilai")
    browser.says("Status: Final", "Nilai kelas ini sudah final, disahkan oleh RINA pada "
                 "2027-01-04 10:00:00.", "23.6")
    boxes = browser.driver.find_elements(By.CSS_SELECTOR, "input:not([type=hidden]), button")
    check([b.text for b in boxes] == ["Keluar"], "a final class offers %s" %
          [b.get_attribute("id") or b.text for b in boxes])
    browser.shoot("10-nilai-final")

    browser.tab_to("Keluar")
    browser.send(Keys.ENTER)
    browser.wait_for_path("/masuk")


def student_scenario(db, web, browser, first):
    """A student on the same login page, his choice made by keyboard: his
    own grades only, the final one marked so, and no lecturer's page."""
    db.execute("update MataKuliah set SKS = 3, SMT = '1'")
    # His second course, not final yet: a row of his transcript that a
    # correction of the first leaves as it was.
    db.execute("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, Tugas, UTS, UAS, Total, "
               "Grade, Ket, Periode) select Kelas, '1102', NIM, NamaMhs, 80, 90, 70, 60, 71, "
               "'C', 'CUKUP', Periode from Nilai where NIM = '2501001' and KodeMK = '1101'")
    browser.open(web.address + "/masuk")
    browser.wait_for_path("/masuk")
    ActionChains(browser.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
        Keys.SHIFT).perform()
    check(browser.focused() == "peran-dosen", "before the code the focus is on %r" %
          browser.focused())
    browser.keys(Keys.ARROW_RIGHT, Keys.TAB)
    check(browser.driver.find_element(By.ID, "peran-mahasiswa").is_selected(),
          "Mahasiswa is not chosen")
    browser.send("2501001", Keys.TAB, first, Keys.ENTER)
    browser.wait_for_path("/sandi")
    browser.send(first, Keys.TAB, "rahasia-mhs", Keys.TAB, "rahasia-mhs", Keys.ENTER)
    browser.wait_for_path("/nilai-saya")
    browser.says("Nilai Saya", "Semester 1", "ALGORITMA DAN PEMROGRAMAN", "CUKUP", "Final",
                 "Indeks Prestasi Semester (IPS): 2,00")
    for other in ("CITRA", "DEWI", "2501002"):
        check(other not in browser.body(), "a student's page shows %s" % other)
    browser.shoot("11-nilai-saya")
    browser.tab_to("Transkrip")
    browser.send(Keys.ENTER)
    browser.wait_for_path("/transkrip")
    browser.says("Indeks Prestasi Kumulatif (IPK): 2,00", "Unduh Transkrip (PDF)")
    browser.shoot("12-transkrip")
    browser.tab_to("Unduh Transkrip")
    downloaded = browser.download(Keys.ENTER)
    browser.open(web.address + "/kelas")
    browser.says("Halaman ini untuk dosen.")
    browser.tab_to("Keluar")
    browser.send(Keys.ENTER)
    browser.wait_for_path("/masuk")
    return downloaded


def pdf_text(pdf):
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True,
                          text=True).stdout


def public_page(browser):
    """A page for whoever holds the paper: no way into the lecturers' or
    students' pages, which he has no login for."""
    links = [a.get_attribute("href") for a in browser.driver.find_elements(By.TAG_NAME, "a")]
    check(links == [], "the page %s leads to %s" % (browser.path(), links))


def verification_scenario(db, web, browser, tools, work, downloaded):
    """The student's transcript printed by the office: the letterhead's
    address is the web's, the QR code read from the rendered page opens his
    values as printed without a login, as does the code his own download
    carries; once a grade is corrected both say so, an unknown code is told."""
    kop = os.path.join(work, "kop-verifikasi.txt")
    with open(kop, "w") as f:
        f.write('nama "AKADEMI NUSANTARA"\nkota "Medan"\nverifikasi "%s"\n' % web.address)
    subprocess.run([tools.admin, "kop", "--set", kop, "--dir", db.owner], check=True,
                   capture_output=True, text=True)
    pdf = os.path.join(work, "transkrip.pdf")
    subprocess.run([tools.report, "Nilai Transkrip.rpt", "--dir", db.desk, "--formula",
                    "{Mahasiswa.NIM}='2501001'", "--pdf", pdf],
                   check=True, capture_output=True, text=True)
    subprocess.run(["pdftoppm", "-r", "150", "-f", "1", "-l", "1", "-png", pdf,
                    os.path.join(work, "halaman")], check=True, capture_output=True)
    scanned = subprocess.run(["zbarimg", "-q", "--raw"] + glob.glob(
        os.path.join(work, "halaman-*1.png")), check=True, capture_output=True,
        text=True).stdout.strip()
    codes = db.rows("select Kode from Cetakan where NIM = '2501001' order by Kode")
    printed = re.fullmatch(re.escape(web.address) + "/verifikasi/([A-Z0-9]{10})", scanned)
    check(printed and printed.group(1) in codes, "the QR code reads %r (codes %s)" % (scanned,
                                                                                     codes))
    # The download's text layer writes "fi" as one glyph.
    own = re.search("Kode veri(?:fi|\ufb01)kasi: ([A-Z0-9]{10})", pdf_text(downloaded))
    check(own and own.group(1) in codes and own.group(1) != printed.group(1),
          "the downloaded transcript's code is %s (codes %s)" % (own and own.group(1), codes))
    papers = [(scanned, pdf_text(pdf)),
              (web.address + "/verifikasi/" + own.group(1), pdf_text(downloaded))]

    def rows():
        return [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
                for tr in browser.driver.find_elements(By.CSS_SELECTOR, "#nilai tbody tr")]

    # Whoever holds the paper has no session.
    browser.driver.delete_all_cookies()
    before = []
    for k, (address, text) in enumerate(papers):
        browser.open(address)
        browser.says("Verifikasi Dokumen", "Dokumen ini asli")
        check(browser.driver.find_element(By.ID, "nama").text == "ANDI" and
              browser.driver.find_element(By.ID, "nim").text == "2501001",
              "the page names %s" % browser.body())
        check(browser.path().startswith("/verifikasi/"), "%s leads to %s" % (address,
                                                                             browser.path()))
        public_page(browser)
        shown = rows()
        check(sorted(r[2] for r in shown) == ["ALGORITMA DAN PEMROGRAMAN", "BASIS DATA"],
              "the page shows %s" % shown)
        # Every row as the paper prints it, cell by cell in its order.
        for r in shown:
            line = r"\s+".join(re.escape(c) for c in r if c)
            check(re.search(line, text), "the row %s is not on the paper:\n%s" % (r, text))
        if k == 0:
            browser.shoot("13-verifikasi-asli")
        before.append(shown)

    # A grade corrected by the office: the same paper is no longer the values.
    subprocess.run([tools.admin, "operator", "add", "RINA", "--status", "ADMINISTRATOR",
                    "--dir", db.owner], input="rahasia\n", check=True, capture_output=True,
                   text=True)
    subprocess.run([tools.admin, "correct", "--nim", "2501001", "--kodemk", "1101", "--marks",
                    "90,90,90,90", "--reason", "salah ketik", "--operator", "RINA", "--dir",
                    db.registrar], check=True, capture_output=True, text=True)
    check(db.rows("select Grade from Nilai where NIM = '2501001' and KodeMK = '1101'") == ["A"],
          "the correction did not store")
    for k, (address, _) in enumerate(papers):
        browser.open(address)
        browser.says("Nilai mahasiswa ini telah berubah sejak dokumen ini dicetak")
        shown = rows()
        check([r[:-1] for r in shown] == before[k], "as printed %s, now shown %s" % (before[k],
                                                                                   shown))
        check([r[-1] for r in shown if "ALGORITMA DAN PEMROGRAMAN" in r] == ["berubah"] and
              all(r[-1] == "sama" for r in shown if "ALGORITMA DAN PEMROGRAMAN" not in r),
              "the rows say %s" % shown)
        # On a phone the last cell lies beyond the edge: the row itself is marked.
        marked = [tr.get_attribute("class") for tr in browser.driver.find_elements(
            By.CSS_SELECTOR, "#nilai tbody tr")]
        check(marked == ["berubah" if "ALGORITMA DAN PEMROGRAMAN" in r else "" for r in shown],
              "the rows are marked %s" % marked)
        if k == 0:
            browser.shoot("14-verifikasi-berubah")

    # A code no printing has.
    browser.open(web.address + "/verifikasi/ABCDEFGHJK")
    browser.says("Kode verifikasi ABCDEFGHJK tidak dikenal")
    public_page(browser)
    browser.shoot("15-verifikasi-tidak-dikenal")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--admin", required=True)
    parser.add_argument("--hold", required=True)
    parser.add_argument("--report", required=True)
    parser.add_argument("--reports", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    missing = [p for p in (CHROMIUM, CHROMEDRIVER) if not os.access(p, os.X_OK)]
    if webdriver is None:
        missing.append("python3-selenium")
    if missing:
        print("browser: skipped, missing %s (scripts/setup installs them)" % ", ".join(missing))
        return SKIPPED
    engine = "pg" if os.environ.get("TOVARIN_TEST_ENGINE") == "pg" else "file"
    shots = os.path.join(args.shots, engine)
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    work = tempfile.mkdtemp(prefix="tovarin-browser-")
    # The server's user (nobody, as root) must reach the folders' settings.
    os.chmod(work, 0o755)
    db = web = browser = None
    log = open(os.path.join(shots, "tovarin-web.log"), "w")
    try:
        db = Database(args.admin, work)
        # The documents and their reprints on the verification page are
        # made by the report files of the folders that print them.
        for folder in {db.web, db.desk}:
            for name in os.listdir(args.reports):
                if name.endswith(".rpt") or name.endswith(".txt"):
                    shutil.copy(os.path.join(args.reports, name), folder)
        first = subprocess.run([args.web, "--first-password", "D01", "--dir", db.owner],
                               check=True, capture_output=True, text=True).stdout.strip()
        student = subprocess.run(
            [args.web, "--first-password", "2501001", "--student", "--dir", db.owner],
            check=True, capture_output=True, text=True).stdout.strip()
        web = Web(args.web, db.web, log)
        browser = Browser(work, shots)
        scenario(db, web, browser, args.hold, first)
        downloaded = student_scenario(db, web, browser, student)
        verification_scenario(db, web, browser, args, work, downloaded)
        status = web.stop()
        check(status == 0, "tovarin-web ended with %d on SIGTERM" % status)
        print("browser: passed; the pages are in %s" % shots)
        return 0
    except (Failure, subprocess.CalledProcessError, FileNotFoundError) as e:
        detail = getattr(e, "stderr", None) or ""
        print("browser: FAILED: %s %s" % (e, detail))
        traceback.print_exc()
        if browser:
            browser.driver.save_screenshot(os.path.join(shots, "gagal.png"))
            with open(os.path.join(shots, "gagal.html"), "w") as f:
                f.write(browser.driver.page_source)
            print("browser: the page as it failed: %s/gagal.png" % shots)
        return 1
    finally:
        if browser:
            browser.quit()
        if web:
            web.stop()
        log.close()
        if db:
            db.drop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
