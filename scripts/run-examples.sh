#!/usr/bin/env bash
# Builds the tool chain and runs it over the bundled example schemas in
# examples/: each schema is compiled by zelasn1 (listing on standard output)
# and, when it compiles cleanly, translated by zeltable and loaded by zeltdats.
# Then it installs the tool chain into <build>/stage, builds the programs of
# examples/app against that installation (CMake package + zel_add_schema,
# pkg-config + make) and runs them, one over a real certificate of the
# ca-certificates package converted to DER with openssl.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build="${ZEL_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build"
out="$build/examples-out"
mkdir -p "$out"
status=0
for schema in examples/*.asn; do
  name=$(basename "$schema" .asn)
  opts=()
  case "$name" in *zeld*) opts+=(/ZELD) ;; esac
  echo "=== $schema"
  rc=0
  "$build/compiler/zelasn1" "$schema" "/T$out/$name.tbl" "${opts[@]}" || rc=$?
  echo "--- zelasn1 returned $rc"
  if [ $rc -ge 4 ]; then status=1; continue; fi
  if [ -x "$build/translator/zeltable" ] && [ -s "$out/$name.tbl" ]; then
    rc=0
    "$build/translator/zeltable" "/T$out/$name.tbl" "/D$out/$name.dat" "/C$out/$name.c" \
        "/H$out/$name.h" "/S$out/$name.tti" || rc=$?
    echo "--- zeltable returned $rc"
    [ $rc -ne 0 ] && status=1
    if [ -x "$build/tools/tdats/zeltdats" ] && [ -s "$out/$name.dat" ]; then
      rc=0
      printf '%s\n\n' "$out/$name.dat" | "$build/tools/tdats/zeltdats" || rc=$?
      echo "--- zeltdats returned $rc"
    fi
    # Round trip through zelttool for the examples that come with a filled
    # test-tool input file; its line "* zelttool type: <name>" names the type.
    input="$PWD/examples/$name.tti"
    if [ -x "$build/tools/ttool/zelttool" ] && [ -s "$out/$name.dat" ] && [ -f "$input" ]; then
      tool="$(cd "$build" && pwd)/tools/ttool/zelttool"
      type=$(sed -n '/^\* zelttool type: */{s///p;q;}' "$input")
      encoding=ber
      case "$name" in *zeld*) encoding=zeld ;; esac
      rc=0
      (cd "$out" && "$tool" "$name.dat" "$input" "$name.trace" "$name.$encoding" "$encoding" "$type" NULL \
          | tee "$name.ttool.log") || rc=$?
      echo "--- zelttool returned $rc"
      if [ $rc -ne 0 ] || ! grep -q "THE STREAMS MATCH." "$out/$name.ttool.log"; then status=1; fi
    fi
  fi
done

echo "=== installed use"
root="$(cd "$build" && pwd)"
stage="$root/stage"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
echo "--- installed into $stage"
pkgconfig="$(dirname "$(find "$stage" -name ZELEDLIB.pc -print -quit)")"
cmake -S examples/app -B "$root/app" -DCMAKE_PREFIX_PATH="$stage" >/dev/null
cmake --build "$root/app"
mkdir -p "$root/app-make"
PKG_CONFIG_PATH="$pkgconfig" make -s -C examples/app OUT="$root/app-make"
run_app() {
  local name="$1"; shift
  local rc=0
  "$@" > "$out/$name.txt" || rc=$?
  grep -E '^(Ticket|copy|in place): |octets decoded' "$out/$name.txt" || true
  echo "--- $name returned $rc (trace in $out/$name.txt)"
  [ $rc -eq 0 ] || status=1
}
run_app ticket_c "$root/app/ticket_c"
run_app ticket_cpp "$root/app-make/ticket_cpp"
run_app ticket_cpp_api "$root/app/ticket_cpp_api" "$root/app/zel/tickets-module/tickets-module.dat"
# The first certificate by name (a glob, not ls | head: under pipefail the
# pipe's early close would fail the script).
certs=(/usr/share/ca-certificates/mozilla/*.crt)
cert="${certs[0]}"
echo "--- certificate $cert"
openssl x509 -in "$cert" -outform DER -out "$out/certificate.der"
run_app cert_roundtrip "$root/app/cert_roundtrip" "$out/certificate.der"

echo "Outputs are in $out"
exit $status
