#!/usr/bin/env bash
# Builds the benchmarks in the release preset, runs them all and prints one
# table of ratios against the peers measured in the same run:
#
#   scripts/bench.sh           full sizes (1 GiB payloads, 20,000 small files,
#                              a 16,000-entry archive of 1 GiB; about 30 minutes)
#   scripts/bench.sh --quick   small sizes, for trying it (BENCH_QUICK=1 too)
#
# The programs write their files below $TMPDIR (or /tmp): the full run needs
# about 4 GiB free there. Each program's own output goes to
# build/release/bench-logs/ (BENCH_BUILD names another build folder); the
# table is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

quick="${BENCH_QUICK:-0}"
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown argument $arg (see --help)" >&2; exit 2 ;;
  esac
done

if [ "$quick" = 1 ]; then
  copy_args=(both 1 500 10)   # cases, rounds, small files, large files of 5 MiB
  install_mib=64
  img_args=(2000 64)
  window_args=(64 1)          # MiB, rounds
  min_time=0.05
else
  copy_args=(both 3 20000 200)
  install_mib=1024
  img_args=(16000 1024)
  window_args=(1024 3)
  min_time=0.2
fi

if command -v ccache >/dev/null; then
  export BRINDLE_LAUNCHER=ccache CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
# BENCH_BUILD puts the release tree elsewhere (a folder of one's own).
build="${BENCH_BUILD:-build/release}"
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target copy_bench install_bench img_bench ini_bench gui_bench \
  window_repaint_bench picture_bench >&2

logs="$build/bench-logs"
mkdir -p "$logs"
run() {
  local name="$1"; shift
  echo "== $name $*" >&2
  "$build/bench/$name" "$@" | tee "$logs/$name.txt" >&2
}

run copy_bench "${copy_args[@]}"
run install_bench "$install_mib"
run img_bench "${img_args[@]}"
run ini_bench --benchmark_min_time="$min_time" --benchmark_format=csv
run gui_bench --benchmark_min_time="$min_time" --benchmark_format=csv
run picture_bench --benchmark_min_time="$min_time" --benchmark_format=csv
run window_repaint_bench "${window_args[@]}"

# The RESULT lines are "RESULT <what> key=value ..."; field() takes one value.
field() { grep -m1 "^RESULT $2 " "$logs/$1.txt" | tr ' ' '\n' | sed -n "s/^$3=//p"; }
# A benchmark's time per iteration (ns) from the CSV output; the name is a
# regular expression for the whole name ("BM_Repaint/repeats:5_mean").
csv_ns() {
  awk -F, -v name="^\"$2\"\$" '$1 ~ name {
    t = $3; u = $5; gsub(/"/, "", u)
    if (u == "us") t *= 1e3; else if (u == "ms") t *= 1e6; else if (u == "s") t *= 1e9
    print t; exit }' "$logs/$1.txt"
}

large_ours=$(field copy_bench copy_large install_s)
large_cp=$(field copy_bench copy_large cp_s)
large_bytes=$(field copy_bench copy_large bytes)
small_ours=$(field copy_bench copy_small install_s)
small_cp=$(field copy_bench copy_small cp_s)
small_files=$(field copy_bench copy_small files)
img_install=$(field img_bench img install_s)
img_rebuild=$(field img_bench img rebuild_s)
img_entries=$(field img_bench img entries)
rss_kib=$(field install_bench install peak_rss_kib)
payload=$(field install_bench install payload_bytes)
ini_large=$(csv_ns ini_bench BM_MemIniFile_ReadString/100000)
map_large=$(csv_ns ini_bench BM_UnorderedMap_Find/100000)
ini_small=$(csv_ns ini_bench BM_MemIniFile_ReadString/1000)
map_small=$(csv_ns ini_bench BM_UnorderedMap_Find/1000)
repaint=$(csv_ns gui_bench 'BM_FullRepaint(/[^"]*)?_mean')
hover=$(csv_ns gui_bench 'BM_HoverOneButton(/[^"]*)?_mean')
jpeg_ours=$(csv_ns picture_bench BM_JpegScreenshot_Ours)
jpeg_stb=$(csv_ns picture_bench BM_JpegScreenshot_StbImage)
gap_ms=$(field window_repaint_bench window_repaint repaint_gap_ms)
gap_bytes=$(field window_repaint_bench window_repaint bytes)

echo
awk -v large_ours="$large_ours" -v large_cp="$large_cp" -v large_bytes="$large_bytes" \
    -v small_ours="$small_ours" -v small_cp="$small_cp" -v small_files="$small_files" \
    -v img_install="$img_install" -v img_rebuild="$img_rebuild" -v img_entries="$img_entries" \
    -v rss_kib="$rss_kib" -v payload="$payload" \
    -v ini_large="$ini_large" -v map_large="$map_large" -v ini_small="$ini_small" -v map_small="$map_small" \
    -v repaint="$repaint" -v hover="$hover" -v gap_ms="$gap_ms" -v gap_bytes="$gap_bytes" -v quick="$quick" \
    -v jpeg_ours="$jpeg_ours" -v jpeg_stb="$jpeg_stb" '
function row(what, ours, peer, ratio, meaning) {
  printf "%-40s %-20s %-20s %9s  %s\n", what, ours, peer, ratio, meaning
}
function r(x) { return sprintf("%.2f", x) }
BEGIN {
  printf "Benchmarks%s: ratios against the peers measured in the same run\n", quick ? " (quick sizes)" : ""
  row("measure", "ours", "peer", "ratio", "")
  row("-------", "----", "----", "-----", "")
  mb = large_bytes / 1e6
  row(sprintf("install %.0f MB of large files", mb), sprintf("%.1f MB/s", mb / large_ours),
      sprintf("cp+sync %.1f MB/s", mb / large_cp), r(large_cp / large_ours), "throughput, ours / cp (higher is better)")
  row(sprintf("install %d small files", small_files), sprintf("%.0f files/s", small_files / small_ours),
      sprintf("cp+sync %.0f files/s", small_files / small_cp), r(small_cp / small_ours),
      "throughput, ours / cp (higher is better)")
  row(sprintf("edit a %d-entry archive", img_entries), sprintf("%.3f s in place", img_install),
      sprintf("rebuild %.3f s", img_rebuild), r(img_rebuild / img_install), "rebuild time / ours (higher is better)")
  row("ini lookup, 1,000 keys", sprintf("%.1f ns", ini_small), sprintf("unordered_map %.1f ns", map_small),
      r(ini_small / map_small), "time, ours / map (lower is better)")
  row("ini lookup, 100,000 keys", sprintf("%.1f ns", ini_large), sprintf("unordered_map %.1f ns", map_large),
      r(ini_large / map_large), "time, ours / map (lower is better)")
  row(sprintf("peak RSS installing %.0f MB", payload / 1e6), sprintf("%.1f MB", rss_kib / 1024),
      sprintf("payload %.0f MB", payload / 1e6), sprintf("%.4f", rss_kib * 1024 / payload),
      "RSS / payload (goal: under 64 MB)")
  row("window repaint (1095 x 601)", sprintf("%.2f ms", repaint / 1e6), "-", "-", "full repaint, mean")
  row("hovered button repaint", sprintf("%.1f us", hover / 1e3), "-", "-", "dirty rectangles, mean")
  row("decode an 800 x 600 JPEG screenshot", sprintf("%.2f ms", jpeg_ours / 1e6), sprintf("stb_image %.2f ms", jpeg_stb / 1e6),
      r(jpeg_stb / jpeg_ours), "time, stb_image / ours (higher is better)")
  size = gap_bytes >= 5e8 ? sprintf("%.0f GB", gap_bytes / 1e9) : sprintf("%.0f MB", gap_bytes / 1e6)
  row("longest repaint gap, " size " install", sprintf("%.1f ms", gap_ms), "target 100 ms",
      r(gap_ms / 100), "worst round, ours / target (goal: under 1)")
}'
