#!/usr/bin/env bash
# Builds ui/fonts: the interface font families, one WOFF2 file per family and weight,
# each merged from the @fontsource web subsets (Qt has no unicode-range, so one file must
# cover every script), and each family's licence. Run by hand:
#
#     tools/fonts/build_fonts.sh
#
# Needs npm and Debian's python3-fonttools and python3-brotli. The npm packages go to
# tools/fonts/.cache (ignored by git). Check the result with tools/fonts/check_fonts.py.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=$here/.cache
out=$root/ui/fonts
python=${PYTHON:-/usr/bin/python3} # Debian's python, which has fonttools and brotli

# family | npm package (pinned) | weights | subsets, latin first (the merged font takes its
# metadata from the first)
families=(
    "Montserrat|@fontsource/montserrat@5.3.0|400 500 600 700|latin latin-ext vietnamese cyrillic cyrillic-ext"
    "Inter|@fontsource/inter@5.3.1|400 500 600 700|latin latin-ext vietnamese cyrillic cyrillic-ext greek greek-ext"
    "Open Sans|@fontsource/open-sans@5.3.0|400 500 600 700|latin latin-ext vietnamese cyrillic cyrillic-ext greek greek-ext hebrew math symbols"
    "Roboto|@fontsource/roboto@5.3.0|400 500 700|latin latin-ext vietnamese cyrillic cyrillic-ext greek greek-ext math symbols"
    "Nunito|@fontsource/nunito@5.3.0|400 500 600 700 800|latin latin-ext vietnamese cyrillic cyrillic-ext"
    "Raleway|@fontsource/raleway@5.3.0|400 500 600 700|latin latin-ext vietnamese cyrillic cyrillic-ext"
    "Source Sans 3|@fontsource/source-sans-3@5.3.2|400 500 600 700|latin latin-ext vietnamese cyrillic cyrillic-ext greek greek-ext"
)

if ! "$python" -c 'import fontTools, brotli' 2>/dev/null; then
    echo "build_fonts: $python lacks fontTools or brotli; apt-get install python3-fonttools python3-brotli" >&2
    exit 1
fi
command -v npm >/dev/null || { echo "build_fonts: npm is missing" >&2; exit 1; }

packages=()
for entry in "${families[@]}"; do
    IFS='|' read -r _ package _ _ <<<"$entry"
    packages+=("$package")
done
mkdir -p "$cache" "$out"
npm install --ignore-scripts --no-audit --no-fund --prefix "$cache" "${packages[@]}"

rm -f "$out"/*.woff2 "$out"/LICENSE-*.txt
for entry in "${families[@]}"; do
    IFS='|' read -r family package weights subsets <<<"$entry"
    name=${package%@*}  # @fontsource/source-sans-3
    slug=${name#@fontsource/}
    dir=$cache/node_modules/$name
    file_family=${family// /}
    for weight in $weights; do
        inputs=()
        for subset in $subsets; do
            input=$dir/files/$slug-$subset-$weight-normal.woff2
            [[ -f $input ]] || { echo "build_fonts: missing $input" >&2; exit 1; }
            inputs+=("$input")
        done
        "$python" "$here/merge_subsets.py" --family "$family" --weight "$weight" \
            --out "$out/$file_family-$weight.woff2" "${inputs[@]}"
    done
    cp "$dir/LICENSE" "$out/LICENSE-$file_family.txt"
done

du -cb "$out"/*.woff2 | tail -n 1 | awk '{ printf "total: %d bytes\n", $1 }'
