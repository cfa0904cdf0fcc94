#!/usr/bin/env bash
# The user guides as built: each PDF beside the program holds every heading of its Markdown
# source, in its language, as pdftotext reads it back.
# Usage: guide_headings.sh BIN_DIR SOURCE_DIR
set -euo pipefail
BIN="$1"
SRC="$2"
status=0
for guide in GuideTG GuideTGDE; do
  pdf="$BIN/$guide.pdf"
  if [ ! -s "$pdf" ]; then
    echo "missing: $pdf"
    status=1
    continue
  fi
  # pdftotext reads the fonts' ligatures as one letter and may break a heading across lines:
  # compare with ligatures spelt out and blanks squeezed.
  text="$(pdftotext -enc UTF-8 "$pdf" - | sed 's/ﬁ/fi/g; s/ﬂ/fl/g; s/ﬀ/ff/g' | tr -s ' \n' '  ')"
  count=0
  while IFS= read -r heading; do
    heading="$(printf '%s' "$heading" | sed -E 's/^#+ +//')"
    count=$((count + 1))
    if [[ "$text" != *"$heading"* ]]; then
      echo "$guide.pdf lacks the heading: $heading"
      status=1
    fi
  done < <(grep -E '^#{1,3} ' "$SRC/guide/$guide.md")
  echo "$guide.pdf: $count headings checked, $(pdfinfo "$pdf" | sed -n 's/^Pages: *//p') pages"
  ((count >= 6)) || { echo "$guide.md has too few headings"; status=1; }
done
exit $status
