#!/usr/bin/env bash
# Rewrites the expected outputs of every golden case from the current
# zeltable. Check the differences by hand before keeping them.
#   translator/tests/regenerate.sh <build-dir>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe="$(cd "$1" && pwd)/translator/zeltable"
for dir in "$here"/golden/*/; do
  (cd "$dir" && rm -f expect.* && set +e
   "$exe" /Ttable.tbl /Dexpect.dat /Cexpect.c /Hexpect.h /Sexpect.tst /Eexpect.err >/dev/null
   echo $? > expect.rc
   sed -i 's/^\(Translating .* on \).*/\1<date>/' expect.err)
done
