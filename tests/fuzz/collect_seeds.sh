#!/bin/sh
# Fills the seed corpora of the fuzz targets from the committed sources:
#   collect_seeds.sh <source tree> <compiled schema dir> <seed dir> <zel_fuzz_make_seeds>
# Text inputs (ASN.1 sources, table files, installed MIB modules) and the
# compiled module files are copied; the streams and test-tool inputs are
# written by the seed maker.
set -eu
src=$1 schemas=$2 out=$3 maker=$4
for t in compiler table datfile ber zeld testinput; do mkdir -p "$out/$t"; done
copy() {  # copy <dir> <file>...: each file under a name made of its path
  dir=$1; shift
  for f in "$@"; do
    [ -f "$f" ] || continue
    cp "$f" "$out/$dir/$(echo "${f#"$src"/}" | tr / _)"
  done
}
copy compiler "$src"/examples/*.asn "$src"/compiler/*/tests/data/*.asn "$src"/runtime/ber/tests/data/*.asn
copy table "$schemas"/*.tbl "$src"/compiler/semantic/tests/data/*.tbl "$src"/runtime/core/tests/tables/*.tbl \
     "$src"/translator/tests/golden/*/table.tbl
copy datfile "$schemas"/*.dat
# The smaller SNMP MIB modules that erlang-snmp installs, read where the
# package puts them: macro definitions, SMIv1 and SMIv2 macro instances,
# TEXTUAL-CONVENTION, BITS and long DESCRIPTION strings as published. The
# larger ones are left out, as libFuzzer sizes its inputs by the largest seed.
for mibs in /usr/lib/erlang/lib/snmp-*/mibs; do
  for f in "$mibs"/*.mib "$mibs"/v1/*.mib; do
    [ -f "$f" ] && [ "$(wc -c < "$f")" -le 8192 ] || continue
    cp "$f" "$out/compiler/mib_$(basename "$f")"
  done
done
"$maker" "$src/examples" "$out"
