#!/usr/bin/env bash
# Regenerates the README's screenshots (docs/screenshots/*.png) with the headless driver. The
# world counts come from a throwaway statistics service filled by its vote simulator, so the
# revealed round shows an honest split. Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
game="$build/app/dualmind"
stats="$build/server/dualmind-stats"
out="$root/docs/screenshots"
work="$(mktemp -d)"
stats_pid=""
cleanup() {
  [ -n "$stats_pid" ] && kill -TERM "$stats_pid" 2>/dev/null && wait "$stats_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out"

# A private service for a simulated crowd from one address: no per-address limits.
"$stats" --listen 127.0.0.1:0 --db "$work/stats.db" --max-votes-per-minute 0 --max-votes-per-round-per-hour 0 >"$work/ready" 2>/dev/null &
stats_pid=$!
for _ in $(seq 1 100); do grep -q "listening on" "$work/ready" && break; sleep 0.05; done
url="http://$(sed -n 's/.*listening on \([^ ]*\).*/\1/p' "$work/ready" | head -n 1)"
"$stats" simulate --url "$url" --players 400 --seed 11 --catalogue "$root/assets/packs/catalogue.json" >/dev/null

rounds=$(grep -c '"id": "R-' "$root/assets/packs/everyday.json")
{
  echo "wait 1.2"
  echo "screenshot $out/title.png"
  echo "tap PlayButton"
  echo "wait 1.2"
  echo "settle"
  echo "wait 0.5"
  echo "screenshot $out/packs.png"
  echo "tap Pack_L-travel"
  echo "wait 0.8"
  echo "screenshot $out/preview.png"
  echo "key Escape"
  echo "wait 0.8"
  echo "tap Pack_L-everyday"
  echo "wait 0.8"
  echo "tap PreviewInterface/Actions/Start"
  echo "wait 3"
  for i in $(seq 0 $((rounds - 1))); do
    if [ $((i % 8)) -eq 7 ]; then echo "tap AdOverlay/Close"; echo "settle"; fi
    echo "key $([ $((i % 3)) -eq 1 ] && echo Down || echo Up)"
    echo "settle"
    echo "wait 2.2"
    [ "$i" -eq 2 ] && echo "screenshot $out/revealed.png" && echo "tap GameplayInterface/ShareButton"
    echo "key Up"
    echo "wait 3"
  done
  echo "screenshot $out/results.png"
  # Collect, put off the rate prompt that a finished pack brings, then the profile over the pack
  # just played.
  echo "key Escape"
  echo "wait 1.5"
  echo "tap RateAppInterface/Card/Later"
  echo "wait 0.8"
  echo "expect SelectorInterface/Profile clickable true"
  echo "tap SelectorInterface/Profile"
  echo "wait 1.5"
  echo "screenshot $out/profile.png"
  # Three friends on the first pack: named, then each picks in turn, then the reveal. The rate
  # prompt greets every return to the pack list until it is answered.
  echo "key Escape"
  echo "wait 1.5"
  echo "tap RateAppInterface/Card/Later"
  echo "wait 0.8"
  echo "tap SelectorInterface/Party"
  echo "wait 1.5"
  for name in 1:Anna 2:Ben 3:Cleo; do
    [ "${name%%:*}" -eq 3 ] && echo "tap PartySetupInterface/Players/Add"
    echo "tap PartySetupInterface/Players/Player_${name%%:*}/Name"
    echo "type ${name#*:}"
    echo "key Enter"
  done
  echo "tap PartySetupInterface/Play"
  echo "wait 1.5"
  for pick in Up Down Up; do echo "key Enter"; echo "key $pick"; done
  echo "settle"
  echo "screenshot $out/party-reveal.png"
  echo "quit"
} >"$work/shots.script"
# The share card lands in the pictures folder of a home of its own.
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  "$game" --headless --script "$work/shots.script" --data-dir "$work/data" --service-url "$url" --seed 3 >/dev/null 2>"$work/game.log" \
  || { cat "$work/game.log" >&2; exit 1; }
cp "$(ls "$work"/home/Pictures/dualmind-*.png | head -n 1)" "$out/share-card.png"

# The pack list in Russian, for its word forms.
printf 'wait 1.2\ntap PlayButton\nwait 1.2\nsettle\nwait 0.5\nscreenshot %s/packs-ru.png\nquit\n' "$out" >"$work/ru.script"
"$game" --headless --script "$work/ru.script" --data-dir "$work/data-ru" --service-url "$url" --lang ru >/dev/null 2>&1
# The comfort settings in Russian: the largest text and the colour-blind-safe colours.
printf 'wait 1.2\ntap WelcomeInterface/Play/SettingsButton\nwait 1.5\ntap SettingsInterface/Rows/TextSize\ntap SettingsInterface/Rows/TextSize\ntap SettingsInterface/Rows/Palette\nwait 0.2\nscreenshot %s/settings-comfort-ru.png\nquit\n' "$out" >"$work/comfort.script"
"$game" --headless --script "$work/comfort.script" --data-dir "$work/data-comfort" --service-url "$url" --lang ru >/dev/null 2>&1
echo "Screenshots written to $out:"
ls "$out"
