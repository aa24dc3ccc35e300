#!/usr/bin/env bash
# Checks Ombrix as users get it: the tested Linux build (build/linux)
# installed into a temporary prefix runs its end-to-end check against the
# simulator, and its manual pages and AppStream file are checked; the Debian
# package (built with Debian's flags) is inspected with dpkg-deb and lintian,
# and as root, where Ombrix is not installed yet, installed, run as root and
# purged again; the Windows ZIP (from build/windows) is unpacked and its
# ombrix.exe runs under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux=$root/build/linux
windows=$root/build/windows
work=$(mktemp -d /tmp/ombrix-packages.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() { echo "check-packages: FAIL: $*" >&2; exit 1; }
ok() { echo "check-packages: ok: $*"; }

version=$(sed -n 's/^project(ombrix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
expected="$version"
if [ -e .git ] && commit=$(git rev-parse --short=12 HEAD 2>/dev/null); then
  expected="$version (commit $commit"  # "-dirty)" or ")" follows
fi
check_version() {  # program name, command...
  local name=$1 line
  shift
  line=$("$@" --version) || fail "$name --version failed"
  case "$line" in
    "$name $expected"*) ok "$name --version: $line" ;;
    *) fail "$name --version printed '$line', expected '$name $expected...'" ;;
  esac
}
e2e() {  # runner (with-xvfb.sh or with-wine.sh), then the e2e switches
  local runner=$1
  shift
  "$runner" python3 "$root/tests/e2e/ombrix_e2e.py" installed --in-place --helper "$linux/tests/e2e/e2e_helper" "$@" \
    >"$work/e2e.log" 2>&1 || { cat "$work/e2e.log"; fail "end-to-end check of the packaged program"; }
  grep '^ok:' "$work/e2e.log"
}

# 1. cmake --install into a temporary prefix.
prefix=$work/prefix
cmake --install "$linux" --prefix "$prefix" >/dev/null
for f in bin/ombrix bin/ombrix-irsim share/applications/ombrix.desktop share/mime/packages/ombrix.xml \
         share/icons/hicolor/48x48/apps/ombrix.png \
         share/icons/hicolor/256x256/apps/ombrix.png share/icons/hicolor/scalable/apps/ombrix.svg \
         share/metainfo/org.example.ombrix.metainfo.xml share/doc/ombrix/README.md.gz \
         share/doc/ombrix/README.ja.md.gz share/doc/ombrix/LICENSE-font.txt share/doc/ombrix/LICENSE-font-ja.txt share/doc/ombrix/copyright \
         share/doc/ombrix/changelog.Debian.gz share/man/man1/ombrix.1.gz share/man/man1/ombrix-irsim.1.gz \
         share/man/ja/man1/ombrix.1.gz; do
  [ -s "$prefix/$f" ] || fail "cmake --install left out $f"
done
for exe in "$prefix"/bin/*; do
  if readelf -d "$exe" | grep -Eq 'R(UN)?PATH'; then fail "$exe keeps a run path into the build tree"; fi
done
ok "installed into $prefix"
check_version ombrix "$prefix/bin/ombrix"
check_version ombrix-irsim "$prefix/bin/ombrix-irsim"
# Both READMEs describe every option the program has.
for option in $("$prefix/bin/ombrix" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  for readme in README.md README.ja.md; do
    grep -qF -- "\`$option" "$readme" || fail "$readme does not describe ombrix $option"
  done
done
# The manual pages: read by lexgrog and man without a warning, every section
# there, every option of --help described, no line wider than 80 columns.
for tool in man lexgrog appstreamcli lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh build installs it)"
done
sections_en=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO")
sections_ja=(名前 書式 説明 オプション ファイル 環境変数 終了ステータス 関連項目)
check_man_page() {  # page, program whose --help options it describes, section headings...
  local page=$1 program=$2 warnings option wide
  shift 2
  lexgrog "$page" >/dev/null || fail "lexgrog finds no NAME line in $page"
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >"$work/page.txt") || fail "man -l $page failed"
  [ -z "$warnings" ] || fail "man --warnings on $page: $warnings"
  for heading in "$@"; do grep -qxF "$heading" "$work/page.txt" || fail "$page has no section $heading"; done
  for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$option" "$work/page.txt" || fail "$page does not describe $option (its source is in packaging/man/)"
  done
  wide=$(python3 -c 'import sys, unicodedata
for n, line in enumerate(open(sys.argv[1], encoding="utf-8"), 1):
    w = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line.rstrip("\n"))
    if w > 80: print("line %d: %d columns" % (n, w))' "$work/page.txt")
  [ -z "$wide" ] || fail "$page is wider than 80 columns: $wide"
}
man_dir=$prefix/share/man
check_man_page "$man_dir/man1/ombrix.1.gz" "$prefix/bin/ombrix" "${sections_en[@]}"
check_man_page "$man_dir/man1/ombrix-irsim.1.gz" "$prefix/bin/ombrix-irsim" "${sections_en[@]}"
check_man_page "$man_dir/ja/man1/ombrix.1.gz" "$prefix/bin/ombrix" "${sections_ja[@]}"
[ "$(MANPATH=$man_dir man -L ja -w ombrix)" = "$man_dir/ja/man1/ombrix.1.gz" ] || fail "man -L ja ombrix is not the Japanese page"
ok "manual pages: ombrix(1), ombrix-irsim(1), ombrix(1) in Japanese"
appstream=$(appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/org.example.ombrix.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $appstream"
if grep -qE '^[EWIP]:' <<<"$appstream"; then fail "appstreamcli validate --pedantic: $appstream"; fi
ok "AppStream metadata valid (pedantic)"
e2e scripts/with-xvfb.sh --program "$prefix/bin/ombrix" --irsim "$prefix/bin/ombrix-irsim"

# 2. The Debian package, built with Debian's flags (its own Linux tree), inspected and unpacked.
scripts/package.sh --out "$work/packages" --windows-build "$windows" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; fail "scripts/package.sh"; }
deb=$work/packages/ombrix_${version}-1_$(dpkg --print-architecture).deb
zip=$work/packages/ombrix-$version-windows-x64.zip
[ -f "$deb" ] || fail "no $(basename "$deb")"
[ -f "$zip" ] || fail "no $(basename "$zip")"
[ "$(dpkg-deb -f "$deb" Package)" = ombrix ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/([^)]*)//g' <<<"$depends" | tr ',|' '\n\n' | tr -d ' ')
for dep in libsdl2-2.0-0 libgl1 libx11-6 libc6 libstdc++6; do
  grep -qxF "$dep" <<<"$names" || fail "Depends lacks $dep: $depends"
done
grep -q zenity <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "zenity not recommended"
ok "$(basename "$deb"): version $version-1, Depends: $depends"
dpkg-deb -x "$deb" "$work/deb"
for f in usr/bin/ombrix usr/bin/ombrix-irsim usr/share/applications/ombrix.desktop usr/share/doc/ombrix/copyright \
         usr/share/doc/ombrix/changelog.Debian.gz usr/share/doc/ombrix/README.ja.md.gz usr/share/man/man1/ombrix.1.gz \
         usr/share/man/ja/man1/ombrix.1.gz usr/share/icons/hicolor/scalable/apps/ombrix.svg \
         usr/share/metainfo/org.example.ombrix.metainfo.xml usr/share/mime/packages/ombrix.xml; do
  [ -s "$work/deb/$f" ] || fail "the package lacks /$f"
done
top=$(gzip -dc "$work/deb/usr/share/doc/ombrix/changelog.Debian.gz" | head -n 1)
case "$top" in "ombrix ($version-1) "*) ;; *) fail "packaging/debian/changelog starts '$top', not version $version-1" ;; esac
check_version ombrix "$work/deb/usr/bin/ombrix"
check_version ombrix-irsim "$work/deb/usr/bin/ombrix-irsim"
# Every lintian tag, the informational and pedantic ones too, except those the
# packaging notes of docs/DEVELOPING.md explain (the project cannot mend them).
explained=("W: ombrix: initial-upload-closes-no-bugs [usr/share/doc/ombrix/changelog.Debian.gz:1]"
           "I: ombrix: spelling-error-in-binary anothe another [usr/bin/ombrix]"
           "I: ombrix: spelling-error-in-binary mor more [usr/bin/ombrix]")
lintian --pedantic --display-info "$deb" >"$work/lintian.txt" 2>&1 || true
while IFS= read -r line; do
  case "$line" in [EWIPXOC]:*) ;; *) continue ;; esac
  known=0
  for tag in "${explained[@]}"; do [ "$line" = "$tag" ] && known=1; done
  [ $known = 1 ] || { cat "$work/lintian.txt"; fail "lintian: $line"; }
done <"$work/lintian.txt"
ok "lintian --pedantic --display-info: only the tags the packaging notes explain"

# 2b. As root, on a machine without Ombrix installed (CI): the package installed
# with dpkg, its program run as root (as after "sudo ombrix") writes nothing
# under /usr, saved files included, and removing the package leaves nothing.
if [ "$(id -u)" = 0 ] && ! dpkg-query -W -f='${Status}' ombrix 2>/dev/null | grep -q "ok installed"; then
  exec 9>/tmp/ombrix-check-packages.lock
  flock 9
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; dpkg --purge ombrix >/dev/null 2>&1; fail "dpkg -i"; }
  undo_root_install() {
    dpkg --purge ombrix >/dev/null 2>&1 || true
    # A file the run left under /usr that no package owns (what is checked here) goes too.
    find /usr -newer "$work/installed" -type f 2>/dev/null | while IFS= read -r f; do
      dpkg -S "$f" >/dev/null 2>&1 || rm -f "$f"
    done
    rm -rf "$work"
  }
  trap undo_root_install EXIT
  touch "$work/installed"
  mapfile -t owned < <(dpkg -L ombrix)
  mkdir -p "$work/root-home"
  HOME=$work/root-home e2e scripts/with-xvfb.sh --program /usr/bin/ombrix --irsim /usr/bin/ombrix-irsim --save-comlog
  written=$(find /usr -newer "$work/installed" ! -type d ! -path '*/__pycache__/*' 2>/dev/null | head -n 20)
  [ -z "$written" ] || fail "ombrix run as root wrote under /usr: $written"
  dpkg --purge ombrix >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
  for f in "${owned[@]}"; do [ -d "$f" ] || [ ! -e "$f" ] || fail "dpkg --purge left $f"; done
  [ ! -e /usr/bin/comlog.bin ] || fail "/usr/bin/comlog.bin is left after dpkg --purge"
  trap 'rm -rf "$work"' EXIT
  flock -u 9
  ok "installed as root: the program wrote nothing under /usr; dpkg --purge left nothing"
else
  echo "check-packages: not root, or Ombrix is installed here: the root install is not checked"
fi

# 3. The Windows ZIP, unpacked; its ombrix.exe under Wine.
unzip -q "$zip" -d "$work/zip"
dir=$work/zip/ombrix-$version-windows-x64
for f in ombrix.exe README.txt README.ja.txt LICENSE.txt LICENSE-font.txt LICENSE-font-ja.txt LICENSE-runtime.txt LICENSE-json.txt; do
  [ -s "$dir/$f" ] || fail "the ZIP lacks $f"
done
# The user's guides: Windows text (BOM, CR LF), plain (no Markdown heading or
# table), within 78 columns.
for guide in README.txt README.ja.txt; do
  [ "$(head -c 3 "$dir/$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$guide has no byte order mark"
  [ "$(grep -c $'\r$' "$dir/$guide")" = "$(wc -l <"$dir/$guide")" ] || fail "$guide has lines without CR LF"
  if grep -qE '^(#|\|)' "$dir/$guide"; then fail "$guide is Markdown, not plain text"; fi
  wide=$(python3 -c 'import sys, unicodedata
text = open(sys.argv[1], encoding="utf-8-sig", newline="").read()
for n, line in enumerate(text.split("\r\n"), 1):
    if sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line) > 78: print("line", n)' "$dir/$guide")
  [ -z "$wide" ] || fail "$guide is wider than 78 columns: $wide"
done
ok "$(basename "$zip"): $(unzip -Z1 "$zip" | wc -l) entries"
e2e scripts/with-wine.sh --wine --version-prefix "ombrix $expected" --program "$dir/ombrix.exe" --irsim "$linux/tools/irsim/ombrix-irsim"
echo "check-packages: $(basename "$deb") $(stat -c %s "$deb") bytes, $(basename "$zip") $(stat -c %s "$zip") bytes"
