#!/usr/bin/env python3
"""Makes the archives the disk window's test reads, in the folder given.

Made at test time, with Python's own modules and the system's tools, so that no archive is
kept in the repository. Each is named for what it shows; a kind whose tool is missing here is
left out, and the test skips it. Under wine, scripts/test-windows makes them on the Linux side.
"""

import io
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

# Inside the archives every file is this old, later than the disk's files, so that a test can
# tell that an archive's contents do not count towards the disk's date.
INSIDE = (2040, 1, 2, 12, 0, 0)


class OemName(zipfile.ZipInfo):
    """A name in code page 866 and no UTF-8 flag, as Windows' own zip of a Russian system
    writes it."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp866"), self.flag_bits & ~0x800


def zip_with(path, entries, info=zipfile.ZipInfo):
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            item = info(name, INSIDE)
            if not name.endswith("/"):
                item.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(item, data)


def zip_bytes(entries):
    buffer = io.BytesIO()
    zip_with(buffer, entries)
    return buffer.getvalue()


def tar_with(path, mode, entries, tar_format=tarfile.PAX_FORMAT):
    with tarfile.open(path, mode, format=tar_format) as archive:
        for name, data in entries:
            item = tarfile.TarInfo(name)
            item.mtime = 2209118400  # 2040-01-02
            if name.endswith("/"):
                item.type = tarfile.DIRTYPE
                item.name = name.rstrip("/")
                archive.addfile(item)
            else:
                item.size = len(data)
                archive.addfile(item, io.BytesIO(data))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    zip_with(os.path.join(out, "utf8.zip"), [
        ("b.txt", b"bb"),
        ("Фильмы/", b""),
        ("Фильмы/1999/Матрица.avi", b"m" * 700),
        ("a.txt", b"a"),
    ])
    zip_with(os.path.join(out, "oem.zip"), [
        ("Документы/Отчёт.doc", b"d" * 10),
        ("Письмо.txt", b"pppp"),
    ], OemName)
    films = [("films/", b""), ("films/Матрица.avi", b"matrix"), ("films/a.txt", b"a")]
    tar_with(os.path.join(out, "films.tar.gz"), "w:gz", films)
    tar_with(os.path.join(out, "films.tar.bz2"), "w:bz2", films)
    tar_with(os.path.join(out, "films.tar.xz"), "w:xz", films)
    # A plain tar as GNU tar writes it: the names' bytes as they are, no header saying UTF-8.
    tar_with(os.path.join(out, "films.tar"), "w", films, tarfile.GNU_FORMAT)
    zip_with(os.path.join(out, "outer.zip"), [
        ("inner.zip", zip_bytes([("deep.txt", b"deep")])),
        ("note.txt", b"note"),
    ])
    zip_with(os.path.join(out, "far.zip"), [("日本.txt", b"jp"), ("ok.txt", b"ok")])
    with open(os.path.join(out, "fake.zip"), "wb") as fake:
        fake.write(b"Just a text that was named as an archive.\n")

    # Damaged: the second file's own header broken, the list at the end whole.
    damaged = bytearray(zip_bytes([("one.txt", b"1" * 40), ("two.txt", b"2" * 40)]))
    second = damaged.find(b"PK\x03\x04", 4)
    damaged[second:second + 4] = b"XXXX"
    with open(os.path.join(out, "damaged.zip"), "wb") as broken:
        broken.write(damaged)

    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "hidden.txt"), "wb") as hidden:
            hidden.write(b"secret text")
        # Encrypted files with their names in the clear, as zip -P makes them.
        if shutil.which("zip"):
            subprocess.run(["zip", "-q", "-P", "secret", os.path.join(out, "secret.zip"),
                            "hidden.txt"], cwd=work, check=True)
        # Its very list of files encrypted: nothing can be read without the password.
        sevenzip = shutil.which("7zz") or shutil.which("7z")
        if sevenzip:
            subprocess.run([sevenzip, "a", "-bd", "-bso0", "-psecret", "-mhe=on",
                            os.path.join(out, "secret.7z"), "hidden.txt"], cwd=work, check=True)
        # An ISO 9660 image with Joliet names, as a burnt disk's copy.
        genisoimage = shutil.which("genisoimage")
        if genisoimage:
            content = os.path.join(work, "content")
            os.makedirs(os.path.join(content, "Фильмы"))
            with open(os.path.join(content, "Фильмы", "Матрица.avi"), "wb") as film:
                film.write(b"f" * 1500)
            with open(os.path.join(content, "readme.txt"), "wb") as readme:
                readme.write(b"read me")
            subprocess.run([genisoimage, "-quiet", "-J", "-r", "-input-charset", "utf-8",
                            "-V", "DISK", "-o", os.path.join(out, "disk.iso"), content],
                           check=True)


if __name__ == "__main__":
    main()
