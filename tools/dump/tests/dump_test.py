#!/usr/bin/env python3
"""zeldump from the outside: input forms, output forms, damaged streams,
streaming and the certificates of ca-certificates checked against openssl.

  dump_test.py CASE ZELDUMP SCHEMA_DIR ZELTTOOL EXAMPLES_DIR WORK_DIR
"""
import datetime
import json
import os
import re
import shutil
import subprocess
import sys

CERT_DIR = "/usr/share/ca-certificates/mozilla"
BUNDLE = "/etc/ssl/certs/ca-certificates.crt"

ZELDUMP, SCHEMAS, ZELTTOOL, EXAMPLES, WORK = sys.argv[2:7]
X509 = os.path.join(SCHEMAS, "x509.dat")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAILED: " + what)


def run(args, stdin=None):
    p = subprocess.run([ZELDUMP] + args, input=stdin, capture_output=True)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def certs():
    return sorted(os.path.join(CERT_DIR, f) for f in os.listdir(CERT_DIR) if f.endswith(".crt"))


def der_of(pem_path):
    return subprocess.run(["openssl", "x509", "-in", pem_path, "-outform", "DER"],
                          capture_output=True, check=True).stdout


def write(name, data):
    path = os.path.join(WORK, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def only_line(err):
    lines = err.splitlines()
    return lines[0] if len(lines) == 1 else None


def round_trip_stream(name):
    """The stream zelttool writes for an example's filled TEST TOOL input."""
    tti = os.path.join(EXAMPLES, name + ".tti")
    typ = re.search(r"^\* zelttool type: (\S+)$", open(tti).read(), re.M).group(1)
    stream = os.path.join(WORK, name + ".str")
    p = subprocess.run([ZELTTOOL, os.path.join(SCHEMAS, name + ".dat"), tti, os.path.join(WORK, name + ".trc"), stream,
                        "zeld" if "zeld" in name else "ber", typ, "NULL"], cwd=WORK, capture_output=True)
    check(p.returncode == 0, name + ": zelttool round trip")
    return stream


# --------------------------------------------------------------------------
def case_formats():
    """One certificate as DER, PEM, hex text and on standard input gives the
    same value; the JSON parses; the structure agrees with openssl asn1parse."""
    pem = certs()[0]
    der = der_of(pem)
    hexed = der.hex()
    hex_text = "\n".join(hexed[k:k + 64] for k in range(0, len(hexed), 64)) + "\n"
    inputs = {"der": write("c.der", der), "pem": pem, "hex": write("c.hex", hex_text.encode())}
    outputs = {}
    for form, path in inputs.items():
        rc, out, err = run([X509, "--type", "CertificateModule.Certificate", path])
        check(rc == 0 and err == "", form + ": exit " + str(rc) + " " + err)
        outputs[form] = out
    rc, out, err = run([X509, "-t", "Certificate", "-"], stdin=der)
    check(rc == 0 and out == outputs["der"], "standard input gives the DER file's value")
    check(outputs["pem"] == outputs["der"] == outputs["hex"], "the three forms give the same value")
    v = outputs["der"]
    check(v.startswith("-- element 1 at offset 0: CertificateModule.Certificate\n{\n  tbsCertificate {\n"),
          "value notation opens with the component names: " + v[:120])
    check(re.search(r"\n      algorithm \{ 1 2 840 [0-9 ]+\},\n", v) is not None, "OBJECT IDENTIFIER in value notation")

    rc, out, err = run([X509, "--type", "Certificate", "--json", inputs["der"]])
    check(rc == 0, "--json exits 0")
    doc = json.loads(out)
    serial = subprocess.run(["openssl", "x509", "-in", pem, "-noout", "-serial"], capture_output=True,
                            text=True).stdout.strip().split("=")[1]
    check(doc["tbsCertificate"]["serialNumber"] == int(serial, 16), "JSON serial number is openssl's")
    check(isinstance(doc["tbsCertificate"]["issuer"]["rdnSequence"], list), "a SEQUENCE OF is a JSON array")
    check(set(doc["tbsCertificate"]["validity"]["notAfter"]) <= {"utcTime", "generalTime"},
          "a CHOICE is an object of its alternative")
    check(doc["signatureAlgorithm"]["algorithm"].startswith("1.2.840."), "an OID is dotted text in JSON")

    rc, out, err = run([X509, "--type", "Certificate", "--trace", inputs["pem"]])
    check(rc == 0 and "Type: Certificate of Module: CertificateModule\n" in out
          and "CertificateModule.serialNumber [UNIVERSAL 2] type=INTEGER" in out, "--trace prints the library's trace")

    # Structure without a type: offsets, depth, header and contents lengths as
    # openssl asn1parse has them.
    rc, out, err = run([inputs["hex"]])
    check(rc == 0, "structure dump exits 0")
    ours = []
    for line in out.splitlines():
        m = re.match(r"\s*(\d+)\s+(\d+)\s+(\d+)[ i]: ( *)\S", line)
        if m:
            ours.append((int(m.group(1)), len(m.group(4)) // 2, int(m.group(2)), int(m.group(3))))
    theirs = []
    asn1 = subprocess.run(["openssl", "asn1parse", "-inform", "DER", "-in", inputs["der"]], capture_output=True,
                          text=True).stdout
    for line in asn1.splitlines():
        m = re.match(r"\s*(\d+):d=(\d+)\s+hl=(\d+)\s+l=\s*(\d+)", line)
        theirs.append(tuple(int(g) for g in m.groups()))
    check(ours == theirs, "structure dump agrees with openssl asn1parse (%d against %d lines)" % (len(ours), len(theirs)))
    check(re.search(r' PrintableString [0-9A-F]+ "[^"]+"\n', out) is not None, "printable contents shown as text")


def case_several():
    """Several elements in a row, also a PEM bundle: each decodes in turn."""
    bundle_count = open(BUNDLE).read().count("-----BEGIN CERTIFICATE-----")
    rc, out, err = run([X509, "--type", "Certificate", BUNDLE])
    check(rc == 0 and err == "", "the bundle decodes: " + err)
    check(out.count("\n-- element ") + out.startswith("-- element ") == bundle_count,
          "every certificate of the bundle is printed")
    rc, out, err = run([X509, "--type", "Certificate", "--json", BUNDLE])
    docs = [json.loads(line) for line in out.splitlines()]
    check(len(docs) == bundle_count, "one JSON line per element")
    ders = [der_of(p) for p in certs()[:3]]
    joined = write("three.der", b"".join(ders))
    rc, out, err = run([joined])
    starts = [m.group(1) for m in re.finditer(r"^\s*(\d+)\s+\d+\s+\d+ : SEQUENCE \{$", out, re.M)]
    check(rc == 0 and "0" in starts and str(len(ders[0])) in starts and str(len(ders[0]) + len(ders[1])) in starts,
          "structure dump of three elements in a row")


def case_examples():
    """The example schemas' round-trip streams, written by zelttool from the
    filled TEST TOOL input files, print in every form with their values."""
    tried = strings = 0
    for name in ["snmp-smi-and-messages", "kerberos-tickets", "all-constructs", "record-layout-zeld",
                 "zeld-payment-records"]:
        tti = os.path.join(EXAMPLES, name + ".tti")
        if not os.path.exists(tti):
            continue
        tried += 1
        text = open(tti).read()
        typ = re.search(r"^\* zelttool type: (\S+)$", text, re.M).group(1)
        zeld = "zeld" in name
        dat = os.path.join(SCHEMAS, name + ".dat")
        stream = round_trip_stream(name)
        base = [dat, "--type", typ] + (["--zeld"] if zeld else [])
        rc, value, err = run(base + [stream])
        check(rc == 0 and err == "", name + ": value notation: " + err)
        # Every character string of the input comes out quoted.
        for item in re.finditer(r"BaseType: CharacterString\nNumOfContents: 1\nContLength: \d+\nContent: (.+)\n", text):
            check('"' + item.group(1) + '"' in value, name + ": value shows " + item.group(1))
            strings += 1
        rc, out, err = run(base + ["--json", stream])
        check(rc == 0, name + ": --json")
        try:
            json.loads(out)
        except ValueError as e:
            check(False, name + ": JSON parses: " + str(e) + ": " + out[:200])
        rc, out, err = run(base + ["--trace", stream])
        check(rc == 0 and "Trace of the ZEL structure tree" in out, name + ": --trace")
        hexed = write(name + ".hex", open(stream, "rb").read().hex().encode())
        rc, out, err = run(base + [hexed])
        check(rc == 0 and out == value, name + ": hex text gives the same value")
        if not zeld:
            rc, out, err = run([stream])
            check(rc == 0 and out.startswith("       0 "), name + ": structure dump")
    check(tried == 5 and strings > 10, "all five examples tried, %d strings seen" % strings)


def case_damaged():
    """Damaged input: exit 1, one line with offset, path and reason, and what
    decoded before it printed."""
    der = der_of(certs()[0])
    cases = [
        ("cut short", der[:500], r"^zeldump: \S+: offset 500: path \S+: the stream ended"),
        ("serial number retagged", der[:13] + b"\x01" + der[14:],
         r"^zeldump: \S+: offset 13: path tbsCertificate\.serialNumber: the element is not of this type \(ZELdecode 1"),
        ("cut inside the serial number", der[:16], r"^zeldump: \S+: offset 16: path tbsCertificate\.serialNumber: the stream ended"),
        ("second element cut", der + der[:300], r"^zeldump: \S+: offset %d: path \S+: " % (len(der) + 300)),
        ("primitive with indefinite length", b"\x04\x80\x00\x00", r"^zeldump: \S+: offset \d+: path .*: the stream ends"),
    ]
    for what, data, pattern in cases:
        path = write("damaged.der", data)
        rc, out, err = run([X509, "--type", "Certificate", path])
        line = only_line(err)
        check(rc == 1 and line is not None and re.match(pattern, line), what + ": " + err)
        if what == "second element cut":
            check(out.startswith("-- element 1 at offset 0:") and out.rstrip().endswith("}"),
                  what + ": the first element is printed")
        if what == "serial number retagged":
            rc, out, err = run([path])
            check(rc == 0, what + ": the structure still dumps")
    bad_hex = write("bad.hex", der[:40].hex().encode() + b" zz\n")
    rc, out, err = run([X509, "--type", "Certificate", "--input", "hex", bad_hex])
    check(rc == 1 and re.match(r"^zeldump: \S+: offset \d+: hex text: not a hexadecimal digit", only_line(err) or ""),
          "bad hex text: " + err)
    pem = open(certs()[0], "rb").read().replace(b"\n", b"\n!", 3)
    rc, out, err = run([X509, "--type", "Certificate", write("bad.pem", pem)])
    check(rc == 1 and "not base64" in err and len(err.splitlines()) == 1, "bad PEM: " + err)
    # A ZELD stream cut short.
    stream = round_trip_stream("zeld-payment-records")
    if os.path.exists(stream):
        data = open(stream, "rb").read()
        rc, out, err = run([os.path.join(SCHEMAS, "zeld-payment-records.dat"), "--zeld", "--type", "Labels",
                            write("cut.zeld", data[:-3])])
        line = only_line(err)
        check(rc == 1 and line is not None and re.match(r"^zeldump: \S+: offset \d+: path \S+: .*\(ZELdeczeld -", line),
              "cut ZELD stream: " + err)


def utc(text):
    """openssl's date ("May  5 09:37:37 2011 GMT") as UTCTime and GeneralizedTime text."""
    t = datetime.datetime.strptime(text, "%b %d %H:%M:%S %Y GMT")
    return t.strftime("%y%m%d%H%M%SZ"), t.strftime("%Y%m%d%H%M%SZ")


def case_cacerts():
    """Every certificate of ca-certificates decodes, with the test schema and
    with the example schema, and the value shows the serial number and the
    validity that openssl x509 shows."""
    n = 0
    schemas = [(X509, "CertificateModule.Certificate"),
               (os.path.join(SCHEMAS, "x509-certificates.dat"), "Example-Certificates.Certificate")]
    for pem, (schema, typ) in ((p, s) for p in certs() for s in schemas):
        n += 1
        rc, out, err = run([schema, "--type", typ, pem])
        name = os.path.basename(pem) + " as " + typ
        check(rc == 0 and err == "", name + ": exit " + str(rc) + " " + err)
        info = subprocess.run(["openssl", "x509", "-in", pem, "-noout", "-serial", "-dates"], capture_output=True,
                              text=True, check=True).stdout
        fields = dict(line.split("=", 1) for line in info.splitlines())
        serial = str(int(fields["serial"], 16))
        check(re.search(r"\n    serialNumber %s,\n" % serial, out) is not None, name + ": serial number " + serial)
        m = re.search(r"\n    validity \{\n      notBefore (\w+) \"(\w+)\",\n      notAfter (\w+) \"(\w+)\"\n    \}", out)
        check(m is not None and m.group(2) in utc(fields["notBefore"]) and m.group(4) in utc(fields["notAfter"]),
              name + ": validity " + fields["notBefore"] + " to " + fields["notAfter"])
    check(n > 200, "the certificates of ca-certificates are there")


def peak_rss(args, path):
    """Runs zeldump on the file as standard input; its exit status and peak
    resident memory in KiB."""
    with open(path, "rb") as f:
        p = subprocess.Popen([ZELDUMP] + args + ["-"], stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
    return p.returncode, usage.ru_maxrss


def case_streaming():
    """A long stream of elements on standard input: memory stays bounded by
    the largest element, not by the input."""
    one = b"".join(der_of(p) for p in certs()[:20])
    small = write("small.der", one)
    big = os.path.join(WORK, "big.der")
    with open(big, "wb") as f:
        for _ in range(2000):  # about 50 MB
            f.write(one)
    args = [X509, "--type", "Certificate", "--json"]
    rc_small, rss_small = peak_rss(args, small)
    rc_big, rss_big = peak_rss(args, big)
    os.remove(big)
    check(rc_small == 0 and rc_big == 0, "streaming exits 0")
    check(rss_big - rss_small < 4096, "peak memory %d KiB for 2000 times the input, %d KiB for it once"
          % (rss_big, rss_small))


def case_options():
    """--help and --version as Unix tools have them; usage errors exit 2."""
    rc, out, err = run(["--help"])
    check(rc == 0 and out.startswith("Usage: zeldump ") and err == "", "--help")
    rc, out, err = run(["--version"])
    check(rc == 0 and re.match(r"^zeldump \S+ - Kodrex version 1\.00 - 4172-309\n$", out) is not None, "--version")
    for args in (["--bogus", "x"], [], ["--zeld", "x"], ["--type", "T", "x"], ["--input", "gif", "x"]):
        rc, out, err = run(args)
        check(rc == 2 and out == "" and "Try 'zeldump --help'" in err, "usage error for %s: %s" % (args, err))
    rc, out, err = run([X509, "--type", "NoSuchType", "-"], stdin=b"")
    check(rc == 2 and "NoSuchType" in err, "unknown type: " + err)
    rc, out, err = run(["/nonexistent/file"])
    check(rc == 2 and "/nonexistent/file" in err, "missing file: " + err)


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    WORK = os.path.join(WORK, sys.argv[1])
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    CASES[sys.argv[1]]()
    sys.exit(1 if failures else 0)
