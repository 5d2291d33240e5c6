#!/usr/bin/env python3
"""Checks a vault file's on-disk format with tools independent of the vault library.

Reads the vault's "-crypto" side file, derives the page key from the master password,
checks the password against the side file's verifier, decrypts every page into a
plaintext copy of the database and runs the stock sqlite3 tool on that copy
(PRAGMA integrity_check, then the schema).

Formats:
  side file, 56 bytes, integers little-endian:
    0..3 signature | 4..35 verifier | 36..51 salt | 52..55 PBKDF2 rounds
  page key: PBKDF2-HMAC-SHA256(password, salt, rounds), 32 bytes
  verifier: HMAC-SHA256(page key, signature || salt || rounds)
  pages: 1024 bytes of ciphertext each; AES-256-CBC with PKCS#7 padding of the page's
    first 1008 bytes; the last 16 bytes (reserved) read back as zeros. The IV of page n
    (1-based) is the salt with its first little-endian 32-bit word XOR-ed with
    ((n - 1) * 1024) mod 2^32.

The password is read from a file (--password-file) or from the first line of standard
input, never from the command line. The plaintext copy goes to a private temporary folder
that is removed at the end, unless --output names a place for it.

Exit status: 0 when every page decrypts and the integrity check answers "ok"; 1 when a page
does not decrypt or the check finds a fault; 2 for a usage error, an unreadable side file
or a wrong password.
"""

import argparse
import hashlib
import hmac
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

SIDE_FILE_SUFFIX = "-crypto"
SIDE_FILE_SIZE = 56
PAGE_SIZE = 1024
RESERVED_BYTES = 16
SIGNATURE = 0x43564C53
NEW_VAULT_ROUNDS = 1500


class FormatError(Exception):
    """A page of the vault does not have the expected format."""


class SetupError(Exception):
    """The side file cannot be used or the password does not match it."""


def parse_side_file(data):
    """Returns (verifier, salt, rounds) of side-file content."""
    if len(data) < SIDE_FILE_SIZE:
        raise SetupError("side file holds %d bytes, expected %d" % (len(data), SIDE_FILE_SIZE))
    (signature,) = struct.unpack_from("<I", data, 0)
    if signature != SIGNATURE:
        raise SetupError("side file signature 0x%08x, expected 0x%08x" % (signature, SIGNATURE))
    verifier = bytes(data[4:36])
    salt = bytes(data[36:52])
    (rounds,) = struct.unpack_from("<I", data, 52)
    if rounds == 0:
        raise SetupError("side file holds 0 PBKDF2 rounds")
    return verifier, salt, rounds


def build_side_file(verifier, salt, rounds):
    return struct.pack("<I", SIGNATURE) + verifier + salt + struct.pack("<I", rounds)


def derive_key(password, salt, rounds):
    return hashlib.pbkdf2_hmac("sha256", password, salt, rounds, 32)


def compute_verifier(key, salt, rounds):
    message = struct.pack("<I", SIGNATURE) + salt + struct.pack("<I", rounds)
    return hmac.new(key, message, hashlib.sha256).digest()


def page_iv(salt, page_number):
    (first,) = struct.unpack_from("<I", salt, 0)
    offset = ((page_number - 1) * PAGE_SIZE) & 0xFFFFFFFF
    return struct.pack("<I", first ^ offset) + salt[4:16]


def decrypt_page(key, salt, page_number, ciphertext):
    """The page's plaintext, 1024 bytes with the reserved bytes zero."""
    if len(ciphertext) != PAGE_SIZE:
        raise FormatError("page %d holds %d bytes" % (page_number, len(ciphertext)))
    decryptor = Cipher(algorithms.AES(key), modes.CBC(page_iv(salt, page_number))).decryptor()
    padded = decryptor.update(ciphertext) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    try:
        plain = unpadder.update(padded) + unpadder.finalize()
    except ValueError:
        raise FormatError("page %d does not decrypt (bad padding)" % page_number) from None
    if len(plain) != PAGE_SIZE - RESERVED_BYTES:
        raise FormatError("page %d decrypts to %d bytes, expected %d"
                          % (page_number, len(plain), PAGE_SIZE - RESERVED_BYTES))
    return plain + bytes(RESERVED_BYTES)


def encrypt_page(key, salt, page_number, plaintext):
    """The reverse of decrypt_page, for the self-test."""
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plaintext[:PAGE_SIZE - RESERVED_BYTES]) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(page_iv(salt, page_number))).encryptor()
    return encryptor.update(padded) + encryptor.finalize()


def decrypt_vault(vault_path, password):
    """Reads the side file, checks the password and returns the plaintext database."""
    with open(vault_path + SIDE_FILE_SUFFIX, "rb") as side:
        verifier, salt, rounds = parse_side_file(side.read(SIDE_FILE_SIZE))
    key = derive_key(password, salt, rounds)
    if verifier == bytes(32):
        raise SetupError("side file holds no password verifier yet")
    if not hmac.compare_digest(compute_verifier(key, salt, rounds), verifier):
        raise SetupError("the password does not match the side file's verifier")
    with open(vault_path, "rb") as vault:
        data = vault.read()
    if len(data) % PAGE_SIZE != 0:
        raise FormatError("vault file size %d is not a multiple of %d" % (len(data), PAGE_SIZE))
    pages = []
    for index in range(len(data) // PAGE_SIZE):
        pages.append(decrypt_page(key, salt, index + 1, data[index * PAGE_SIZE:(index + 1) * PAGE_SIZE]))
    plain = b"".join(pages)
    if plain and not plain.startswith(b"SQLite format 3\x00"):
        raise FormatError("page 1 does not hold the database header")
    return plain, rounds


def run_sqlite(database, *commands):
    result = subprocess.run(["sqlite3", "-batch", "-bail", database] + list(commands),
                            capture_output=True, text=True, check=False)
    return result.returncode, result.stdout, result.stderr


def check_plaintext(database, out):
    """Runs the integrity check and prints the schema; returns True when the check is ok."""
    code, stdout, stderr = run_sqlite(database, "PRAGMA integrity_check;")
    out.write("integrity_check: %s\n" % (stdout.strip() or stderr.strip()))
    healthy = code == 0 and stdout.strip() == "ok"
    code, stdout, stderr = run_sqlite(database, ".schema")
    out.write(stdout)
    if code != 0:
        out.write(stderr)
        healthy = False
    return healthy


def read_password(args):
    if args.password_file:
        with open(args.password_file, "rb") as source:
            data = source.read()
    else:
        data = sys.stdin.buffer.readline()
    return data.rstrip(b"\r\n")


def check_vault(vault_path, password, output, out):
    plain, rounds = decrypt_vault(vault_path, password)
    out.write("pages: %d, PBKDF2 rounds: %d\n" % (len(plain) // PAGE_SIZE, rounds))
    folder = None
    try:
        if output:
            target = output
        else:
            folder = tempfile.mkdtemp(prefix="vault-check-")  # mode 0700
            target = os.path.join(folder, "plain.db")
        descriptor = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(descriptor, "wb") as copy:
            copy.write(plain)
        return check_plaintext(target, out)
    finally:
        if folder:
            shutil.rmtree(folder, ignore_errors=True)


def self_test(out):
    """Builds a small database, encrypts it in the vault format and checks it back."""
    folder = tempfile.mkdtemp(prefix="vault-check-self-")
    try:
        plain_path = os.path.join(folder, "source.db")
        code, _, stderr = run_sqlite(
            plain_path, "PRAGMA page_size=1024;", ".filectrl reserve_bytes 16",
            "CREATE TABLE entries(guid TEXT PRIMARY KEY, name TEXT);",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO entries SELECT printf('guid-%04d', i), printf('name %d', i) FROM n;")
        if code != 0:
            out.write("self-test: sqlite3 failed: %s\n" % stderr)
            return False
        with open(plain_path, "rb") as source:
            plain = source.read()
        if plain[20] != RESERVED_BYTES or len(plain) % PAGE_SIZE != 0:
            out.write("self-test: the source database lacks 16 reserved bytes per page\n")
            return False
        password = "self-test \u00e9".encode("utf-8")
        salt = os.urandom(16)
        key = derive_key(password, salt, NEW_VAULT_ROUNDS)
        vault_path = os.path.join(folder, "vault.db")
        with open(vault_path + SIDE_FILE_SUFFIX, "wb") as side:
            side.write(build_side_file(compute_verifier(key, salt, NEW_VAULT_ROUNDS), salt, NEW_VAULT_ROUNDS))
        pages = [plain[i:i + PAGE_SIZE] for i in range(0, len(plain), PAGE_SIZE)]
        with open(vault_path, "wb") as vault:
            for index, page in enumerate(pages):
                vault.write(encrypt_page(key, salt, index + 1, page))
        decoded, _ = decrypt_vault(vault_path, password)
        expected = b"".join(page[:PAGE_SIZE - RESERVED_BYTES] + bytes(RESERVED_BYTES) for page in pages)
        if decoded != expected:
            out.write("self-test: the decrypted copy differs from the source\n")
            return False
        # The same page at another position has another IV, hence other ciphertext.
        if len(pages) > 1 and encrypt_page(key, salt, 1, pages[1]) == encrypt_page(key, salt, 2, pages[1]):
            out.write("self-test: page IVs do not depend on the page number\n")
            return False
        try:
            decrypt_vault(vault_path, b"wrong")
            out.write("self-test: a wrong password was accepted\n")
            return False
        except SetupError:
            pass
        return check_vault(vault_path, password, None, out)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("vault", nargs="?", help="path of the vault database file")
    parser.add_argument("--password-file", help="file whose content is the master password")
    parser.add_argument("--output", help="keep the plaintext copy here (it holds the vault's secrets)")
    parser.add_argument("--self-test", action="store_true", help="check this tool against a vault it builds")
    args = parser.parse_args(argv)

    if shutil.which("sqlite3") is None:
        sys.stderr.write("the sqlite3 tool is not installed\n")
        return 2
    if args.self_test:
        ok = self_test(sys.stdout)
        sys.stdout.write("self-test %s\n" % ("passed" if ok else "FAILED"))
        return 0 if ok else 1
    if not args.vault:
        parser.print_usage(sys.stderr)
        return 2
    try:
        return 0 if check_vault(args.vault, read_password(args), args.output, sys.stdout) else 1
    except FormatError as error:
        sys.stdout.write("vault format fault: %s\n" % error)
        return 1
    except (OSError, SetupError) as error:
        sys.stderr.write("vault check failed: %s\n" % error)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
