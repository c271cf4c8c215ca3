#!/usr/bin/env bash
# A Dovecot instance of its own for one test run: configured in a scratch folder, IMAP on 127.0.0.1
# at a free port, users from a passwd-file with maildirs under the folder (INBOX plus Sent, Trash,
# Drafts and Junk marked with their special-use flags), nothing of the system's configuration
# touched. IDLE, CONDSTORE, QRESYNC, MOVE, UIDPLUS and SPECIAL-USE are Dovecot's own.
#
#   dovecot.sh start DIR USER...          writes DIR/env (PORT=, TLS_PORT=, CA=), prints the port
#                                         (DOVECOT_PORT / DOVECOT_TLS_PORT: those ports, e.g. to
#                                         start a killed server again where it was)
#   dovecot.sh stop DIR                   stops the instance and removes DIR
#   dovecot.sh kill DIR                   stops the instance, DIR kept (a server gone mid-session)
#   dovecot.sh deliver DIR USER [FOLDER]  stores the message on stdin into the user's folder
#                                         (INBOX by default), as mail from outside the client
#   dovecot.sh doveadm DIR ARGS...        runs doveadm against the instance (e.g. "flags add -u
#                                         ann '\Seen' mailbox INBOX uid 1")
#
# DOVECOT_PASSWORD_FILE (required for start): its first line is the password of every user; only
# a salted hash of it stays in DIR. With DOVECOT_TLS=1 the server also speaks TLS, with a
# certificate of a certificate authority made for the run (DIR/ca.pem, for 127.0.0.1 and
# localhost): STARTTLS on PORT and TLS from the first byte on TLS_PORT.
#
# DOVECOT_CAPABILITIES, when set, is all the server claims after login (e.g. "IMAP4rev1 CONDSTORE"),
# so that clients take their ways around the missing extensions.
#
# Starting fails loudly (exit 1) when Dovecot is not installed or does not come up; the caller
# decides whether that is a skip (only with TLV_SKIP_SERVER_TESTS=1).
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|kill|deliver|doveadm DIR ..." >&2; exit 2; }
conf="$dir/dovecot.conf"

halt() {
  [ -f "$conf" ] || return 0
  local pid="" children=""
  [ -f "$dir/run/master.pid" ] && pid=$(cat "$dir/run/master.pid" 2>/dev/null || true)
  # The sessions of logged-in users may outlive the master: they go with it, by their ids.
  [ -n "$pid" ] && children=$(pgrep -P "$pid" 2>/dev/null || true)
  /usr/sbin/dovecot -c "$conf" stop >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  for child in $children; do
    kill -TERM "$child" 2>/dev/null || true
  done
  for _ in $(seq 1 20); do
    local alive=""
    for child in $children; do
      if kill -0 "$child" 2>/dev/null; then alive=1; fi
    done
    [ -n "$alive" ] || break
    sleep 0.1
  done
  for child in $children; do
    kill -KILL "$child" 2>/dev/null || true
  done
}

case "$cmd" in
stop)
  halt
  rm -rf "$dir"
  exit 0
  ;;
kill)
  halt
  exit 0
  ;;
deliver)
  user=${3:?user}
  folder=${4:-INBOX}
  exec /usr/bin/doveadm -c "$conf" save -u "$user" -m "$folder"
  ;;
doveadm)
  shift 2
  exec /usr/bin/doveadm -c "$conf" "$@"
  ;;
start) ;;
*)
  echo "unknown command $cmd" >&2
  exit 2
  ;;
esac
shift 2

if [ ! -x /usr/sbin/dovecot ] || [ ! -x /usr/lib/dovecot/imap ]; then
  echo "dovecot.sh: Dovecot is not installed (scripts/install-deps installs it)" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "dovecot.sh: Dovecot's master runs as root only" >&2
  exit 1
fi
if [ -z "${DOVECOT_PASSWORD_FILE:-}" ] || [ ! -r "$DOVECOT_PASSWORD_FILE" ]; then
  echo "dovecot.sh: DOVECOT_PASSWORD_FILE must name a readable file" >&2
  exit 1
fi

. "$(dirname "${BASH_SOURCE[0]}")/free-port.sh"

mkdir -p "$dir"
chmod 755 "$dir"
mkdir -p "$dir/run" "$dir/state" "$dir/mail"
chown nobody:nogroup "$dir/mail"
# The ports: those asked for (a server that comes back where it was), else free ones.
pick_ports() {
  port=${DOVECOT_PORT:-}
  [ -n "$port" ] || port=$(free_port) || { echo "dovecot.sh: no free port" >&2; exit 1; }
  tls_port=${DOVECOT_TLS_PORT:-}
  while [ -z "$tls_port" ] || [ "$tls_port" = "$port" ]; do
    tls_port=$(free_port) || { echo "dovecot.sh: no free port" >&2; exit 1; }
  done
}
case "${DOVECOT_PORT:-}${DOVECOT_TLS_PORT:-}" in *[!0-9]*) echo "dovecot.sh: bad port" >&2; exit 2 ;; esac
pick_ports
uid=$(id -u nobody)
gid=$(id -g nobody)

# The password hashed with a salt of its own; the clear text never reaches this folder.
hash=$(head -n1 "$DOVECOT_PASSWORD_FILE" | tr -d '\r\n' | /usr/bin/doveadm -c /dev/null pw -s SHA512-CRYPT -t 2>/dev/null ||
  head -n1 "$DOVECOT_PASSWORD_FILE" | tr -d '\r\n' | openssl passwd -6 -stdin)
case "$hash" in
'{'*) ;;
*) hash="{SHA512-CRYPT}$hash" ;;
esac
: >"$dir/users"
for user in "$@"; do
  case "$user" in *[!a-z0-9._-]*) echo "dovecot.sh: bad user name $user" >&2; exit 2 ;; esac
  echo "$user:$hash:$uid:$gid::$dir/mail/$user::" >>"$dir/users"
done
chmod 640 "$dir/users"
chgrp dovecot "$dir/users"

ssl_conf="ssl = no"
if [ "${DOVECOT_TLS:-}" = 1 ]; then
  tls="$dir/tls"
  mkdir -p "$tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Test CA" \
    -keyout "$tls/ca.key" -out "$dir/ca.pem" >/dev/null 2>&1
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$tls/server.key" -out "$tls/server.csr" >/dev/null 2>&1
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$tls/san.cnf"
  openssl x509 -req -in "$tls/server.csr" -CA "$dir/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
    -days 2 -extfile "$tls/san.cnf" -out "$tls/server.pem" >/dev/null 2>&1
  chmod 644 "$dir/ca.pem" "$tls/server.pem"
  chmod 600 "$tls/server.key" "$tls/ca.key"
  ssl_conf="ssl = yes
ssl_cert = <$tls/server.pem
ssl_key = <$tls/server.key
ssl_dh = </usr/share/dovecot/dh.pem
ssl_min_protocol = TLSv1.2"
fi

write_conf() {
cat >"$conf" <<CF
instance_name = tlv-dovecot-$port
base_dir = $dir/run
state_dir = $dir/state
listen = 127.0.0.1
protocols = imap
log_path = $dir/dovecot.log
info_log_path = $dir/dovecot.log
default_internal_user = dovecot
default_internal_group = dovecot
default_login_user = dovenull
first_valid_uid = 1
first_valid_gid = 1
$ssl_conf
# Plain LOGIN stays possible without TLS: the client decides (only to the local host).
disable_plaintext_auth = no
auth_mechanisms = plain login
# A refused login is answered at once: tests try wrong passwords on purpose.
auth_failure_delay = 0 secs
passdb {
  driver = passwd-file
  args = $dir/users
}
userdb {
  driver = passwd-file
  args = $dir/users
}
mail_location = maildir:~/Maildir
mailbox_idle_check_interval = 1 secs
imap_idle_notify_interval = 1 secs
mail_max_userip_connections = 50
namespace inbox {
  inbox = yes
  separator = /
  mailbox Sent {
    special_use = \\Sent
    auto = subscribe
  }
  mailbox Trash {
    special_use = \\Trash
    auto = subscribe
  }
  mailbox Drafts {
    special_use = \\Drafts
    auto = subscribe
  }
  mailbox Junk {
    special_use = \\Junk
    auto = subscribe
  }
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.1
    port = $port
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $tls_port
    ssl = yes
  }
}
service pop3-login {
  inet_listener pop3 {
    port = 0
  }
  inet_listener pop3s {
    port = 0
  }
}
service submission-login {
  inet_listener submission {
    port = 0
  }
}
service lmtp {
  unix_listener lmtp {
    mode = 0600
  }
}
service doveadm {
  inet_listener {
    port = 0
  }
}
CF
if [ -n "${DOVECOT_CAPABILITIES:-}" ]; then
  case "$DOVECOT_CAPABILITIES" in *[!A-Za-z0-9=+.\ -]*) echo "dovecot.sh: bad capabilities" >&2; exit 2 ;; esac
  echo "imap_capability = $DOVECOT_CAPABILITIES" >>"$conf"
fi
if [ "${DOVECOT_TLS:-}" != 1 ]; then
  # Without TLS there is no second listener.
  sed -i '/inet_listener imaps {/,/}/d' "$conf"
fi
}

# Whether our own master runs and takes connections on the port (not another program on it).
listening() {
  local pid
  pid=$(tr -d ' \n' <"$dir/run/master.pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
}

# Another program may take a port between the look and the bind ("Failed to start listeners"):
# then the server starts again on other ports, or on the same ones a little later when they were
# asked for.
for attempt in 1 2 3 4 5; do
  write_conf
  /usr/sbin/dovecot -c "$conf" -n >"$dir/check.log" 2>&1 || { cat "$dir/check.log" >&2; exit 1; }
  : >"$dir/dovecot.log"
  if /usr/sbin/dovecot -c "$conf" >"$dir/start.log" 2>&1; then
    for _ in $(seq 1 100); do
      if listening; then
        ca=""
        [ "${DOVECOT_TLS:-}" = 1 ] && ca="$dir/ca.pem"
        shown_tls_port=$tls_port
        [ "${DOVECOT_TLS:-}" = 1 ] || shown_tls_port=0
        printf 'PORT=%s\nTLS_PORT=%s\nCA=%s\n' "$port" "$shown_tls_port" "$ca" >"$dir/env"
        echo "$port"
        exit 0
      fi
      # A master that gave up does not come back.
      grep -qs "Failed to start listeners" "$dir/start.log" "$dir/dovecot.log" && break
      sleep 0.1
    done
  fi
  bind_failed=""
  grep -qs "Failed to start listeners\|Address already in use" "$dir/start.log" "$dir/dovecot.log" && bind_failed=1
  halt
  [ -n "$bind_failed" ] || break
  if [ -n "${DOVECOT_PORT:-}" ]; then
    sleep 1
  fi
  pick_ports
done
echo "dovecot.sh: Dovecot did not start listening on 127.0.0.1:$port" >&2
cat "$dir/start.log" >&2 2>/dev/null || true
tail -n 20 "$dir/dovecot.log" >&2 2>/dev/null || true
exit 1
