#!/usr/bin/python3
"""Draws a bank statement PDF with known rows in the layout of one bank, for the statement
reader's outside checks and the import's key scripts.

    draw_statement.py LAYOUT OUT.pdf [PASSWORD] [--expect OUT.json]
    draw_statement.py --list

LAYOUT is one of the names --list prints. With a password the file is encrypted by
qpdf with AES-256 (user and owner password alike). --expect writes the rows the reader
must give as JSON: bank, account, ifsc, opening (paise), closing, rows (oldest
first: date yyyymmdd, date_text and amount_text as printed, narration, reference,
amount in signed paise, balance in paise, page from 1).
Needs python3-reportlab and, for a password, qpdf.
"""
import json
import os
import subprocess
import sys
import tempfile

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

DEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']
PAGE_W, PAGE_H = A4


def money(paise):
    """1234567 -> 12,345.67 (Indian grouping) without sign."""
    rupees, rest = divmod(abs(paise), 100)
    digits = str(rupees)
    head, tail = digits[:-3], digits[-3:]
    groups = []
    while len(head) > 2:
        groups.insert(0, head[-2:])
        head = head[:-2]
    if head:
        groups.insert(0, head)
    return '%s.%02d' % (','.join(groups + [tail]), rest)


# The rows every layout prints, oldest first: day offset, narration, reference, amount (paise).
# Narrations are written so that wrapping at a blank or after a slash gives them back whole.
BASE_ROWS = [
    ('NEFT-HDFCR52025040112345-SHARMA TEXTILES PVT LTD', '000451234567', 4500000),
    ('UPI/DR/512345678901/RAMESH KUMAR/SBIN/ramesh.k@okaxis/Payment', '', -125050),
    ('ATM WDL SECTOR 17 CHANDIGARH', '', -1000000),
    ('CHQ DEP CLG BANK OF BARODA', '000789', 2345000),
    ('POS 4111111111111111 AT 123456 BIG BAZAAR', '', -345675),
    ('BY CASH DEPOSIT BRANCH', '', 5000000),
    ('IMPS/P2A/512399887766/GUPTA AND SONS', '512399887766', -780000),
    ('SMS CHARGES FOR QTR', '', -1770),
    ('CREDIT INTEREST Q1 FY 2025-26', '', 123400),
    ('UPI/CR/523456789012/ANITA DEVI/ICIC/anita@ybl', '', 99900),
    ('NACH-DR-HDFC LTD EMI LOAN 4455', '887766554433', -2456700),
    ('RTGS/UTIBR52025061512345/MEHTA ENTERPRISES', '', 15000000),
]

# Narration after the reader's clean-up of a trailing card number, terminal and place.
CLEANED = {'POS 4111111111111111 AT 123456 BIG BAZAAR': 'POS'}


def rows_for(count, start_year=2025, start_month=4, opening=10000000):
    """count rows from 1 April, a few days apart, crossing months; balances from opening."""
    out = []
    bal = opening
    day, month, year = 1, start_month, start_year
    for i in range(count):
        narr, ref, amt = BASE_ROWS[i % len(BASE_ROWS)]
        if i >= len(BASE_ROWS):
            amt = amt + (i // len(BASE_ROWS)) * 101 * (1 if amt > 0 else -1)
        bal += amt
        out.append({'y': year, 'm': month, 'd': day, 'narration': narr, 'reference': ref,
                    'amount': amt, 'balance': bal})
        day += 3 if i % 4 else 0
        if day > 28:
            day -= 28
            month += 1
            if month > 12:
                month, year = 1, year + 1
    return out, opening


SPECIAL = '*-/@_'


def joins_bare(piece, rest):
    """True when the reader joins two narration lines without a blank."""
    return piece[-1] in SPECIAL or rest[:1] in SPECIAL or (' ' not in piece and len(piece) > 11)


def wrap(text, width):
    """Lines of at most width characters, broken at a blank (dropped) or after a slash or a
    hyphen, or anywhere in a long word, so that the reader's joining gives the text back."""
    lines = []
    while len(text) > width:
        cut = None
        for i in range(width, 0, -1):
            piece, rest = text[:i], text[i:]
            if rest.startswith(' ') and not joins_bare(piece, rest[1:]):
                cut = (piece, rest[1:])
                break
            if piece[-1] in '/-' and not rest.startswith(' '):
                cut = (piece, rest)
                break
        if cut is None:
            piece, rest = text[:width], text[width:]
            assert joins_bare(piece, rest), text
            cut = (piece, rest)
        lines.append(cut[0])
        text = cut[1]
    lines.append(text)
    return lines


class Drawing:
    def __init__(self, path, font, columns, size=8, heading_gap=14, page_top=50):
        self.c = canvas.Canvas(path, pagesize=A4)
        self.c.setTitle('Statement of account')
        self.font = font
        self.size = size
        self.pages = 1
        self.columns = columns          # (x, heading) of each column
        self.heading_gap = heading_gap  # from the heading line to the first row
        self.page_top = page_top        # the heading line's place on later pages

    def heading(self, top):
        for x, t in self.columns:
            self.text(x, top, t)
        return top + self.heading_gap

    def run(self, rows, top, per_page, draw_row, before=None):
        """Draws the heading, what before(top) draws under it, and the rows, per_page a page,
        each by draw_row(i, row, top) which returns the next row's top; then the last footer,
        and saves the file."""
        top = self.heading(top)
        if before:
            top = before(top)
        for i, r in enumerate(rows):
            if i and i % per_page == 0:
                footer(self, self.pages)
                self.new_page()
                top = self.heading(self.page_top)
            r['page'] = self.pages
            top = draw_row(i, r, top)
        footer(self, self.pages)
        self.save()

    def text(self, x, top, s, right=False, size=None, font=None):
        """Draws s with its baseline `top` points below the top edge."""
        self.c.setFont(font or self.font, size or self.size)
        if right:
            self.c.drawRightString(x, PAGE_H - top, s)
        else:
            self.c.drawString(x, PAGE_H - top, s)

    def new_page(self):
        self.c.showPage()
        self.pages += 1

    def save(self):
        self.c.save()


def head(d, bank, lines):
    d.text(36, 40, bank, size=13)
    top = 60
    for line in lines:
        d.text(36, top, line, size=9)
        top += 12
    return top + 8


def footer(d, page, pages_hint='', top=810):
    d.text(36, top, 'Page %d%s - This is a computer generated statement' % (page, pages_hint), size=7)


def date_dmy(r, sep='/', year_digits=4):
    y = r['y'] if year_digits == 4 else r['y'] % 100
    return '%02d%s%02d%s%0*d' % (r['d'], sep, r['m'], sep, year_digits, y)


def date_mon(r, sep=' ', year=True):
    s = '%02d%s%s' % (r['d'], sep, MONTHS[r['m'] - 1])
    return s + sep + str(r['y']) if year else s


# --- layouts -----------------------------------------------------------------------------
# Each draws the statement and returns the expectation.

def sbin(path):
    """Txn Date, Value Date, Description (wrapped below the date line), Ref No./Cheque No.,
    Debit, Credit, Balance; dates as 1 Apr 2025 (three words); Helvetica."""
    rows, opening = rows_for(30)
    d = Drawing(path, 'Helvetica', [])
    top = head(d, 'State Bank of India', [
        'Account Name : SHREE GANESH TRADERS',
        'Address : 12 MG ROAD, PUNE 411001',
        'Account Number : 00000031234567890',
        'Branch : PUNE MAIN   IFSC Code : SBIN0000454',
        'Statement from 01 Apr 2025 to 30 Jun 2025'])
    d.columns = [(36, 'Txn Date'), (92, 'Value Date'), (150, 'Description'), (330, 'Ref No./Cheque No.'),
                 (430, 'Debit'), (485, 'Credit'), (540, 'Balance')]
    d.heading_gap = 16
    def draw_row(i, r, top):
        lines = wrap(r['narration'], 30)
        d.text(36, top, date_mon(r))
        d.text(92, top, date_mon(r))
        if r['reference']:
            d.text(330, top, r['reference'])
        d.text(470 if r['amount'] < 0 else 525, top, money(r['amount']), right=True)
        d.text(585, top, money(r['balance']), right=True)
        for k, line in enumerate(lines):
            d.text(150, top + 10 * k, line)
        return top + 10 * max(len(lines), 1) + 8
    d.page_top = 50
    d.run(rows, top, 14, draw_row)
    return expect('State Bank of India', '00000031234567890', 'SBIN0000454', rows, opening, d.pages,
                  lambda r: date_mon(r))


def hdfc(path):
    """Date, Narration, Chq./Ref.No., Value Dt, Withdrawal Amt., Deposit Amt., Closing Balance;
    dates dd/mm/yy; narration on one line, wrapped below when long; DejaVuSans embedded."""
    pdfmetrics.registerFont(TTFont('DejaVuSans', DEJAVU))
    rows, opening = rows_for(40)
    d = Drawing(path, 'DejaVuSans', [], size=7.5)
    top = head(d, 'HDFC BANK Ltd.', [
        'M/S. KRISHNA ENTERPRISES',
        'Cust ID : 55512345   Phone no. : 9876543210',
        'Account No : 50200012345678   A/C Open Date : 12/08/2019',
        'RTGS/NEFT IFSC : HDFC0001234   MICR : 411240012',
        'Statement From : 01/04/2025 To : 30/06/2025'])
    d.columns = [(30, 'Date'), (72, 'Narration'), (290, 'Chq./Ref.No.'), (360, 'Value Dt'),
                 (410, 'Withdrawal Amt.'), (475, 'Deposit Amt.'), (530, 'Closing Balance')]
    d.heading_gap = 14
    def draw_row(i, r, top):
        lines = wrap(r['narration'], 38)
        d.text(30, top, date_dmy(r, '/', 2))
        if r['reference']:
            d.text(290, top, r['reference'])
        d.text(360, top, date_dmy(r, '/', 2))
        d.text(460 if r['amount'] < 0 else 520, top, money(r['amount']), right=True)
        d.text(575, top, money(r['balance']), right=True)
        for k, line in enumerate(lines):
            d.text(72, top + 9.5 * k, line)
        return top + 9.5 * len(lines) + 5
    d.page_top = 40
    d.run(rows, top, 18, draw_row)
    return expect('HDFC Bank', '50200012345678', 'HDFC0001234', rows, opening, d.pages,
                  lambda r: date_dmy(r, '/', 2))


def icic(path):
    """S No., Value Date, Transaction Date, Cheque Number, Transaction Remarks (one line above,
    one on and one below the date line), Withdrawal, Deposit (0.00 in the empty one), Balance;
    Times-Roman."""
    rows, opening = rows_for(26)
    d = Drawing(path, 'Times-Roman', [])
    top = head(d, 'ICICI Bank Limited', [
        'Detailed Statement',
        'Name : PRIYA HANDICRAFTS',
        'A/C No : XXXXXXXX4321     Account Type : Current',
        'Branch : Andheri East  IFSC : ICIC0000123',
        'Transactions List - 01/04/2025 - 30/06/2025'])
    d.columns = [(30, 'S No.'), (60, 'Value Date'), (115, 'Transaction Date'), (180, 'Cheque Number'),
                 (240, 'Transaction Remarks'), (420, 'Withdrawal'), (480, 'Deposit'), (540, 'Balance')]
    d.heading_gap = 24
    def draw_row(i, r, top):
        lines = wrap(r['narration'], 30)
        while len(lines) < 3:
            lines.append('')
        # Remarks run over three lines with the date line in the middle; a fourth line and
        # more would go below as well.
        d.text(240, top - 9, lines[0])
        d.text(30, top, str(i + 1))
        d.text(60, top, date_dmy(r, '/'))
        d.text(115, top, date_dmy(r, '/'))
        d.text(180, top, '-')
        d.text(240, top, lines[1])
        for k, line in enumerate(lines[2:]):
            d.text(240, top + 9 * (k + 1), line)
        d.text(460, top, money(-r['amount']) if r['amount'] < 0 else '0.00', right=True)
        d.text(520, top, money(r['amount']) if r['amount'] > 0 else '0.00', right=True)
        d.text(580, top, money(r['balance']), right=True)
        return top + 9 * (len(lines) - 2) + 9 + 16
    d.page_top = 50
    d.run(rows, top, 11, draw_row)
    for r in rows:
        r['reference'] = ''
    return expect('ICICI Bank', 'XXXXXXXX4321', 'ICIC0000123', rows, opening, d.pages,
                  lambda r: date_dmy(r, '/'))


def utib(path):
    """Tran Date, Particulars, Amount with Dr or Cr beside it, Balance with Cr; dd-mm-yyyy;
    no opening row, so the first row's direction comes from its Cr or Dr; Courier."""
    rows, opening = rows_for(24)
    d = Drawing(path, 'Courier', [], size=7.5)
    top = head(d, 'AXIS BANK', [
        'Customer Name : OM SAI MEDICALS',
        'Customer ID : 889900112',
        'Account No : 917020012345678',
        'IFSC Code : UTIB0000567  MICR Code : 400211045',
        'Statement of Account No : 917020012345678 for the period (From : 01-04-2025 To : 30-06-2025)'])
    d.columns = [(30, 'Tran Date'), (90, 'Particulars'), (380, 'Amount'), (430, 'Dr/Cr'), (520, 'Balance')]
    d.heading_gap = 14
    def draw_row(i, r, top):
        lines = wrap(r['narration'], 50)
        d.text(30, top, date_dmy(r, '-'))
        d.text(425, top, money(r['amount']), right=True)
        d.text(432, top, 'DR' if r['amount'] < 0 else 'CR')
        d.text(575, top, money(r['balance']) + 'Cr', right=True)
        for k, line in enumerate(lines):
            d.text(90, top + 9 * k, line)
        return top + 9 * len(lines) + 6
    d.page_top = 50
    d.run(rows, top, 16, draw_row)
    for r in rows:
        r['reference'] = ''
    return expect('Axis Bank', '917020012345678', 'UTIB0000567', rows, opening, d.pages,
                  lambda r: date_dmy(r, '-'))


def barb(path):
    """Newest row first; Serial No, Transaction Date, Value Date, Description, Cheque No,
    Debit, Credit, Balance; Helvetica."""
    rows, opening = rows_for(28)
    d = Drawing(path, 'Helvetica', [])
    top = head(d, 'Bank of Baroda', [
        'Name : LAKSHMI STORES',
        'Account Number : 29870100012345',
        'IFSC : BARB0SECTOR (Fifth character is Zero)',
        'Period : 01-04-2025 to 30-06-2025'])
    d.columns = [(30, 'Serial No'), (70, 'Transaction Date'), (140, 'Value Date'), (200, 'Description'),
                 (390, 'Cheque No'), (440, 'Debit'), (490, 'Credit'), (545, 'Balance')]
    d.heading_gap = 14
    printed = list(reversed(rows))
    def draw_row(i, r, top):
        lines = wrap(r['narration'], 32)
        d.text(30, top, str(i + 1))
        d.text(70, top, date_dmy(r, '-'))
        d.text(140, top, date_dmy(r, '-'))
        if r['reference']:
            d.text(390, top, r['reference'][-6:])
        d.text(480 if r['amount'] < 0 else 530, top, money(r['amount']), right=True)
        d.text(585, top, money(r['balance']), right=True)
        for k, line in enumerate(lines):
            d.text(200, top + 10 * k, line)
        return top + 10 * len(lines) + 6
    d.page_top = 50
    d.run(printed, top, 15, draw_row)
    for r in rows:
        r['reference'] = r['reference'][-6:] if r['reference'] else ''
    return expect('Bank of Baroda', '29870100012345', 'BARB0SECTOR', rows, opening, d.pages,
                  lambda r: date_dmy(r, '-'))


def kkbk(path):
    """An overdraft account: an opening-balance row, dates as 12 Apr with the year on the line
    below, Withdrawal (Dr), Deposit (Cr), Balance written with (Dr) or (Cr); Helvetica."""
    rows, opening = rows_for(22, opening=-25000000)
    d = Drawing(path, 'Helvetica', [])
    top = head(d, 'Kotak Mahindra Bank', [
        'Account Statement',
        'RAJESH AUTO PARTS',
        'Account No. 4512345678   Currency : INR',
        'IFSC Code KKBK0000958',
        '01 Apr 2025 - 30 Jun 2025'])
    d.columns = [(30, 'Date'), (80, 'Narration'), (300, 'Chq/Ref No'), (390, 'Withdrawal (Dr)'),
                 (460, 'Deposit (Cr)'), (530, 'Balance')]
    d.heading_gap = 16
    def bal(p):
        return money(p) + ('(Dr)' if p < 0 else '(Cr)')
    def opening_row(top):
        first = rows[0]
        d.text(30, top, date_mon(first, ' ', False))
        d.text(80, top, 'Opening Balance')
        d.text(585, top, bal(opening), right=True)
        d.text(30, top + 9, str(first['y']))
        return top + 9 + 14
    def draw_row(i, r, top):
        lines = wrap(r['narration'], 40)
        d.text(30, top, date_mon(r, ' ', False))
        if r['reference']:
            d.text(300, top, r['reference'])
        d.text(450 if r['amount'] < 0 else 515, top, money(r['amount']), right=True)
        d.text(585, top, bal(r['balance']), right=True)
        d.text(80, top, lines[0])
        d.text(30, top + 9, str(r['y']))
        for k, line in enumerate(lines[1:]):
            d.text(80, top + 9 * (k + 1), line)
        return top + 9 * max(len(lines), 2) + 14
    d.page_top = 50
    d.run(rows, top, 12, draw_row, before=opening_row)
    return expect('Kotak Mahindra Bank', '4512345678', 'KKBK0000958', rows, opening, d.pages,
                  lambda r: date_mon(r, ' ', False))


LAYOUTS = {'sbin': sbin, 'hdfc': hdfc, 'icic': icic, 'utib': utib, 'barb': barb, 'kkbk': kkbk}


def expect(bank, account, ifsc, rows, opening, pages, date_text):
    out = []
    for r in rows:
        out.append({
            'date': r['y'] * 10000 + r['m'] * 100 + r['d'],
            'date_text': date_text(r),
            'amount_text': money(r['amount']),
            'narration': CLEANED.get(r['narration'], r['narration']),
            'reference': r['reference'],
            'amount': r['amount'],
            'balance': r['balance'],
            'page': r['page'],
        })
    return {'bank': bank, 'account': account, 'ifsc': ifsc, 'opening': opening,
            'closing': rows[-1]['balance'], 'pages': pages, 'rows': out}


def main(argv):
    if argv[1:] == ['--list']:
        print('\n'.join(sorted(LAYOUTS)))
        return 0
    expect_path = None
    args = []
    i = 1
    while i < len(argv):
        if argv[i] == '--expect' and i + 1 < len(argv):
            expect_path = argv[i + 1]
            i += 2
            continue
        args.append(argv[i])
        i += 1
    if len(args) not in (2, 3) or args[0] not in LAYOUTS:
        sys.stderr.write(__doc__)
        return 2
    layout, out = args[0], args[1]
    password = args[2] if len(args) == 3 else ''
    target = out
    if password:
        fd, target = tempfile.mkstemp(suffix='.pdf')
        os.close(fd)
    facts = LAYOUTS[layout](target)
    if password:
        subprocess.run(['qpdf', '--encrypt', password, password, '256', '--', target, out], check=True)
        os.remove(target)
    if expect_path:
        with open(expect_path, 'w') as f:
            json.dump(facts, f, indent=1)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
