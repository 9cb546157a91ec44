#!/bin/sh
# Draws the editor's images: builds tools/gen_artwork.cpp (needs Debian's libstb-dev) and runs it,
# which writes BG@2x.png, KNOB@2x.png, SW@2x.png, SW2@2x.png and BUTTON@2x.png into resources/.
# stb's PNG writer deflates loosely, so the image data of each file is deflated again with zlib's
# best settings through Python's standard library (pixels and row filters stay as written).
# The font it draws with, resources/Roboto-Regular.ttf, comes from Debian's fonts-roboto-unhinted;
# when that package is installed the font and its licence are copied from it first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
font=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf
if [ -f "$font" ]; then
  cp "$font" "$root/resources/Roboto-Regular.ttf"
  {
    echo "resources/Roboto-Regular.ttf is the Roboto typeface, regular weight, unchanged from"
    echo "Debian's package fonts-roboto-unhinted ($font)."
    echo "Copyright 2015 Google Inc. Licensed under the Apache License, Version 2.0."
    echo
    echo "The package's copyright file follows, then the text of the Apache License, Version 2.0."
    echo
    echo "------------------------------------------------------------------------------------------"
    cat /usr/share/doc/fonts-roboto-unhinted/copyright
    echo "------------------------------------------------------------------------------------------"
    echo
    cat /usr/share/common-licenses/Apache-2.0
  } >"$root/resources/Roboto-LICENSE.txt"
fi
bin=$(mktemp -d)/gen_artwork
g++ -std=c++20 -O2 -ffp-contract=off -pthread -o "$bin" "$root/tools/gen_artwork.cpp"
"$bin" "$root"
rm -r "$(dirname "$bin")"
python3 - "$root/resources" <<'PY'
import os, struct, sys, zlib

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

for name in ("BG@2x.png", "KNOB@2x.png", "SW@2x.png", "SW2@2x.png", "BUTTON@2x.png"):
    path = os.path.join(sys.argv[1], name)
    data = open(path, "rb").read()
    pos, idat, rest = 8, b"", []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            rest.append((kind, body))
    packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    packed = packer.compress(zlib.decompress(idat)) + packer.flush()
    out = data[:8]
    for kind, body in rest:
        if kind == b"IEND":
            out += chunk(b"IDAT", packed)
        out += chunk(kind, body)
    open(path, "wb").write(out)
    print("%s: %d bytes" % (name, len(out)))
PY
