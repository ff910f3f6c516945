# dpkg for the package tests: dpkg waits for no one, so retry while another installer holds its lock.
dpkg_locked() {  # dpkg arguments
  local out
  for _ in $(seq 120); do
    if out=$(dpkg "$@" 2>&1); then return 0; fi
    grep -q "lock" <<<"$out" || { echo "$out"; return 1; }
    sleep 1
  done
  echo "$out"; return 1
}
