#!/usr/bin/env bash
# Lets the desktop hand zelvo:// links to `Zelvo Kivra` for the current user. The Trakt sign-in
# returns to the program through such a link (zelvo://trakt?code=...): the browser asks the desktop
# to open it, the desktop starts the program with the link, and that launch hands it to the running
# instance.
#
# Usage: scripts/register-zelvo-links.sh [path to "Zelvo Kivra"]   (default: build/bin/Zelvo Kivra)
#
# Writes zelvo-kivra.desktop into the user's applications folder and makes it the default handler of
# x-scheme-handler/zelvo (with xdg-mime when installed, else in the user's mimeapps.list directly).
# The program's icon (drawn by the build into data/icons/hicolor beside the program) goes into the
# user's hicolor icon theme folders, where the entry's Icon=zelvo-kivra finds it.
# Nothing outside the user's own folders changes; running it again changes nothing more.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/bin/Zelvo Kivra}"
if [ ! -x "$program" ]; then
  echo "register-zelvo-links: no program at '$program' (build it first, or name it)" >&2
  exit 1
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

desktop_id="zelvo-kivra.desktop"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
config="${XDG_CONFIG_HOME:-$HOME/.config}"
mkdir -p "$apps" "$config"

# A desktop entry's Exec value: the path in double quotes with " ` $ \ escaped, and % doubled.
escaped="$program"
escaped="${escaped//\\/\\\\}"
escaped="${escaped//\"/\\\"}"
escaped="${escaped//\`/\\\`}"
escaped="${escaped//\$/\\\$}"
escaped="${escaped//%/%%}"
template="$(cat "$root/host/res/zelvo-kivra.desktop")"
printf '%s\n' "${template//@EXEC@/\"$escaped\"}" > "$apps/$desktop_id.tmp"
mv -f "$apps/$desktop_id.tmp" "$apps/$desktop_id"

icons_from="$(dirname "$program")/data/icons/hicolor"
icons_to="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor"
if [ -d "$icons_from" ]; then
  for icon in "$icons_from"/*/apps/zelvo-kivra.png; do
    [ -f "$icon" ] || continue
    size="$(basename "$(dirname "$(dirname "$icon")")")"
    mkdir -p "$icons_to/$size/apps"
    cp -f "$icon" "$icons_to/$size/apps/zelvo-kivra.png.tmp"
    mv -f "$icons_to/$size/apps/zelvo-kivra.png.tmp" "$icons_to/$size/apps/zelvo-kivra.png"
  done
  if command -v gtk-update-icon-cache > /dev/null 2>&1 && [ -f "$icons_to/index.theme" ]; then
    gtk-update-icon-cache -q -t "$icons_to" || true
  fi
else
  echo "register-zelvo-links: no icons at '$icons_from': the entry shows a generic icon" >&2
fi

if command -v xdg-mime > /dev/null 2>&1; then
  xdg-mime default "$desktop_id" x-scheme-handler/zelvo
else
  # The same entry xdg-mime writes: one line under [Default Applications], other lines kept.
  list="$config/mimeapps.list"
  touch "$list"
  awk -v entry="x-scheme-handler/zelvo=$desktop_id" '
    BEGIN { done = 0; section = "" }
    /^\[.*\][[:space:]]*$/ {
      if (section == "[Default Applications]" && !done) { print entry; done = 1 }
      section = $0; print; next
    }
    section == "[Default Applications]" && /^x-scheme-handler\/zelvo=/ { next }
    { print }
    END {
      if (!done) {
        if (section != "[Default Applications]") print "[Default Applications]"
        print entry
      }
    }' "$list" > "$list.tmp"
  mv -f "$list.tmp" "$list"
fi

if command -v update-desktop-database > /dev/null 2>&1; then
  update-desktop-database "$apps" || true
fi
echo "zelvo:// links now open $program"
