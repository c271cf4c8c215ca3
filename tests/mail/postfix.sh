#!/usr/bin/env bash
# A Postfix instance of its own for one test run: configured in a scratch folder, listening on
# 127.0.0.1 at a free port, delivering the virtual domain test.example into maildirs under the
# folder, nothing of the system's configuration touched.
#
#   postfix.sh start DIR MAILBOX...   writes DIR/port and DIR/env (PORT=, MAILDIRS=), prints the port
#   postfix.sh stop DIR               stops the instance and removes DIR
#   postfix.sh refuse DIR [ADDRESS...] from now on answers RCPT TO for each ADDRESS with a temporary
#                                     failure (450 4.2.1); with no address it takes every one again
#   postfix.sh halt DIR               stops the server, keeping its folder, queue and port
#   postfix.sh resume DIR             starts a halted server again on its port
#   postfix.sh accept-unknown DIR     from now on takes mail for unknown mailboxes of test.example
#                                     too, and bounces it with a delivery status notification
#
# With POSTFIX_SASL_PASSWORD_FILE set, the server demands STARTTLS with a certificate of its own
# certificate authority (DIR/ca.pem, for 127.0.0.1 and localhost) and a login before it takes mail:
# each mailbox may log in with the password in that file.
#
# Starting fails loudly (exit 1) when Postfix is not installed or does not come up; the caller
# decides whether that is a skip (only with TLV_SKIP_SERVER_TESTS=1).
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [MAILBOX...]" >&2; exit 2; }

stop_instance() {
  /usr/sbin/postfix -c "$dir" stop >/dev/null 2>&1 || true
  # master leaves when its children are gone; wait for its pid file to go.
  for _ in $(seq 1 50); do
    [ -e "$dir/queue/pid/master.pid" ] && kill -0 "$(cat "$dir/queue/pid/master.pid" 2>/dev/null)" 2>/dev/null || break
    sleep 0.1
  done
}

stop() {
  if [ -f "$dir/main.cf" ]; then
    stop_instance
  fi
  rm -rf "$dir"
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi
if [ "$cmd" = halt ] || [ "$cmd" = resume ]; then
  [ -f "$dir/main.cf" ] || { echo "postfix.sh: no instance in $dir" >&2; exit 1; }
  if [ "$cmd" = halt ]; then
    stop_instance
    exit 0
  fi
  port=$(cat "$dir/port")
  /usr/sbin/postfix -c "$dir" start >"$dir/start.log" 2>&1 || { cat "$dir/start.log" >&2; exit 1; }
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && exit 0
    sleep 0.1
  done
  echo "postfix.sh: Postfix did not listen on 127.0.0.1:$port again" >&2
  exit 1
fi
if [ "$cmd" = accept-unknown ]; then
  [ -f "$dir/main.cf" ] || { echo "postfix.sh: no instance in $dir" >&2; exit 1; }
  /usr/sbin/postconf -c "$dir" -e "smtpd_reject_unlisted_recipient = no"
  /usr/sbin/postfix -c "$dir" reload >/dev/null 2>&1
  exit 0
fi
if [ "$cmd" = refuse ]; then
  shift 2
  [ -f "$dir/main.cf" ] || { echo "postfix.sh: no instance in $dir" >&2; exit 1; }
  : >"$dir/refuse.new"
  for address in "$@"; do
    echo "$address 450 4.2.1 Mailbox busy, try again later" >>"$dir/refuse.new"
  done
  mv "$dir/refuse.new" "$dir/refuse"
  # New server processes read the table; the ones running finish their session and go.
  /usr/sbin/postfix -c "$dir" reload >/dev/null 2>&1
  exit 0
fi
[ "$cmd" = start ] || { echo "unknown command $cmd" >&2; exit 2; }
shift 2

if [ ! -x /usr/sbin/postfix ] || [ ! -x /usr/lib/postfix/sbin/master ]; then
  echo "postfix.sh: Postfix is not installed (scripts/install-deps installs it)" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "postfix.sh: Postfix's master runs as root only" >&2
  exit 1
fi

. "$(dirname "${BASH_SOURCE[0]}")/free-port.sh"

mkdir -p "$dir"
chmod 755 "$dir"
mkdir -p "$dir/queue" "$dir/data" "$dir/mail"
chown nobody:nogroup "$dir/mail"
chown postfix:postfix "$dir/data"
port=$(free_port) || { echo "postfix.sh: no free port" >&2; exit 1; }
uid=$(id -u nobody)
gid=$(id -g nobody)

: >"$dir/vmailbox"
: >"$dir/refuse"
maildirs=()
for box in "$@"; do
  echo "$box@test.example $box/" >>"$dir/vmailbox"
  maildirs+=("$dir/mail/$box")
done

cat >"$dir/main.cf" <<CF
compatibility_level = 3.6
queue_directory = $dir/queue
data_directory = $dir/data
command_directory = /usr/sbin
daemon_directory = /usr/lib/postfix/sbin
shlib_directory = /usr/lib/postfix
meta_directory = /etc/postfix
mail_owner = postfix
setgid_group = postdrop
myhostname = mx.test.example
mydomain = test.example
myorigin = test.example
mydestination =
local_recipient_maps =
alias_maps =
alias_database =
relayhost =
inet_interfaces = 127.0.0.1
inet_protocols = ipv4
mynetworks = 127.0.0.0/8
smtpd_relay_restrictions = permit_mynetworks, reject_unauth_destination
virtual_mailbox_domains = test.example
virtual_mailbox_base = $dir/mail
virtual_mailbox_maps = texthash:$dir/vmailbox
virtual_uid_maps = static:$uid
virtual_gid_maps = static:$gid
virtual_mailbox_limit = 0
message_size_limit = 0
mailbox_size_limit = 0
smtputf8_enable = yes
maillog_file = $dir/maillog
maillog_file_prefixes = $dir
smtpd_banner = \$myhostname ESMTP
CF
if [ -z "${POSTFIX_SASL_PASSWORD_FILE:-}" ]; then
  echo "smtpd_recipient_restrictions = check_recipient_access texthash:$dir/refuse" >>"$dir/main.cf"
fi

if [ -n "${POSTFIX_SASL_PASSWORD_FILE:-}" ]; then
  tls="$dir/tls"
  mkdir -p "$tls" "$dir/sasl"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Test CA" \
    -keyout "$tls/ca.key" -out "$dir/ca.pem" >/dev/null 2>&1
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$tls/server.key" -out "$tls/server.csr" >/dev/null 2>&1
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$tls/san.cnf"
  openssl x509 -req -in "$tls/server.csr" -CA "$dir/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
    -days 2 -extfile "$tls/san.cnf" -out "$tls/server.pem" >/dev/null 2>&1
  chmod 644 "$dir/ca.pem" "$tls/server.pem"
  chmod 600 "$tls/server.key" "$tls/ca.key"
  for box in "$@"; do
    head -n1 "$POSTFIX_SASL_PASSWORD_FILE" | tr -d '\r\n' |
      saslpasswd2 -f "$dir/sasl/sasldb2" -p -c -u test.example "$box"
  done
  chown postfix "$dir/sasl/sasldb2"
  chmod 600 "$dir/sasl/sasldb2"
  printf 'pwcheck_method: auxprop\nauxprop_plugin: sasldb\nmech_list: PLAIN LOGIN\nsasldb_path: %s\n' \
    "$dir/sasl/sasldb2" >"$dir/sasl/smtpd.conf"
  cat >>"$dir/main.cf" <<CF
smtpd_tls_cert_file = $tls/server.pem
smtpd_tls_key_file = $tls/server.key
smtpd_tls_security_level = encrypt
smtpd_tls_auth_only = yes
smtpd_sasl_auth_enable = yes
smtpd_sasl_type = cyrus
smtpd_sasl_path = smtpd
cyrus_sasl_config_path = $dir/sasl
smtpd_sasl_local_domain = test.example
mynetworks =
smtpd_relay_restrictions = permit_sasl_authenticated, reject
smtpd_recipient_restrictions = check_recipient_access texthash:$dir/refuse, permit_sasl_authenticated, reject
CF
fi

# The system's service table with every daemon outside a chroot, the SMTP server on our port and
# the log service that maillog_file needs.
write_master_cf() {
  awk -v port="$port" '
    /^#/ || NF == 0 { print; next }
    /^[ \t]/ { print; next }
    $1 == "smtp" && $2 == "inet" { $1 = "127.0.0.1:" port; $5 = "n"; print; next }
    NF >= 8 { $5 = "n"; print; next }
    { print }
  ' /etc/postfix/master.cf >"$dir/master.cf"
  grep -q '^postlog' "$dir/master.cf" || echo "postlog   unix-dgram n  -       n       -       1       postlogd" >>"$dir/master.cf"
}

# Whether our master runs and takes connections on the port.
listening() {
  local pid
  pid=$(cat "$dir/queue/pid/master.pid" 2>/dev/null | tr -d ' ') || return 1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
}

# Another program may take the port between the look and the start: then another port is tried.
for attempt in 1 2 3; do
  write_master_cf
  /usr/sbin/postfix -c "$dir" check >"$dir/check.log" 2>&1 || { cat "$dir/check.log" >&2; exit 1; }
  if /usr/sbin/postfix -c "$dir" start >"$dir/start.log" 2>&1; then
    for _ in $(seq 1 100); do
      if listening; then
        echo "$port" >"$dir/port"
        printf 'PORT=%s\nMAILDIRS=%s\n' "$port" "${maildirs[*]}" >"$dir/env"
        echo "$port"
        exit 0
      fi
      sleep 0.1
    done
  fi
  stop_instance
  if [ "$attempt" -lt 3 ]; then
    port=$(free_port) || { echo "postfix.sh: no free port" >&2; exit 1; }
  fi
done
echo "postfix.sh: Postfix did not start listening on 127.0.0.1 (last port $port)" >&2
cat "$dir/start.log" >&2 2>/dev/null || true
tail -n 20 "$dir/maillog" >&2 2>/dev/null || true
exit 1
