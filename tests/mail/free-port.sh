# Sourced by the scripts that start a server of a test's own.
# free_port: prints a port nothing listens on at 127.0.0.1, chosen at random so that parallel runs
# rarely meet; fails after 50 tries. Another program may still take it before the server binds it:
# the caller starts again on another port when the server cannot listen.
free_port() {
  local p
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}
