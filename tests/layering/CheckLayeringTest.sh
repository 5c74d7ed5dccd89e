#!/usr/bin/env bash
# Plants each violation the layering script exists for in a scratch tree, one at a time, and
# expects the script to refuse it; a clean tree must pass. Usage: CheckLayeringTest.sh SCRIPT
set -uo pipefail
script="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# file to plant | its one line | expected exit (0 clean, 1 refused)
rows=(
  'game/ui/Clean.cpp|#include "render/Sprite.h"|0'
  'game/ui/Ticks.cpp|int t() { return SDL_GetTicks(); }|1'
  'game/arena/Gl.cpp|void f() { glClear(0); }|1'
  'game/data/Mix.cpp|void f() { Mix_HaltChannel(-1); }|1'
  'game/core/Sdl.cpp|#include <SDL2/SDL.h>|1'
  'game/boss/Gles.cpp|#include <GLES2/gl2.h>|1'
  'game/data/Xml.cpp|#include <tinyxml2.h>|1'
  'game/json98/Json.cpp|#include <nlohmann/json.hpp>|1'
  'game/app/Climb.cpp|#include "../../engine/render/internal/FontAtlas.h"|1'
  'engine/base/Climb.cpp|#include "../../game/core/KivGame.h"|1'
  'tools/assetgen/Climb.cpp|#include "../../game/boss/KivBoss.h"|1'
)
failed=0
for row in "${rows[@]}"; do
  IFS='|' read -r file line want <<<"$row"
  rm -rf "$scratch/tree" && mkdir -p "$scratch/tree"/{engine,game,tools}
  mkdir -p "$scratch/tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$scratch/tree/$file"
  bash "$script" "$scratch/tree" >/dev/null 2>&1
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $file ($line): exit $got, expected $want"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "check-layering: ${#rows[@]} plants as expected"
exit $failed
