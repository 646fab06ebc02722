#!/usr/bin/env python3
"""A stand-in for a running TallyPrime's HTTP XML port, on 127.0.0.1.

Usage: tl_server.py PORT_FILE
Binds a free port, writes it to PORT_FILE, and appends one line per
request to PORT_FILE + ".log" (its Content-Type, a tab, its body bytes in
hex) before answering. It answers the three export requests (the company list, all
masters of a company, the Day Book between two dates) in TallyPrime's style.
The query of the address picks the behaviour:
  enc=bom|nobom|utf8     the answers' encoding (UTF-16LE with or without its
                         byte-order mark, or UTF-8); default bom
  list=, masters=, month=  what the company-list, masters or day-book request
                         gets: ok (default), html, 500, drop (connection closed
                         without an answer), big (a length over the client's
                         cap), empty (no company / no voucher), deep (nesting
                         past the reader's limit), entity (an entity
                         declaration), surrogate (a lone UTF-16 surrogate)
  delay=SECONDS          every answer waits this long first
"""
import socket
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

COMPANIES = (
    '<COMPANY NAME="Live &amp; Co" RESERVEDNAME=""><STARTINGFROM TYPE="Date">20260401</STARTINGFROM>'
    '<BOOKSFROM TYPE="Date">20260415</BOOKSFROM></COMPANY>'
    '<COMPANY NAME="" RESERVEDNAME=""><STARTINGFROM TYPE="Date">20250401</STARTINGFROM></COMPANY>'
    '<COMPANY NAME="Old Books" RESERVEDNAME=""></COMPANY>'
)


def message(element):
    return '<TALLYMESSAGE xmlns:UDF="TallyUDF">' + element + '</TALLYMESSAGE>'


def ledger(name, parent):
    return message('<LEDGER NAME="%s" RESERVEDNAME=""><PARENT>%s</PARENT>'
                   '<LANGUAGENAME.LIST><NAME.LIST TYPE="String"><NAME>%s</NAME></NAME.LIST>'
                   '</LANGUAGENAME.LIST></LEDGER>' % (name, parent, name))


MASTERS = (
    message('<GROUP NAME="Local Debtors" RESERVEDNAME=""><PARENT>&#4; Sundry Debtors</PARENT></GROUP>')
    + ledger('Meera Stores', 'Local Debtors')
    + ledger('HDFC Bank', 'Bank Accounts')
    + ledger('Caf\u00e9 Supplies', 'Indirect Expenses')
)


def voucher(date, vtype, number, debit, credit, rupees):
    # TallyPrime writes a debit as a negative amount.
    return (date, message(
        '<VOUCHER VCHTYPE="%s" ACTION="Create"><DATE>%d</DATE><VOUCHERTYPENAME>%s</VOUCHERTYPENAME>'
        '<VOUCHERNUMBER>%s</VOUCHERNUMBER><NARRATION>Live %s</NARRATION>'
        '<ALLLEDGERENTRIES.LIST><LEDGERNAME>%s</LEDGERNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>'
        '<AMOUNT>-%s</AMOUNT></ALLLEDGERENTRIES.LIST>'
        '<ALLLEDGERENTRIES.LIST><LEDGERNAME>%s</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE>'
        '<AMOUNT>%s</AMOUNT></ALLLEDGERENTRIES.LIST></VOUCHER>'
        % (vtype, date, vtype, number, number, debit, rupees, credit, rupees)))


VOUCHERS = [
    voucher(20260410, 'Journal', 'J-0', 'Caf\u00e9 Supplies', 'HDFC Bank', '10.00'),  # before the books begin
    voucher(20260420, 'Receipt', 'R-1', 'HDFC Bank', 'Meera Stores', '500.00'),
    voucher(20260510, 'Journal', 'J-1', 'Caf\u00e9 Supplies', 'HDFC Bank', '250.00'),
    voucher(20260605, 'Payment', 'P-1', 'Caf\u00e9 Supplies', 'HDFC Bank', '100.00'),
    voucher(20260612, 'Payment', 'P-2', 'Caf\u00e9 Supplies', 'HDFC Bank', '75.00'),  # after "up to"
]


def envelope(data):
    return ('<ENVELOPE><HEADER><VERSION>1</VERSION><STATUS>1</STATUS></HEADER><BODY><DESC></DESC><DATA>'
            '<IMPORTDATA><REQUESTDATA>' + data + '</REQUESTDATA></IMPORTDATA></DATA></BODY></ENVELOPE>\r\n')


def between(text, open_tag, close_tag):
    at = text.find(open_tag)
    end = text.find(close_tag, at)
    return text[at + len(open_tag):end] if at >= 0 and end >= 0 else ''


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        with open(self.server.log_path, 'a', encoding='utf-8') as log:
            log.write(self.headers.get('Content-Type', '') + '\t' + body.hex() + '\n')
        query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query))
        time.sleep(float(query.get('delay', '0')))
        request = body.decode('utf-16-le', errors='replace')
        kind = between(request, '<ID>', '</ID>')
        what = {'SZBCompanies': 'list', 'List of Accounts': 'masters', 'Day Book': 'month'}.get(kind, '')
        how = query.get(what, 'ok')
        if how == 'drop':
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
            return
        if how == '500':
            return self.answer(500, b'<RESPONSE>Unknown Request</RESPONSE>')
        if how == 'html':
            return self.answer(200, b'<!doctype html><html><body>It works!</body></html>')
        if how == 'big':
            self.send_response(200)
            self.send_header('Content-Length', str(600 << 20))
            self.end_headers()
            self.wfile.write(b'<ENVELOPE>')
            self.close_connection = True
            return
        if what == 'list':
            data = '' if how == 'empty' else COMPANIES
        elif what == 'masters':
            data = MASTERS
            if how == 'deep':
                data += message('<LEDGER NAME="Deep">' + '<X>' * 300 + '</X>' * 300 + '</LEDGER>')
            elif how == 'entity':
                data += message('<!DOCTYPE L [<!ENTITY big "boom">]><LEDGER NAME="&big;"></LEDGER>')
        elif what == 'month':
            lo = int(between(request, '<SVFROMDATE>', '</SVFROMDATE>') or 0)
            hi = int(between(request, '<SVTODATE>', '</SVTODATE>') or 0)
            data = '' if how == 'empty' else ''.join(v for d, v in VOUCHERS if lo <= d <= hi)
        else:
            return self.answer(400, b'<RESPONSE>Unknown Request</RESPONSE>')
        text = envelope(data)
        enc = query.get('enc', 'bom')
        if enc == 'utf8':
            raw = text.encode('utf-8')
        else:
            raw = (b'\xff\xfe' if enc == 'bom' else b'') + text.encode('utf-16-le')
        if how == 'surrogate':
            raw += '\ud800'.encode('utf-16-le', errors='surrogatepass') + 'X'.encode('utf-16-le')
        self.answer(200, raw, 'text/xml; charset=utf-16' if enc != 'utf8' else 'text/xml; charset=utf-8')

    def answer(self, status, raw, kind='text/html'):
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(raw)))
        self.end_headers()
        self.wfile.write(raw)


def main():
    server = ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    server.daemon_threads = True
    server.log_path = sys.argv[1] + '.log'
    open(server.log_path, 'w').close()
    with open(sys.argv[1] + '.tmp', 'w') as f:
        f.write(str(server.server_address[1]))
    import os
    os.replace(sys.argv[1] + '.tmp', sys.argv[1])
    server.serve_forever()


if __name__ == '__main__':
    main()
