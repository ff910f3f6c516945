#!/usr/bin/env bash
# The picture generator reads the game's table of pictures and makes exactly its pictures.
set -euo pipefail
source=$2
/usr/bin/python3 "$source/tools/art/pictures.py"
