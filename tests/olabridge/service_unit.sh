# The OLA bridge's systemd unit as the tests read it, for bash scripts to
# source: its settings, and its command line as systemd expands it.

# unit_value UNIT KEY: the value of the unit's last KEY= line.
unit_value() { sed -n "s/^$2=//p" "$1" | tail -n 1; }

# unit_command UNIT INSTANCE [BRIDGE]: the unit's ExecStart for INSTANCE, as a
# line for eval: "$$" becomes "$" and %I the instance, as systemd has them;
# with BRIDGE, that program stands in for the installed bridge.
unit_command() {
  local line instance
  line=$(unit_value "$1" ExecStart)
  line=${line//'$$'/'$'}
  printf -v instance '%q' "$2"
  line=${line//%I/$instance}
  if [[ -n ${3:-} ]]; then
    line=$(sed -E "s#exec [^ ]*/ostrum-ola-bridge #exec $3 #" <<< "$line")
  fi
  printf '%s\n' "$line"
}

# run_as_unit UNIT INSTANCE OPTIONS_FILE [BRIDGE]: runs the command with the
# environment file's variables, as systemd runs it (without its user: the
# caller gives the user where it can).
run_as_unit() {
  local command
  command=$(unit_command "$1" "$2" "${4:-}")
  (set -a; [[ ! -e $3 ]] || . "$3"; set +a; eval "$command")
}
