#!/bin/sh
# Gathers the translatable text of the menu entry and the AppStream metadata into
# po/pull-together.pot and brings every translation in po/ up to date with it. Run it after
# changing the text of either file, then translate what msgmerge marked new or fuzzy.
set -eu
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# xgettext picks the rules for a file by its name: an AppStream file ends in .metainfo.xml.
cp packaging/pull-together.metainfo.xml.in "$scratch/pull-together.metainfo.xml"
xgettext --language=Desktop --add-comments --package-name="Pull Together" --output="$scratch/desktop.pot" \
    packaging/pull-together.desktop.in
(cd "$scratch" && xgettext --package-name="Pull Together" --output=metainfo.pot \
    pull-together.metainfo.xml)
sed -i "s|#: pull-together.metainfo.xml|#: packaging/pull-together.metainfo.xml.in|" \
    "$scratch/metainfo.pot"
msgcat --output-file=po/pull-together.pot \
    "$scratch/desktop.pot" "$scratch/metainfo.pot"
for po in po/*.po; do
    [ -e "$po" ] || continue
    msgmerge --quiet --update --backup=none "$po" po/pull-together.pot
done
