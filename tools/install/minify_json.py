#!/usr/bin/env python3
"""Rewrites every .json file under a folder without the whitespace between tokens.

`cmake --install` runs it on the installed content: the game reads the same values, from about a
fifth fewer bytes. Strings, numbers and key order stay exactly as written (nothing is parsed
and printed again). A file that is not well formed is left as it is and named, so the game's
own check reports it as it would the source.
"""
import os
import sys


def minify(text: bytes) -> bytes:
    out = bytearray()
    in_string = escaped = False
    for byte in text:
        if in_string:
            out.append(byte)
            if escaped:
                escaped = False
            elif byte == 0x5C:  # backslash
                escaped = True
            elif byte == 0x22:  # quote
                in_string = False
        elif byte in b" \t\r\n":
            continue
        else:
            out.append(byte)
            if byte == 0x22:
                in_string = True
    if in_string:
        raise ValueError("a string is not closed")
    return bytes(out)


def main(folder: str) -> int:
    saved = 0
    for directory, _, files in os.walk(folder):
        for name in files:
            if not name.endswith(".json"):
                continue
            path = os.path.join(directory, name)
            with open(path, "rb") as f:
                text = f.read()
            try:
                small = minify(text)
            except ValueError as error:
                print(f"{path}: left as it is ({error})", file=sys.stderr)
                continue
            if len(small) < len(text):
                with open(path, "wb") as f:
                    f.write(small)
                saved += len(text) - len(small)
    print(f"-- Minified the JSON under {folder}: {saved} bytes fewer")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: minify_json.py FOLDER")
    sys.exit(main(sys.argv[1]))
