#!/usr/bin/env bash
# The user guides as built show the windows: every picture a guide's Markdown names is in its PDF,
# in order, at the size "profiler screenshots" drew it in the guide's language, on the page that
# holds the caption explaining it.
# Usage: guide_pictures.sh BIN_DIR SOURCE_DIR PICTURES_DIR
set -euo pipefail
BIN="$1"
SRC="$2"
PICTURES="$3"
status=0
squeeze() { sed 's/ﬁ/fi/g; s/ﬂ/fl/g; s/ﬀ/ff/g' | tr -s ' \n' '  '; }
png_size() { # width x height from the PNG header
  local hex
  hex="$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')"
  echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}
for pair in GuideTG:ENGLISH GuideTGDE:DEUTSCH; do
  guide="${pair%%:*}"
  language="${pair##*:}"
  pdf="$BIN/$guide.pdf"
  [ -s "$pdf" ] || { echo "missing: $pdf"; status=1; continue; }
  # Each picture line "![name](name.png)\" is followed by its caption "*...*".
  mapfile -t names < <(sed -n 's/^!\[[^]]*\](\([^)]*\.png\))\\$/\1/p' "$SRC/guide/$guide.md")
  mapfile -t captions < <(sed -n '/^!\[[^]]*\]([^)]*\.png)\\$/{n;s/^\*\(.*\)\*$/\1/p}' "$SRC/guide/$guide.md")
  ((${#names[@]} >= 8)) || { echo "$guide.md names too few pictures: ${#names[@]}"; status=1; }
  ((${#names[@]} == ${#captions[@]})) || { echo "$guide.md: a picture without its caption line"; status=1; continue; }
  # pdfimages lists the pictures in page order: page, number, type, width, height.
  mapfile -t images < <(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image" { print $1, $4 "x" $5 }')
  if ((${#images[@]} != ${#names[@]})); then
    echo "$guide.pdf holds ${#images[@]} pictures, its Markdown names ${#names[@]}"
    status=1
    continue
  fi
  for i in "${!names[@]}"; do
    page="${images[$i]%% *}"
    size="${images[$i]##* }"
    want="$(png_size "$PICTURES/$language/${names[$i]}")"
    [ "$size" = "$want" ] || { echo "$guide.pdf picture $((i + 1)) is ${size}, ${names[$i]} is $want"; status=1; }
    text="$(pdftotext -enc UTF-8 -f "$page" -l "$page" "$pdf" - | squeeze)"
    caption="$(printf '%s' "${captions[$i]}" | squeeze)"
    [[ "$text" == *"$caption"* ]] || { echo "$guide.pdf page $page shows ${names[$i]} without its caption: $caption"; status=1; }
  done
  echo "$guide.pdf: ${#names[@]} pictures beside their captions"
done
exit $status
