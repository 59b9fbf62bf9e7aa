#!/usr/bin/env bash
# The Debian package as a user gets it: built by cpack from this build tree,
# unpacked into an empty root, and what it holds checked there: the files in
# their places, the desktop entry, metainfo and MIME type as the desktop
# tools read them, the control fields, and the unpacked programs at work.
set -uo pipefail
cpack_config=$1
built_vornesk=$2
project=$3
version=$4
app_id=org.vornesk.Vornesk

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli update-mime-database; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/bootstrap installs it)"; exit 77; }
done
ulimit -c 0 # the window program is made to abort below
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$cpack_config" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack exits with $?"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack did not make one .deb"
deb=${debs[0]}
[ "$(basename "$deb")" = "vornesk_${version}_$(dpkg --print-architecture).deb" ] || fail "package file $(basename "$deb")"

# Control fields: the version is the one CMake's project() names; the
# libraries come from dpkg-shlibdeps.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vornesk ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), not $version"
[ "$(field Section)" = devel ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  field Depends | grep -q "\b$library (>= " || fail "Depends lacks $library: $(field Depends)"
done
[ "$(field Description | wc -l)" -gt 2 ] || fail "the description has no body"

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x exits with $?"
share=$root/usr/share
expected=(
  usr/bin/vornesk
  usr/bin/vornesk-window
  usr/share/applications/$app_id.desktop
  usr/share/metainfo/$app_id.metainfo.xml
  usr/share/mime/packages/$app_id.xml
  usr/share/icons/hicolor/scalable/apps/$app_id.svg
  usr/share/doc/vornesk/LICENSE
)
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
[ "$(cd "$root" && find . -type f | wc -l)" -eq ${#expected[@]} ] ||
  fail "the package holds other files: $(cd "$root" && find . -type f | sort)"
for program in vornesk vornesk-window; do
  [ -x "$root/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done
grep -q '^MIT License' "$share/doc/vornesk/LICENSE" || fail "LICENSE is not the MIT licence"

# The desktop entry, and what it names: the program, the icon, the MIME type.
entry=$share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Exec)" = "vornesk %f" ] || fail "Exec=$(value Exec)"
[ "$(value Icon)" = "$app_id" ] || fail "Icon=$(value Icon)"
[ "$(value MimeType)" = "application/x-vornesk-project;" ] || fail "MimeType=$(value MimeType)"

appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli rejects the metainfo"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the tree (metainfo and entry together)"
metainfo=$share/metainfo/$app_id.metainfo.xml
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$metainfo" || fail "the metainfo's release is not $version"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo's licence"

# The MIME database built from the package alone maps *.vornesk and the
# project's first line to the project type.
update-mime-database "$share/mime" || fail "update-mime-database rejects the MIME type"
grep -qx 'application/x-vornesk-project:\*\.vornesk' <(cut -d: -f2,3 "$share/mime/globs2") ||
  fail "*.vornesk is not a project file in the MIME database"
grep -q 'vornesk-project' "$share/mime/magic" || fail "the project's first line is not in the MIME magic"

# The unpacked programs: the command line needs no display and writes what
# the built one writes; the window program starts from beside it.
export DISPLAY= WAYLAND_DISPLAY=
[ "$("$root/usr/bin/vornesk" --version)" = "vornesk $version" ] || fail "vornesk --version"
"$root/usr/bin/vornesk" generate "$project" -o "$work/generated" >/dev/null || fail "vornesk generate exits with $?"
"$built_vornesk" generate "$project" -o "$work/expected" >/dev/null || fail "the built vornesk generate exits with $?"
[ -n "$(ls "$work/generated")" ] || fail "vornesk generate wrote nothing"
diff -r "$work/expected" "$work/generated" || fail "the packaged vornesk writes other code than the built one"
! ldd "$root/usr/bin/vornesk-window" | grep 'not found' || fail "vornesk-window lacks a library"
# A platform that does not exist stops the window before it opens; the
# complaint naming it can only come from Qt in the vornesk-window that
# vornesk started.
(QT_QPA_PLATFORM=no-such-platform "$root/usr/bin/vornesk" "$project" >/dev/null 2>"$work/window.err") 2>/dev/null
grep -q 'no-such-platform' "$work/window.err" || { cat "$work/window.err"; fail "vornesk did not start the packaged vornesk-window"; }
echo "package: all checks passed"
