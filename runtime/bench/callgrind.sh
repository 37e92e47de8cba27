#!/usr/bin/env bash
# Instruction counts per certificate (and per SEQUENCE OF element, and per
# octet of the customer-record files, ZELD and BER) from one run of
# `zeled_bench --phases` under callgrind, the C++ interface's decoding beside
# the C calls it wraps: every measured call is
# zeroed before and dumped after, and the dumps of a phase are added up.
#   runtime/bench/callgrind.sh [build dir]     (default: build)
set -euo pipefail
build=${1:-build}
bench=$(readlink -f "$build")/runtime/bench/zeled_bench
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
(cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=cg.out "$bench" --phases) \
    > "$dir/log" 2>&1 || { cat "$dir/log"; exit 1; }
certs=$(sed -n 's/^certificates: //p' "$dir/log")
declare -A ir
while read -r phase n; do ir[$phase]=$n; done < <(
  for f in "$dir"/cg.out.*; do
    printf '%s %s\n' "$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")" "$(sed -n 's/^summary: //p' "$f")"
  done | awk '{ s[$1] += $2 } END { for (p in s) print p, s[p] }')
per() { awk -v a="$1" -v n="$2" 'BEGIN { printf "%.0f", a / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
dc=$(per "${ir[zel-decode-copy]}" "$certs"); di=$(per "${ir[zel-decode-inplace]}" "$certs")
fc=$(per "${ir[zel-free-copy]}" "$certs"); fi=$(per "${ir[zel-free-inplace]}" "$certs")
en=$(per "${ir[zel-encode]}" "$certs")
tw=$(per "${ir[tlv-walk]}" "$certs")
cc=$(per "${ir[cpp-decode-copy]}" "$certs"); ci=$(per "${ir[cpp-decode-inplace]}" "$certs")
cn=$(per "${ir[cpp-names]}" "$certs")
td=$(per "${ir[tasn1-decode]}" "$certs"); te=$(per "${ir[tasn1-encode]}" "$certs")
echo "certificates: $certs (instructions per certificate)"
printf '%-46s %10s %8s\n' "work" "Ir/cert" "ratio"
printf '%-46s %10s %8s\n' "libtasn1 asn1_der_decoding" "$td" "1"
printf '%-46s %10s %8s\n' "bare TLV walk (builds nothing)" "$tw" "$(ratio "$tw" "$td")"
printf '%-46s %10s %8s\n' "ZELdecber+ZELdecode, copy" "$dc" "$(ratio "$dc" "$td")"
printf '%-46s %10s %8s\n' "ZELdecber+ZELdecode, in place" "$di" "$(ratio "$di" "$td")"
printf '%-46s %10s %8s\n' "  in place against the TLV walk" "" "$(ratio "$di" "$tw")"
printf '%-46s %10s %8s\n' "zel::decode (C++ interface), copy" "$cc" "$(ratio "$cc" "$dc") of C"
printf '%-46s %10s %8s\n' "zel::decode (C++ interface), in place" "$ci" "$(ratio "$ci" "$di") of C"
printf '%-46s %10s %8s\n' "Tree::root() naming CHOICE components, once" "$cn" "$(ratio "$cn" "$dc") of C decode"
printf '%-46s %10s %8s\n' "ZELfreezel of a copy-mode tree" "$fc" "$(ratio "$fc" "$dc") of its decode"
printf '%-46s %10s %8s\n' "ZELfreezel of an in-place tree" "$fi" "$(ratio "$fi" "$di") of its decode"
printf '%-46s %10s %8s\n' "libtasn1 asn1_der_coding" "$te" "1"
printf '%-46s %10s %8s\n' "ZELencber of the decoded tree" "$en" "$(ratio "$en" "$te")"
echo "SEQUENCE OF INTEGER, decoded in place (ZELdecber+ZELdecode), instructions per element:"
for n in 10 1000 100000; do
  r=$((100000 / n))
  printf '  %7d elements: %s\n' "$n" "$(per "${ir[seqof-${n}x${r}]}" 100000)"
done
echo "Customer records, ZELD against BER (copy mode) through 4096-octet buffers:"
printf '  %-22s %8s %8s %9s %9s %9s %9s\n' "file" "octets" "records" "dec/oct" "dec/rec" "enc/oct" "enc/rec"
while read -r name n octets rounds; do
  dec=${ir[dec-$name]}; enc=${ir[enc-$name]}
  printf '  %-22s %8s %8s %9s %9s %9s %9s\n' "$name" "$octets" "$n" \
    "$(awk -v a="$dec" -v b="$octets" -v r="$rounds" 'BEGIN { printf "%.2f", a / (b * r) }')" \
    "$(per "$dec" $((n * rounds)))" \
    "$(awk -v a="$enc" -v b="$octets" -v r="$rounds" 'BEGIN { printf "%.2f", a / (b * r) }')" \
    "$(per "$enc" $((n * rounds)))"
done < <(sed -n 's/^records //p' "$dir/log")
